// The Vekta standard format (*.std): x-min, x-max, "n c", a comment line, then n data
// lines of c values (equidistant form), or of an x value and c values when x-min equals
// x-max (table form).
#include "spectra/formats/format_helpers.h"

#include "basics/text_file.h"
#include "platform/ui_services.h"
#include "spectra/io_paras_dialog_model.h"

#include <algorithm>

namespace spectra {

namespace {

const QString bad_count_message = QStringLiteral("Number of data points incorrect !");
const QString read_failed_message = QStringLiteral("Input operation failed !");
const QString read_error_comment = QStringLiteral("!!!  Warning: bad data due to read error !!!");
const QString no_output_message = QStringLiteral("Warning: no output to file!");

// The first three lines: a number, a number, two integers.
bool looks_like_standard(QByteArrayView head)
{
    // Accepts only when the first line holds exactly one real, the second exactly one real, the
    // third starts with two integers and a fourth line exists. "400\n800\n201 1\nx\n" passes.
    line_cursor lines(head);
    QByteArrayView line;
    for (int k = 0; k < 3; ++k) {
        if (!lines.next(line))
            return false;
        token_reader tokens(line);
        long double v = 0;
        int i = 0;
        // Both integers go into i and are discarded; only their form is checked.
        if (k < 2 ? !tokens.read_real(v) : !(tokens.read_int(i) && tokens.read_int(i)))
            return false;
        QByteArrayView rest;
        // A second token on either x line rejects, so a file that starts with two-column data is
        // not claimed.
        if (k < 2 && tokens.next_token(rest))
            return false;
    }
    return lines.next(line);  // the comment line
}

// column unset: ask when the file has several.
import_data read_standard(QByteArrayView bytes, const import_options& options, import_questions& questions)
{
    import_data s;
    const std::optional<int> column_argument = options.column;
    token_reader r(bytes);
    // Marks the result as a problem, puts the warning in the comment and returns everything
    // gathered so far. Values already pushed, the range and the count stay, so the spectrum is
    // applied up to the failing line.
    auto read_failed = [&] {
        s.message(read_failed_message);
        s.comment = read_error_comment;
        s.mark_changed = true;
        s.status = import_result::problem;
        return s;
    };
    float x_min = 0, x_max = 0;
    int n = 0, columns = 0;
    if (!r.read_float(x_min))
        return read_failed();
    r.skip_line();
    if (!r.read_float(x_max))
        return read_failed();
    r.skip_line();
    if (!r.read_int(n) || !r.read_int(columns))
        return read_failed();
    r.skip_line();
    // The comment line is decoded from cp1252.
    const QString comment = basics::cp1252_to_text(r.read_line().toByteArray());
    // Every point needs a line of its own: a count the file cannot hold is refused
    // before anything is sized by it.
    if (n < 2 || n > r.lines_left())
        return s.problem(bad_count_message);
    // Exact equality of the two header values selects the table form: "0" and "0" read as table,
    // "0" and "0.5" as equidistant.
    const bool table_form = x_min == x_max;

    int column = 1;
    if (column_argument) {
        // A requested column below 1 is raised to 1.
        column = std::max(1, *column_argument);
    } else if (columns > 1) {
        const QString count = QString::number(columns);
        const QString prompt = QStringLiteral("The file has ") + count
                               + (table_form ? QStringLiteral(" data columns. Read from column ")
                                             : QStringLiteral(" data columns. Read from column:"));
        // The preset is column 1 in table form but the last column in equidistant form. Three
        // columns preset "3" there.
        const QString preset = table_form ? QStringLiteral("1") : count;
        // A cancelled box answers its preset, which is always valid.
        column = ask_integer(questions, QStringLiteral("Standard file import"), prompt, preset, 1, columns).value_or(1);
    }

    // Reads and drops the column-1 values in front of the wanted one, failing when one is not a
    // number.
    auto skip_columns = [&] {
        long double skipped = 0;
        for (int k = 1; k < column; ++k)
            if (!r.read_real(skipped))
                return false;
        return true;
    };
    float v = 0;
    if (!table_form) {
        // The equidistant form takes its x range from the header and its values in file order.
        s.x_min = x_min;
        s.x_max = x_max;
        s.points = n;
        s.comment = comment;
        s.values.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i) {
            if (!skip_columns() || !r.read_float(v))
                return read_failed();
            s.values.push_back(v);
            // Skips the rest of the line, so columns after the wanted one are not read as the next
            // point.
            r.skip_line();
        }
    } else {
        // In the table form the x range and values come from take_refined, not from the header.
        s.points = n;
        s.comment = comment;
        xy_pairs pairs(1e30f, -1e30f);
        pairs.x.reserve(std::size_t(n));
        pairs.y.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i) {
            float x = 0;
            if (!r.read_float(x) || !skip_columns() || !r.read_float(v))
                return read_failed();
            r.skip_line();
            pairs.add(x, v);
        }
        // The plain import relies on the file's order (reversed when descending); the
        // column import sorts.
        take_refined(s, pairs, column_argument.has_value());
    }
    // Reached only when all n points were read.
    s.mark_changed = true;
    return s;
}

QByteArray write_standard(const nv_generic_y_field& s)
{
    QStringList lines;
    lines.reserve(4 + qsizetype(s.values.size()));
    lines << format_real_signed(23, -1, s.x_min) << format_real_signed(23, -1, s.x_max)
          << QStringLiteral("%1 1").arg(s.number_of_points)
          // A line break inside the comment would shift every data line.
          << QString(s.comment).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Each value uses the spectrum's export width and decimals.
    for (float v : s.values)
        lines << format_real_signed(s.y_export_width, s.y_export_decimals, v);
    return text_file_bytes(lines);
}

}  // namespace

const spectrum_format& standard_format()
{
    static const spectrum_format f{
        .dialog_index = 1,
        .caption = "VEKTA standard format",
        .pattern = "*.std",
        .cli_name = "std",
        .description = "Vekta standard format",
        .extensions = "std",
        .looks_like = looks_like_standard,
        .read = read_standard,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options& o) {
            // A positive column takes the column import; an unset or non-positive column takes the
            // plain import, which asks when the file holds several.
            return o.column && *o.column > 0 ? s.import_standard_file_column(file, *o.column)
                                             : s.import_standard_file(file);
        },
        .cursor = import_cursor::wait,
        .write = write_standard,
        .export_to = [](nv_generic_y_field& s, const QString& file, bool ask) {
            // With ask, the width and decimals dialog runs first.
            return ask ? s.export_standard_file(file) : s.export_standard_file_silent(file);
        },
        .export_index = 1,
        .export_pattern = "*.std",
    };
    return f;
}

import_result nv_generic_y_field::import_standard_file(const QString& file_name)
{
    return import_from_file(*this, standard_format(), file_name);
}

import_result nv_generic_y_field::import_standard_file_column(const QString& file_name, int column)
{
    import_options o;
    o.column = column;
    return import_from_file(*this, standard_format(), file_name, o);
}

bool nv_generic_y_field::export_standard_file(const QString& file_name)
{
    // A cancelled dialog writes nothing and shows the warning.
    if (!run_io_paras_1(y_export_width, y_export_decimals)) {
        ui::show_message(no_output_message);
        return false;
    }
    return export_standard_file_silent(file_name);
}

bool nv_generic_y_field::export_standard_file_silent(const QString& file_name)
{
    // The busy cursor holds until the write returns; the result is replace_file's.
    busy_cursor busy;
    return replace_file(file_name, write_standard(*this));
}

}  // namespace spectra
