// Two-column xy text tables ("xy-format (spreadsheet)"): one x/y pair per line, any
// order, resampled onto a grid refined to the smallest step; written as fixed-width
// columns.
#include "spectra/formats/format_helpers.h"

#include "platform/ui_services.h"
#include "spectra/io_paras_dialog_model.h"

namespace spectra {

namespace {

const QString no_output_message = QStringLiteral("Warning: no output to file!");

import_data read_xy(QByteArrayView bytes, const import_options& options, import_questions&)
{
    import_data data;
    xy_pairs pairs;
    const qsizetype expected = bytes.count('\n') + 1;
    pairs.x.reserve(std::size_t(expected));
    pairs.y.reserve(std::size_t(expected));
    line_cursor cursor(bytes);
    QByteArrayView line;
    while (cursor.next(line)) {
        float x = 0, y = 0;
        if (parse_xy_line(line, x, y))
            pairs.add(x, y);
    }
    if (pairs.size() < 3)
        return data.problem(not_enough_message + QStringLiteral("\n\r") + options.file_name);
    take_refined(data, pairs, true);
    return data;
}

// x of grid point i; a single point sits at x_min (nothing is divided by zero).
float grid_x(const nv_generic_y_field& s, int i)
{
    const int n = s.number_of_points;
    if (n <= 1)
        return s.x_min;
    return float(s.x_min + ((long double)s.x_max - s.x_min) / (n - 1) * i);
}

QByteArray write_xy(const nv_generic_y_field& s)
{
    QStringList lines;
    lines.reserve(qsizetype(s.values.size()));
    for (int i = 0; i < int(s.values.size()); ++i) {
        const QString x = format_real_signed(s.x_export_width, s.x_export_decimals, grid_x(s, i));
        const QString y = format_real_signed(s.y_export_width, s.y_export_decimals, s.values[std::size_t(i)]);
        // The y text's left padding separates the two; a number wider than its column
        // has none and would run into x, so a blank stands in.
        lines << (y.startsWith(QLatin1Char(' ')) ? x + y : x + QLatin1Char(' ') + y);
    }
    return text_file_bytes(lines);
}

}  // namespace

const spectrum_format& xy_format()
{
    static const spectrum_format f{
        .dialog_index = 2,
        .caption = "xy-format (spreadsheet)",
        .pattern = "*.*",
        .cli_name = "xy",
        .description = "two-column xy table",
        .extensions = "xy txt csv",
        .read = read_xy,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options&) {
            return s.import_xy_file(file);
        },
        .write = write_xy,
        .export_to = [](nv_generic_y_field& s, const QString& file, bool ask) {
            return ask ? s.export_xy_file(file) : s.export_xy_file_silent(file);
        },
        .export_index = 2,
        .export_pattern = "*.xy",
    };
    return f;
}

import_result nv_generic_y_field::import_xy_file(const QString& file_name)
{
    return import_from_file(*this, xy_format(), file_name);
}

bool nv_generic_y_field::export_xy_file(const QString& file_name)
{
    if (!run_io_paras_2(x_export_width, x_export_decimals, y_export_width, y_export_decimals)) {
        ui::show_message(no_output_message);
        return false;
    }
    return export_xy_file_silent(file_name);
}

bool nv_generic_y_field::export_xy_file_silent(const QString& file_name)
{
    busy_cursor busy;
    return replace_file(file_name, write_xy(*this));
}

}  // namespace spectra
