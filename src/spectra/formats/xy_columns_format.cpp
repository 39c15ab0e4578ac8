// Column tables (x, then fields separated by commas, tabs or blanks; y from a chosen
// field) and the lines of a memo control.
#include "spectra/formats/format_helpers.h"

namespace spectra {

namespace {

// The file reader shows this text as it is; the memo reader adds the line that failed.
const QString no_separator_message =
    QStringLiteral("No separator between the x- and y-values has been identified!");

import_data read_xy_columns(QByteArrayView bytes, const import_options& options, import_questions&)
{
    // With no column option the reader uses column 1; this path itself does not clamp the value.
    const int column = options.column.value_or(1);
    return import_parsed_lines(
        text_lines(bytes, true),
        [column](const QString& line, float& x, float& y) { return parse_column_line(line, column, x, y); },
        [](const QString&) { return no_separator_message; }, not_enough_message);
}

}  // namespace

const spectrum_format& xy_columns_format()
{
    static const spectrum_format f{
        .cli_name = "xy-columns",
        .description = "table with several columns, y from --column",
        .read = read_xy_columns,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options& o) {
            // The dialog and command-line path clamps the column to at least 1, so --column 0 or
            // -3 reads column 1.
            return s.import_xy_file_columns(file, std::max(1, o.column.value_or(1)));
        },
    };
    return f;
}

import_result nv_generic_y_field::import_xy_file_columns(const QString& file_name, int column)
{
    import_options o;
    o.column = column;
    return import_from_file(*this, xy_columns_format(), file_name, o);
}

// The memo lines are parsed directly, with no file, and apply_import stores the result; a line
// with no separator ends the import and is quoted in the message.
import_result nv_generic_y_field::import_xy_memo(const QStringList& lines)
{
    return apply_import(*this, import_parsed_lines(
                                   lines, parse_memo_line,
                                   [](const QString& line) {
                                       return no_separator_message
                                              + QStringLiteral("\n\rThe line that caused the error is this: ") + line;
                                   },
                                   not_enough_message));
}

}  // namespace spectra
