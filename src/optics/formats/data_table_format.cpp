// Data tables (*.txt): optional header lines, then one row of x, real and imaginary part
// per line with the separators found per row. Written as the table x, real part,
// imaginary part (*.xy).
#include "optics/formats/complex_format.h"

#include "optics/export_dialog_model.h"
#include "optics/nv_dielectric_function.h"
#include "spectra/formats/format_helpers.h"

namespace optics {

namespace {

// The lines behind the header as short lines.
QStringList rows_of(QByteArrayView bytes, int header_lines)
{
    QStringList lines = spectra::text_lines(bytes, true);
    // Clamping makes a negative count remove nothing and an oversized count remove every line. For
    // example, 3 header lines in a 2-line file leave an empty table.
    lines.remove(0, std::clamp<qsizetype>(header_lines, 0, lines.size()));
    return lines;
}

complex_import read_data_table(QByteArrayView bytes, const complex_options& options, import_questions&)
{
    complex_import s;
    take_separated_rows(rows_of(bytes, options.header_lines), false, s);
    return s;
}

complex_import read_nk_data_table(QByteArrayView bytes, const complex_options& options, import_questions& q)
{
    // Reads exactly like the plain table; only the flag differs.
    complex_import s = read_data_table(bytes, options, q);
    s.n_and_k = true;
    return s;
}

QByteArray write_table(nv_generic_complex_field& f)
{
    QStringList lines;
    // Writes no header line, only rows. A zero or negative point count gives an empty file.
    for (int i = 0; i < f.number_of_points; ++i)
        lines << table_value(f.x_columnsize, f.x_decimals, f.x_at_index(i))
                     + table_value(f.real_columnsize, f.real_decimals, f.real_at_index(i))
                     + table_value(f.imaginary_columnsize, f.imaginary_decimals, f.imaginary_at_index(i));
    return spectra::text_file_bytes(lines);
}

import_result import_table(nv_generic_complex_field& f, const QString& file_name, const complex_options& options)
{
    return import_complex_file(f, data_table_format(), file_name, options);
}

import_result import_nk_table(nv_generic_complex_field& f, const QString& file_name, const complex_options& options)
{
    return import_complex_file(f, nk_data_table_format(), file_name, options);
}

bool export_xy_table(nv_generic_complex_field& f, const QString& file_name, bool ask)
{
    // With ask set, the table export dialog runs first.
    return ask ? f.export_table(file_name) : export_complex_file(f, data_table_format(), file_name);
}

}  // namespace

const complex_format& data_table_format()
{
    // Listing both "txt" and "xy" lets extension lookup find files this row reads as well as files
    // it writes.
    static const complex_format f{
        .dialog_index = 2,
        .caption = "Data table (x, real, imag)",
        .pattern = "*.txt",
        .cli_name = "table",
        .description = "Data table: x, real part, imaginary part (written as *.xy)",
        .extensions = "txt xy",
        .read = read_data_table,
        .import = import_table,
        .write = write_table,
        .export_to = export_xy_table,
        .export_caption = "Table: x, real part, imaginary part",
        .export_index = 2,
        .export_pattern = "*.xy",
    };
    return f;
}

const complex_format& nk_data_table_format()
{
    static const complex_format f{
        .dialog_index = 5,
        .caption = "n and k from data table (x, n, k)",
        .pattern = "*.txt",
        .cli_name = "nk-table",
        .description = "Data table: x, n, k",
        .read = read_nk_data_table,
        .import = import_nk_table,
        .dielectric_only = true,
    };
    return f;
}

// The unnamed int argument is ignored; only the header line count reaches the reader.
import_result nv_generic_complex_field::import_data_table(const QString& file_name, int, int header_lines)
{
    complex_options options;
    options.header_lines = header_lines;
    return import_complex_file(*this, data_table_format(), file_name, options);
}

import_result nv_dielectric_function::import_nk_data_table(const QString& file_name, int header_lines)
{
    complex_options options;
    options.header_lines = header_lines;
    return import_complex_file(*this, nk_data_table_format(), file_name, options);
}

bool nv_generic_complex_field::export_table(const QString& file_name)
{
    // If the dialog is refused, a message is shown and nothing is written.
    if (!run_table_export_dialog(*this)) {
        ui::show_message(no_output_message);
        return false;
    }
    return export_complex_file(*this, data_table_format(), file_name);
}

}  // namespace optics
