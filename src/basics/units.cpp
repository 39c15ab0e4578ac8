/*
 * Maps spectral unit codes 0 to 4 to names and quantities, recognises unit texts typed by users or
 * written in instrument files, and converts positions in these units to wavenumbers.
 * position_argument chains the steps: text to number, text to unit code, then to_wavenumber,
 * showing a message and returning false at the first failure. Code 5 means no recognised unit
 * throughout.
 */
#include "basics/units.h"

#include "basics/number_text.h"
#include "platform/ui_services.h"

#include <QRegularExpression>
#include <QStringList>

namespace basics {

QString unit_name(int code)
{
    // Only the low seven bits choose the unit, so 0x81 names the same unit as 1; codes 5 to 127
    // give an empty text.
    switch (code & 0x7F) {
    case 0: return QStringLiteral("1/cm");
    case 1: return QStringLiteral("nm");
    case 2: return QStringLiteral("eV");
    case 3: return QStringLiteral("micron");
    case 4: return QStringLiteral("THz");
    default: return QString();
    }
}

QString unit_quantity(int code)
{
    // Codes 1 and 3 share a quantity because both are lengths; bits above the low seven are
    // ignored here too.
    switch (code & 0x7F) {
    case 0: return QStringLiteral("Wavenumber");
    case 1: return QStringLiteral("Wavelength");
    case 2: return QStringLiteral("Energy");
    case 3: return QStringLiteral("Wavelength");
    case 4: return QStringLiteral("Frequency");
    default: return QString();
    }
}

int unit_from_text(const QString& text)
{
    // Symbols and the bracketed forms are matched exactly as written, and spelled-out names in
    // lower case: "ev" or "NM" give 5, while "Nanometers" gives 1.
    const QString lower = text.toLower();
    if (text == QLatin1String("THz"))
        return 4;
    if (text == QLatin1String("eV") || text == QLatin1String("electronvolt") ||
        text == QLatin1String("electron volt"))
        return 2;
    if (text == QLatin1String("|m|m"))
        return 3;
    if (lower == QLatin1String("micron") || lower == QLatin1String("microns") ||
        lower == QLatin1String("micrometer"))
        return 3;
    if (text == QLatin1String("nm"))
        return 1;
    if (lower == QLatin1String("nanometer") || lower == QLatin1String("nanometers"))
        return 1;
    if (text == QLatin1String("cm^-1^") || text == QLatin1String("1/cm"))
        return 0;
    if (lower == QLatin1String("wavenumber") || lower == QLatin1String("wave number"))
        return 0;
    return 5;
}

// The factors give 1/cm: 500 nm gives 1e7 / 500 = 20000, 2 eV gives 16130, 10 micron gives 1000,
// and 30 THz gives about 1000.7. Code 0 and unknown codes pass the value through, and the long
// double result is rounded to float only at the end.
float to_wavenumber(int code, long double x)
{
    switch (code & 0x7F) {
    case 1: return float(1e7L / x);
    case 2: return float(x * 8065.0L);
    case 3: return float(1e4L / x);
    case 4: return float(x / 0.02998L);
    default: return float(x);
    }
}

// On either failure wavenumber keeps its previous value and a message has already been shown.
bool position_argument(const QString& number_text, const QString& unit_text, float& wavenumber)
{
    int status = 0;
    const long double x = text_to_real(number_text, status);
    if (status != 0) {
        ui::show_message(QStringLiteral("Error in function argument! \"n at\" must be followed by a number!"));
        return false;
    }
    const int code = unit_from_text(unit_text);
    if (code == 5) {
        ui::show_message(QStringLiteral("Error identifying spectral unit from string \"") + unit_text +
                         QStringLiteral("\" !"));
        return false;
    }
    wavenumber = to_wavenumber(code, x);
    return true;
}

std::optional<int> unit_from_file_text(const QString& text)
{
    // Case and every space are dropped first, so "Raman Shift (cm-1)" becomes "ramanshift(cm-1)"
    // and "1/CM" becomes "1/cm".
    QString t = text.trimmed().toLower();
    t.remove(QLatin1Char(' '));
    if (t.isEmpty() || t.startsWith(QLatin1String("arbitrary")) || t == QLatin1String("a.u.") ||
        t == QLatin1String("au") || t == QLatin1String("none"))
        return std::nullopt;
    // A quantity with its unit in brackets counts by the unit ("Raman shift (cm-1)").
    static const QRegularExpression bracketed(QStringLiteral("^[^(\\[]*[(\\[]([^)\\]]*)[)\\]]$"));
    // The text inside one closing pair of brackets at the end replaces the whole, so
    // "ramanshift(cm-1)" is looked up as "cm-1"; empty brackets leave the text unchanged.
    if (const auto m = bracketed.match(t); m.hasMatch() && !m.captured(1).isEmpty())
        t = m.captured(1);
    static const QStringList wavenumber = {
        QStringLiteral("1/cm"),   QStringLiteral("cm-1"),        QStringLiteral("cm^-1"),
        QStringLiteral("cm**-1"), QStringLiteral("cm^-1^"),      QStringLiteral("/cm"),
        QStringLiteral("cm⁻¹"),   QStringLiteral("wavenumber"),  QStringLiteral("wavenumbers"),
        QStringLiteral("ramanshift"), QStringLiteral("wavenumber(cm-1)")};
    static const QStringList nm = {QStringLiteral("nm"), QStringLiteral("nanometer"), QStringLiteral("nanometers"),
                                   QStringLiteral("nanometre"), QStringLiteral("nanometres")};
    static const QStringList micron = {QStringLiteral("um"),         QStringLiteral("µm"),
                                       QStringLiteral("μm"),         QStringLiteral("micron"),
                                       QStringLiteral("microns"),    QStringLiteral("micrometer"),
                                       QStringLiteral("micrometers"), QStringLiteral("micrometre"),
                                       QStringLiteral("micrometres"), QStringLiteral("|m|m")};
    static const QStringList ev = {QStringLiteral("ev"), QStringLiteral("electronvolt"),
                                   QStringLiteral("electronvolts")};
    if (wavenumber.contains(t))
        return unit_wavenumber;
    if (nm.contains(t))
        return unit_nm;
    if (micron.contains(t))
        return unit_micron;
    if (ev.contains(t))
        return unit_ev;
    if (t == QLatin1String("thz"))
        return unit_thz;
    // A text that passed the checks above but is in no list is still a unit, though not a spectral
    // one, so it gets 5 rather than no value.
    return unit_none;
}

}  // namespace basics
