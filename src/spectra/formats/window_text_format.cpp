// "Window text files": a wavelength in micrometres and the transmission, front and back
// reflectance in blank-separated columns; comment lines start with "{".
#include "spectra/formats/format_helpers.h"

#include "basics/units.h"

namespace spectra {

namespace {

// kind 1 transmission, 2 reflectance front, 3 reflectance back
import_data read_window_text(QByteArrayView bytes, const import_options& options, int kind)
{
    // The parse lambda passes this call's kind on to parse_window_line, the per-line error text is
    // left empty, and the too-few-points message gets "\n\r" and the file name added so the user
    // sees which file fell short.
    import_data data = import_parsed_lines(
        text_lines(bytes, true),
        [kind](const QString& line, float& x, float& y) { return parse_window_line(line, kind, x, y); },
        [](const QString&) { return QString(); }, not_enough_message + QStringLiteral("\n\r") + options.file_name);
    // The unit tag is set only on success; a failed result keeps whatever unit import_data starts
    // with.
    if (data.status == import_result::ok)
        data.unit = std::uint8_t(basics::unit_nm);
    return data;
}

// Templates on kind give each dialog entry a plain function that fits the read and import members,
// which have no parameter for the column.
template <int kind>
import_data read_kind(QByteArrayView bytes, const import_options& options, import_questions&)
{
    return read_window_text(bytes, options, kind);
}

template <int kind>
import_result import_kind(nv_generic_y_field& s, const QString& file, const import_options&)
{
    return s.import_window_text_file(file, kind);
}

}  // namespace

// The three entries are function-local statics, built on the first call and shared after that.
const spectrum_format& window_text_format(int kind)
{
    static const spectrum_format transmission{
        .dialog_index = 21,
        .caption = "Window text file, transmission",
        .pattern = "*.*",
        .cli_name = "window-t",
        .description = "window text file, transmission",
        .read = read_kind<1>,
        .import = import_kind<1>,
    };
    static const spectrum_format front{
        .dialog_index = 22,
        .caption = "Window text file, reflectance front",
        .pattern = "*.*",
        .cli_name = "window-rf",
        .description = "window text file, reflectance front",
        .read = read_kind<2>,
        .import = import_kind<2>,
    };
    static const spectrum_format back{
        .dialog_index = 23,
        .caption = "Window text file, reflectance back",
        .pattern = "*.*",
        .cli_name = "window-rb",
        .description = "window text file, reflectance back",
        .read = read_kind<3>,
        .import = import_kind<3>,
    };
    // Any kind other than 2 or 3 gets the transmission entry, so kind 0 or 7 would quietly read
    // column 1.
    return kind == 2 ? front : kind == 3 ? back : transmission;
}

const spectrum_format& window_text_transmission_format() { return window_text_format(1); }
const spectrum_format& window_text_front_format() { return window_text_format(2); }
const spectrum_format& window_text_back_format() { return window_text_format(3); }

import_result nv_generic_y_field::import_window_text_file(const QString& file_name, int kind)
{
    // Kinds outside 1..3 skip the format table, because window_text_format would turn them into
    // transmission; the file is read whole and parsed with the kind exactly as given.
    if (kind < 1 || kind > 3) {
        // No dialog entry reads other columns, but the operation does.
        QByteArray bytes;
        if (!read_whole_file(file_name, bytes))
            return import_result::unreadable;
        // Only file_name is set, because read_window_text uses it just for the too-few-points
        // message.
        import_options o;
        o.file_name = file_name;
        return apply_import(*this, read_window_text(bytes, o, kind));
    }
    return import_from_file(*this, window_text_format(kind), file_name);
}

}  // namespace spectra
