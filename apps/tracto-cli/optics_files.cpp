/*
 * Turns the option text of optics, combine, query and plot into format rows, column choices and
 * grids. It also wraps the headless import, resample and write calls so that each failure is
 * printed on standard error and reported as false. Callers resolve formats and parse options
 * first, then import, optionally resample and write. Usage problems come back as `error` strings
 * or false results, which the callers turn into exit status 2.
 */
#include "optics_files.h"

#include "command.h"
#include "spectrum_files.h"

#include "basics/number_text.h"

#include <QFileInfo>

namespace cli {

const optics::complex_format* optics_input_format(const QString& file_name, const QString* from, QString& error)
{
    const optics::complex_format* f = nullptr;
    // A --from name must be registered and readable. A row found by extension is returned without
    // that readability check, which plot_optics makes itself.
    if (from) {
        f = optics::complex_format_by_cli_name(*from);
        if (!f || !f->readable()) {
            error = QStringLiteral("unknown input format \"%1\"").arg(*from);
            return nullptr;
        }
        return f;
    }
    f = optics::complex_format_by_extension(file_name);
    if (!f)
        error = QStringLiteral("the extension of \"%1\" names no format; give --from").arg(file_name);
    return f;
}

bool optics_output_format(const QString& file_name, const QString* to, const optics::complex_format*& format,
                          bool& properties, QString& error)
{
    format = nullptr;
    properties = false;
    if (to) {
        // --to properties is matched before the registry lookup and leaves `format` null.
        if (*to == properties_format_name) {
            properties = true;
            return true;
        }
        format = optics::complex_format_by_cli_name(*to);
        // A registered but read-only format gets its own message, distinct from an unknown name.
        if (!format || !format->write) {
            error = format ? QStringLiteral("%1 files are only read").arg(*to)
                           : QStringLiteral("unknown output format \"%1\"").arg(*to);
            return false;
        }
        return true;
    }
    // The suffix is compared in lower case, so OUT.CSV is a properties CSV. Otherwise the first
    // writable format whose space-separated extension list contains the suffix wins, and a file
    // without a suffix matches none.
    const QString ext = QFileInfo(file_name).suffix().toLower();
    if (ext == QLatin1String("csv")) {
        properties = true;
        return true;
    }
    for (const optics::complex_format* f : optics::complex_formats())
        if (f->write && !ext.isEmpty()
            && QString::fromLatin1(f->extensions).split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(ext)) {
            format = f;
            return true;
        }
    error = QStringLiteral("the extension of \"%1\" names no written format; give --to").arg(file_name);
    return false;
}

bool read_columns(const QString& text, optics::complex_options& options)
{
    // Accepts exactly two comma-separated whole numbers from 1: "3, 4" gives real 3 and imaginary
    // 4. "0,2" or "1,2,3" fail and leave `options` unchanged.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return false;
    int v[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        int status = 0;
        v[i] = basics::text_to_int(parts[i].trimmed(), status);
        if (status != 0 || v[i] < 1)
            return false;
    }
    options.real_column = v[0];
    options.imaginary_column = v[1];
    return true;
}

bool read_grid(const QString& text, optics::complex_grid& grid)
{
    // Expects four parts, e.g. "nm,400,800,401". The limits are parsed as long double and narrowed
    // to float, and `grid` is written only when valid_grid accepts the whole result.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    const std::optional<std::uint8_t> unit =
        parts[0].trimmed() == QLatin1String("None") ? std::optional<std::uint8_t>(5) : unit_from_option(parts[0].trimmed());
    if (!unit)
        return false;
    int status = 0;
    const long double from = basics::text_to_real(parts[1].trimmed(), status);
    if (status != 0)
        return false;
    // The range dialog takes only a rising range (valid_grid).
    const long double to = basics::text_to_real(parts[2].trimmed(), status);
    if (status != 0)
        return false;
    const int points = basics::text_to_int(parts[3].trimmed(), status);
    if (status != 0)
        return false;
    const optics::complex_grid g{points, *unit, float(from), float(to)};
    if (!headless::valid_grid(g))
        return false;
    grid = g;
    return true;
}

bool import_dielectric(optics::nv_dielectric_function& d, const QString& file_name, const optics::complex_format& f,
                       const optics::complex_options& options)
{
    QString error;
    if (headless::import_dielectric(d, file_name, f, options, error))
        return true;
    print_error(error + QLatin1Char('\n'));
    return false;
}

void warn_beyond(const QString& command, const QString& file_name)
{
    print_error(QStringLiteral("tracto-cli %1: warning: the grid reaches beyond the data of \"%2\"; the values "
                               "there are held at the end values\n")
                    .arg(command, file_name));
}

void resample_onto_grid(optics::nv_dielectric_function& d, const optics::complex_grid& grid,
                        const QString& command, const QString& file_name)
{
    // headless::resample_onto_grid returns true when the grid reaches beyond the data, so each
    // call prints the warning at most once.
    if (headless::resample_onto_grid(d, grid))
        warn_beyond(command, file_name);
}

bool write_dielectric(optics::nv_dielectric_function& d, const QString& file_name, const optics::complex_format* f)
{
    QString error;
    if (headless::write_dielectric(d, file_name, f, error))
        return true;
    print_error(error + QLatin1Char('\n'));
    return false;
}

}  // namespace cli
