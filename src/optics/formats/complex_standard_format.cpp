// The complex standard format (*.std): x1, x2, "N C", a comment line, then N rows of C
// values (x1 != x2: the grid runs from x1 to x2) or of x and C values (x1 = x2).
#include "optics/formats/complex_format.h"

#include "basics/number_text.h"
#include "basics/text_file.h"
#include "optics/export_dialog_model.h"
#include "optics/nv_dielectric_function.h"
#include "spectra/formats/format_helpers.h"

#include <algorithm>

namespace optics {

namespace {

// Replaces the file's own comment whenever reading fails partway, so the object shows that its
// data is damaged.
const QString read_error_comment = QStringLiteral("!!!  Warning: bad data due to read error !!!");

// The two columns (from 1) of a file with `columns` value columns.
std::pair<int, int> choose_columns(int columns, const complex_options& options, import_questions& questions)
{
    // With only two value columns, no question is asked: column 1 is the real part and column 2
    // the imaginary part.
    if (columns < 3)
        return {1, 2};
    const QString caption = QStringLiteral("Import from standard format");
    const QString count = QString::number(columns);
    // A preset column is clamped into 1..columns, so 9 with 4 columns reads column 4. Otherwise
    // the user is asked, and column 1 is used when no answer comes back.
    const int real = options.real_column
                         ? std::clamp(*options.real_column, 1, columns)
                         : spectra::ask_integer(questions, caption,
                                                count + QStringLiteral(" columns in the file. Read real part from column "),
                                                QStringLiteral("1"), 1, columns)
                               .value_or(1);
    // The question offers the chosen real column as its default. For example, real 3 suggests 3,
    // and no answer reuses 3.
    const int imaginary =
        options.imaginary_column
            ? std::clamp(*options.imaginary_column, 1, columns)
            : spectra::ask_integer(questions, caption,
                                   count + QStringLiteral(" columns in the file. Read imaginary part from column "),
                                   QString::number(real), 1, columns)
                  .value_or(real);
    return {real, imaginary};
}

// The values of one row: every column up to the last one used, then the rest of the line.
bool read_row_values(spectra::token_reader& r, int real_column, int imaginary_column, float& real, float& imaginary)
{
    // Reads every column up to the highest one used. With real 1 and imaginary 4, it reads four
    // floats and keeps the 1st and 4th. If both parts name the same column, both get the same
    // value.
    const int last = std::max(real_column, imaginary_column);
    for (int c = 1; c <= last; ++c) {
        float v = 0;
        if (!r.read_float(v))
            return false;
        if (c == real_column)
            real = v;
        if (c == imaginary_column)
            imaginary = v;
    }
    // Drops any columns past the last one used, so the next row starts on its own line.
    r.skip_line();
    return true;
}

}  // namespace

// Header first, then rows in one of two shapes. Values only on the x1..x2 grid when not with_x and
// x1 differs from x2; otherwise each row starts with its x.
complex_import read_standard_complex(QByteArrayView bytes, const complex_options& options,
                                     import_questions& questions, bool with_x)
{
    complex_import s;
    // Only the x-column callers put ": " between the object name and the message.
    const QString prefix = options.object_name + (with_x ? QStringLiteral(": ") : QString());
    // Every read failure marks the object changed and puts the warning comment in place before
    // reporting the problem.
    auto read_failed = [&]() -> complex_import& {
        s.comment = read_error_comment;
        s.mark_changed = true;
        return s.problem(prefix + QStringLiteral("Input operation failed !"));
    };
    spectra::token_reader r(bytes);
    float x1 = 0, x2 = 0;
    int n = 0, columns = 0;
    // Each header value sits on its own line; anything after it on that line is discarded.
    if (!r.read_float(x1))
        return read_failed();
    r.skip_line();
    if (!r.read_float(x2))
        return read_failed();
    r.skip_line();
    if (!r.read_int(n) || !r.read_int(columns))
        return read_failed();
    r.skip_line();
    // Too few points or columns is reported as bad data, not as a read failure, so the warning
    // comment is not set.
    if (n < 2 || columns < 2)
        return s.problem(prefix + QStringLiteral("Incorrect data file!"));
    const QString comment = basics::cp1252_to_text(r.read_line().toByteArray());
    // Every row needs a line of its own: a count the file cannot hold sizes nothing.
    if (n > r.lines_left())
        return read_failed();
    // Columns are chosen only after the header passed, so no question is asked about a file that
    // is rejected anyway.
    const auto [real_column, imaginary_column] = choose_columns(columns, options, questions);

    s.points = n;
    s.comment = comment;
    s.mark_changed = true;
    // Grid case, for example x1 = 400, x2 = 800, N = 5: the header supplies the range from 400 to
    // 800, and the rows carry only the values.
    if (!with_x && x1 != x2) {
        s.x_min = x1;
        s.x_max = x2;
        // The earlier check that N does not exceed the lines left bounds this reservation by the
        // file's size.
        s.real.reserve(std::size_t(n));
        s.imaginary.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i) {
            float re = 0, im = 0;
            if (!read_row_values(r, real_column, imaginary_column, re, im))
                return read_failed();
            s.real.push_back(re);
            s.imaginary.push_back(im);
        }
        return s;
    }
    complex_rows rows(1e30f, -1e30f);
    for (int i = 0; i < n; ++i) {
        float x = 0, re = 0, im = 0;
        // The x value is read before the value columns, so column 1 here means the first column
        // after x.
        if (!r.read_float(x) || !read_row_values(r, real_column, imaginary_column, re, im))
            return read_failed();
        rows.add(x, re, im);
    }
    s.rows = std::move(rows);
    // Only the callers that always read x ask for refinement; an x1 = x2 file read through the
    // grid callers does not.
    s.refine = with_x;
    return s;
}

namespace {

complex_import read_standard(QByteArrayView bytes, const complex_options& options, import_questions& questions)
{
    return read_standard_complex(bytes, options, questions, false);
}

complex_import read_standard_with_x(QByteArrayView bytes, const complex_options& options, import_questions& questions)
{
    return read_standard_complex(bytes, options, questions, true);
}

// The x-column reading on its own (customer format 2 without the n/k conversion); no
// row of the registry, the operation's own.
const complex_format& standard_with_x_format()
{
    // Has no CLI name, index or extension, and it is not in the table, so no lookup reaches it;
    // only import_standard_file_with_x uses it.
    static const complex_format f{
        .caption = "Standard format",
        .pattern = "*.std",
        .read = read_standard_with_x,
    };
    return f;
}

complex_import read_nk_standard(QByteArrayView bytes, const complex_options& options, import_questions& questions)
{
    complex_import s = read_standard_complex(bytes, options, questions, false);
    // Only the flag changes here; the values are stored exactly as read.
    s.n_and_k = true;
    return s;
}

// Always the x-column form: "0.0", "0.0", "N 2", the comment, then x (default real
// form), real and imaginary part as the column settings say.
QByteArray write_standard(nv_generic_complex_field& f)
{
    QStringList lines;
    // A negative point count writes "0 2" and no rows.
    const int n = std::max(f.number_of_points, 0);
    // Writing equal x1 and x2 makes the reader take the x-column path on the way back in.
    lines << QStringLiteral("0.0") << QStringLiteral("0.0") << QStringLiteral("%1 2").arg(n)
          // A line break inside the comment would shift every row.
          << QString(f.comment).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (int i = 0; i < n; ++i)
        lines << table_value(23, -1, f.x_at_index(i)) + table_value(f.real_columnsize, f.real_decimals, f.real_at_index(i))
                     + table_value(f.imaginary_columnsize, f.imaginary_decimals, f.imaginary_at_index(i));
    return spectra::text_file_bytes(lines);
}

import_result import_standard(nv_generic_complex_field& f, const QString& file_name, const complex_options& options)
{
    return import_complex_file(f, standard_complex_format(), file_name, options);
}

import_result import_nk_standard(nv_generic_complex_field& f, const QString& file_name, const complex_options& options)
{
    return import_complex_file(f, nk_standard_format(), file_name, options);
}

bool export_standard(nv_generic_complex_field& f, const QString& file_name, bool ask)
{
    // With ask set, the export dialog runs first; otherwise the row's writer runs directly.
    return ask ? f.export_standard_file(file_name) : export_complex_file(f, standard_complex_format(), file_name);
}

}  // namespace

const complex_format& standard_complex_format()
{
    // The same row is entry 1 in both the import and export filters.
    static const complex_format f{
        .dialog_index = 1,
        .caption = "Standard format",
        .pattern = "*.std",
        .cli_name = "std",
        .description = "Complex standard format (real and imaginary part)",
        .extensions = "std",
        .read = read_standard,
        .import = import_standard,
        .write = write_standard,
        .export_to = export_standard,
        .export_caption = "Standard format",
        .export_index = 1,
        .export_pattern = "*.std",
    };
    return f;
}

const complex_format& nk_standard_format()
{
    static const complex_format f{
        .dialog_index = 4,
        .caption = "n and k from standard file",
        .pattern = "*.std",
        .cli_name = "nk-std",
        .description = "Standard format holding n and k",
        .read = read_nk_standard,
        .import = import_nk_standard,
        .dielectric_only = true,
    };
    return f;
}

import_result nv_generic_complex_field::import_standard_file(const QString& file_name)
{
    return import_complex_file(*this, standard_complex_format(), file_name);
}

import_result nv_dielectric_function::import_nk_standard_file(const QString& file_name)
{
    return import_complex_file(*this, nk_standard_format(), file_name);
}

import_result nv_generic_complex_field::import_standard_file_with_x(const QString& file_name)
{
    return import_complex_file(*this, standard_with_x_format(), file_name);
}

bool nv_generic_complex_field::export_standard_file(const QString& file_name)
{
    // If the dialog is refused, a message is shown and nothing is written.
    if (!run_comp_field_export_dialog(*this)) {
        ui::show_message(no_output_message);
        return false;
    }
    return export_complex_file(*this, standard_complex_format(), file_name);
}

}  // namespace optics
