// The text export of Horiba LabSpec: header lines "#Key=<tab>value", then tab-separated
// rows. A single spectrum is two columns (x, value). A series or map has a first row of
// x values (its leading fields empty) and then one row per spectrum, led by its
// coordinates. The x unit is the one of "#Spectro (unit)=": cm-1 for a Raman shift
// (relative to "#Laser="), nm, eV.
#include "spectra/formats/format_helpers.h"
#include "spectra/formats/instrument_points.h"

#include "basics/units.h"

namespace spectra {

namespace {

// Passed to instrument_spectrum_number to name the file kind.
const QString file_kind = QStringLiteral("LabSpec");

// Builds the text of every failure this reader reports.
QString nothing(const QString& why) { return QStringLiteral("This LabSpec text file ") + why + QStringLiteral(" - nothing imported."); }

// Asks for "=" as well, so that in looks_like_labspec a "#" line of some other kind ends the
// header.
bool header_line(QByteArrayView line) { return line.startsWith('#') && line.contains('='); }

}  // namespace

instrument_points read_labspec_points(QByteArrayView bytes, const import_options& options, import_questions& questions)
{
    instrument_points p;
    line_cursor lines(bytes);
    QByteArrayView line;
    QString spectro_unit, laser;
    std::vector<QByteArrayView> rows;
    while (lines.next(line)) {
        // Every line starting with "#" is taken as a header wherever it stands; without "=" its
        // value is empty.
        if (line.startsWith('#')) {
            const QString text = QString::fromLatin1(line);
            const qsizetype eq = text.indexOf(QLatin1Char('='));
            const QString key = text.mid(1, eq - 1).trimmed();
            const QString value = eq < 0 ? QString() : text.mid(eq + 1).trimmed();
            // "#Spectro (cm-1)=" gives the key "Spectro (cm-1)" and the unit "cm-1"; ")" is
            // dropped only if present.
            if (key.startsWith(QLatin1String("Spectro")) && key.contains(QLatin1Char('(')))
                spectro_unit = key.mid(key.indexOf(QLatin1Char('(')) + 1).chopped(key.endsWith(QLatin1Char(')')) ? 1 : 0);
            else if (key == QLatin1String("Laser"))
                laser = value;
            continue;
        }
        // Blank rows are skipped; the views point into bytes.
        if (!line.trimmed().isEmpty())
            rows.push_back(line);
    }
    if (rows.empty())
        return p.fail(nothing(QStringLiteral("holds no data rows")));
    std::vector<double> numbers;
    // A leading tab means empty leading fields, which marks the first row of x values of a series
    // or map.
    const bool table = rows.front().startsWith('\t');
    if (!table) {
        int index = 0;
        for (QByteArrayView row : rows) {
            ++index;
            // In a single spectrum each row must be exactly one x and one value.
            if (!line_numbers(row, numbers) || numbers.size() != 2)
                return p.fail(nothing(QStringLiteral("holds a data row that is no pair of numbers (row %1)").arg(index)));
            p.x.push_back(numbers[0]);
            p.y.push_back(numbers[1]);
        }
    } else {
        if (!line_numbers(rows.front(), p.x))
            return p.fail(nothing(QStringLiteral("has a first row of x values that are not all numbers")));
        const int count = int(rows.size()) - 1;
        if (count < 1)
            return p.fail(nothing(QStringLiteral("holds x values but no spectrum")));
        const auto number = instrument_spectrum_number(count, options, questions, p, file_kind);
        if (!number)
            return p;
        // rows is indexed directly, and row 0 holds the x values.
        if (!line_numbers(rows[std::size_t(*number)], numbers) || numbers.size() < p.x.size())
            return p.fail(nothing(QStringLiteral("holds a spectrum row with fewer values than x values (spectrum %1)").arg(*number)));
        // The last x.size() numbers are the values, so the leading coordinates drop out; with
        // coordinates 10, 20 and three x values, "10 20 1 2 3" gives y = 1, 2, 3.
        p.y.assign(numbers.end() - qsizetype(p.x.size()), numbers.end());
    }
    note_unended_last_line(bytes, p);
    // Lower-cased, so "cm-1" and "CM-1" both start with "cm".
    const QString unit = spectro_unit.toLower();
    if (unit.startsWith(QLatin1String("cm"))) {
        p.unit = basics::unit_wavenumber;
        p.messages << (laser.isEmpty() ? QStringLiteral("The x values are Raman shifts in 1/cm; they were kept as wavenumbers.")
                                       : QStringLiteral("The x values are Raman shifts in 1/cm from the laser line \"%1\"; "
                                                        "they were kept as wavenumbers.").arg(laser));
    } else if (unit == QLatin1String("nm")) {
        p.unit = basics::unit_nm;
    } else if (unit == QLatin1String("ev")) {
        p.unit = basics::unit_ev;
    } else if (unit.contains(QLatin1String("m")) && (unit.startsWith(QChar(0xB5)) || unit.startsWith(QLatin1String("um")))) {
        p.unit = basics::unit_micron;
    } else if (!spectro_unit.isEmpty()) {
        // An unknown unit leaves p.unit as it is and is only reported.
        p.messages << QStringLiteral("The LabSpec file gives its x unit as \"%1\".").arg(spectro_unit);
    }
    return p;
}

namespace {

bool looks_like_labspec(QByteArrayView head)
{
    line_cursor lines(head);
    QByteArrayView line;
    bool labspec_key = false;
    int header = 0;
    // Only the header lines at the very top are counted; the first other line ends the scan.
    while (lines.next(line) && header_line(line)) {
        ++header;
        if (line.startsWith("#Acq. time") || line.startsWith("#Spectro (") || line.startsWith("#Instrument="))
            labspec_key = true;
    }
    // Two header lines and one of the LabSpec keys are required.
    return header >= 2 && labspec_key;
}

import_data read_labspec(QByteArrayView bytes, const import_options& options, import_questions& questions)
{
    return take_instrument_points(read_labspec_points(bytes, options, questions));
}

}  // namespace

const spectrum_format& labspec_format()
{
    static const spectrum_format f{
        .dialog_index = appended_dialog_entry,
        .caption = "Horiba LabSpec text export",
        .pattern = "*.txt",
        .cli_name = "labspec",
        .description = "Horiba LabSpec text export",
        .looks_like = looks_like_labspec,
        .read = read_labspec,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options& o) {
            // Reads the file through the shared import path with this format.
            return import_from_file(s, labspec_format(), file, o);
        },
    };
    return f;
}

}  // namespace spectra
