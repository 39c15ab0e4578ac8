/*
 * Thin command-line wrappers over the spectrum format registry and the headless import and export.
 * The format lookups pass straight through to the registry. The read and write calls turn the
 * headless layer's error text into a line on standard error and answer false.
 */
#include "spectrum_files.h"

#include "command.h"

#include "basics/number_text.h"
#include <limits>

namespace cli {

format_row format_from_name(const QString& name) { return spectra::format_by_cli_name(name); }

format_row format_from_extension(const QString& file_name) { return spectra::format_by_extension(file_name); }

format_row format_for_input(const QString& file_name) { return spectra::format_for_file(file_name); }

// A null row gives an empty name.
QString format_name(format_row f) { return f ? QString::fromLatin1(f->cli_name) : QString(); }

bool is_export_format(format_row f) { return f && f->writable(); }

bool import_spectrum(spectra::nv_generic_y_field& s, const QString& file_name, format_row f,
                     const spectra::import_options& options)
{
    QString error;
    if (headless::import_spectrum(s, file_name, f, options, error))
        return true;
    print_error(error + QLatin1Char('\n'));
    return false;
}

bool write_spectrum(spectra::nv_generic_y_field& s, const QString& file_name, format_row f)
{
    QString error;
    if (headless::write_spectrum(s, file_name, f, error))
        return true;
    // Unlike import_spectrum, an empty error message prints nothing here, so a failed write can
    // leave standard error silent.
    if (!error.isEmpty())
        print_error(error + QLatin1Char('\n'));
    return false;
}

bool read_number_format(const QString& text, std::int16_t& width, std::int16_t& decimals)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return false;
    int values[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        int status = 0;
        // Each part is trimmed, so " 12, 3 " gives width 12 and decimals 3, and negative values
        // pass. "12,3,4" splits into three parts and fails. A nonzero status or a value outside
        // -32768..32767 rejects the whole text before width and decimals are written.
        values[i] = basics::text_to_int(parts[i].trimmed(), status);
        if (status != 0 || values[i] < std::numeric_limits<std::int16_t>::min()
            || values[i] > std::numeric_limits<std::int16_t>::max())
            return false;
    }
    width = std::int16_t(values[0]);
    decimals = std::int16_t(values[1]);
    return true;
}

}  // namespace cli
