// The spectrum's own text formats, column tables, the clipboard text, the SPC and
// Perkin-Elmer exports, and the import dispatch. Files are read into memory once and
// parsed from there; exports replace their target atomically.
#include "spectra/nv_generic_y_field.h"

#include "basics/number_text.h"
#include "basics/text_fields.h"
#include "basics/text_file.h"
#include "basics/units.h"
#include "platform/platform.h"
#include "platform/ui_services.h"
#include "spectra/io_paras_dialog_model.h"
#include "spectra/spectrum_binary_exports.h"
#include "spectra/text_tables.h"
#include "spectra/xy_resampling.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <optional>

namespace spectra {

namespace {

const QString not_enough_message = QStringLiteral("Warning: not enough data points!");
const QString zero_interval_message = QStringLiteral("Problem with xy-import: data interval is zero!");
const QString no_separator_message =
    QStringLiteral("No separator between the x- and y-values has been identified!");
const QString bad_count_message = QStringLiteral("Number of data points incorrect !");
const QString read_failed_message = QStringLiteral("Input operation failed !");
const QString read_error_comment = QStringLiteral("!!!  Warning: bad data due to read error !!!");
const QString no_output_message = QStringLiteral("Warning: no output to file!");
const QString not_exported_message = QStringLiteral("Error - file not exported!");
const QString clipboard_number_message = QStringLiteral("Problem reading a number from this string:");
// data_to_clipboard writes this text as the first line, and data_from_clipboard acts only when the
// first line equals it exactly.
const QString clipboard_mark = QStringLiteral("VEKTA data");

using ui::busy_cursor;

// Returns false when the file cannot be opened or when reading it reports an error; the callers
// turn false into import_result::unreadable. On a failed read the bytes may hold only part of the
// file.
bool read_whole_file(const QString& file_name, QByteArray& bytes)
{
    QFile f(file_name);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bytes = f.readAll();
    return f.error() == QFileDevice::NoError;
}

// The lines of a file as the column imports take them (at most 255 characters).
QStringList short_lines(const QByteArray& bytes)
{
    QStringList lines;
    line_cursor cursor(bytes);
    QByteArrayView line;
    // Each line is cut to max_short_line characters before it is decoded from CP1252.
    while (cursor.next(line))
        lines << basics::cp1252_to_text(line.first(std::min(line.size(), max_short_line)).toByteArray());
    return lines;
}

// Pairs in hand: the spectrum takes their count and range, then the refined grid and
// the interpolated values.
void take_pairs(nv_generic_y_field& s, xy_pairs& pairs, bool sort)
{
    // The x range comes from the running minimum and maximum of the pairs, so it is the same
    // whatever order the pairs are in; the point count set here is replaced by the grid size
    // below.
    s.set_number_of_points(int(pairs.size()));
    s.x_min = pairs.x_min;
    s.x_max = pairs.x_max;
    // The reversal runs even when there is no sort, so a descending file still ends up rising.
    reverse_if_descending(pairs.x, pairs.y);
    if (sort)
        sort_pairs_by_x(pairs.x, pairs.y);
    bool zero_step = false;
    // Example: x = 400, 400.5, 401, 402 gives a range of 2 and a smallest step of 0.5, so n =
    // 2/0.5 + 1 = 5 points on 400, 400.5, 401, 401.5, 402.
    const int n = refined_point_count(pairs.x, zero_step);
    // With equal or falling x the message is shown and n stays at one point per pair.
    if (zero_step)
        ui::show_message(zero_interval_message);
    s.set_number_of_points(n);
    s.values.shrink_to_fit();  // a table of a million pairs becomes at most 10000 points
    // Values are interpolated only when the spectrum now holds at least n entries.
    if (int(s.values.size()) >= n)
        interpolate_onto_grid(pairs.x, pairs.y, s.x_min, s.x_max, n, s.values.data());
}

QString not_enough_in(const QString& file_name)
{
    // The file name follows the warning after a "\n\r" break.
    return not_enough_message + QStringLiteral("\n\r") + file_name;
}

// Lines parsed by one of the column parsers. The original reading went over the file
// twice (count, then collect), each time reporting the lines without a separator; the
// report is repeated in the same way.
template <typename Parser>
import_result import_parsed_lines(nv_generic_y_field& s, const QStringList& lines, Parser parse,
                                  const std::function<QString(const QString&)>& no_separator_text,
                                  const QString& not_enough_text)
{
    // The pairs start with the default range; lines that parse to a pair are collected, lines
    // without a separator add report text, and any other parse result is ignored.
    xy_pairs pairs;
    QStringList reports;
    for (const QString& line : lines) {
        float x = 0, y = 0;
        switch (parse(line, x, y)) {
        case column_line::pair: pairs.add(x, y); break;
        case column_line::no_separator: reports << no_separator_text(line); break;
        default: break;
        }
    }
    // The reports are shown once whatever the count, and a second time just before the pairs are
    // taken.
    for (const QString& r : reports)
        ui::show_message(r);
    // With fewer than 3 pairs the spectrum is left unchanged.
    if (pairs.size() < 3) {
        ui::show_message(not_enough_text);
        return import_result::problem;
    }
    for (const QString& r : reports)
        ui::show_message(r);
    take_pairs(s, pairs, true);
    return import_result::ok;
}

// The standard format; column unset means: ask when the file has several.
import_result import_standard(nv_generic_y_field& s, const QString& file_name, std::optional<int> column_argument)
{
    // The busy cursor stays for the whole import and is released on every return.
    busy_cursor busy;
    QByteArray bytes;
    if (!read_whole_file(file_name, bytes))
        return import_result::unreadable;
    token_reader r(bytes);
    // Any token that fails to read shows the message, replaces the comment with a warning, marks
    // the spectrum as changed and returns problem; values that were already stored stay in place.
    auto read_failed = [&] {
        ui::show_message(read_failed_message);
        s.comment = read_error_comment;
        s.changed = 1;
        return import_result::problem;
    };
    long double header_min = 0, header_max = 0;
    int n = 0, columns = 0;
    if (!r.read_real(header_min))
        return read_failed();
    r.skip_line();
    if (!r.read_real(header_max))
        return read_failed();
    r.skip_line();
    if (!r.read_int(n) || !r.read_int(columns))
        return read_failed();
    r.skip_line();
    const QString comment = basics::cp1252_to_text(r.read_line().toByteArray());
    // Every point needs a line of its own: a count the file cannot hold is refused
    // before anything is sized by it.
    if (n < 2 || n > r.lines_left()) {
        ui::show_message(bad_count_message);
        return import_result::problem;
    }
    const float x_min = float(header_min);
    const float x_max = float(header_max);
    // An equal x_min and x_max in the header (for example 0 and 0) marks the table form, in which
    // every data line starts with its own x.
    const bool table_form = x_min == x_max;

    int column = 1;
    if (column_argument) {
        // A given column is raised to at least 1 and is not checked against the file's column
        // count.
        column = std::max(1, *column_argument);
    } else if (columns > 1) {
        const QString count = QString::number(columns);
        const QString prompt = QStringLiteral("The file has ") + count
                               + (table_form ? QStringLiteral(" data columns. Read from column ")
                                             : QStringLiteral(" data columns. Read from column:"));
        // The preset is column 1 for a table and the last column otherwise; the box is shown again
        // until the answer is an integer from 1 to columns.
        const QString preset = table_form ? QStringLiteral("1") : count;
        for (;;) {
            // A cancelled box answers its preset, which is always valid.
            const QString answer =
                ui::services().input_box(QStringLiteral("Standard file import"), prompt, preset).value_or(preset);
            int status = 0;
            const int k = basics::text_to_int(answer, status);
            if (status == 0 && k >= 1 && k <= columns) {
                column = k;
                break;
            }
        }
    }

    long double v = 0;
    // Reads and discards the column - 1 values in front of the wanted one; in the table form they
    // come after the x.
    auto skip_columns = [&] {
        for (int k = 1; k < column; ++k)
            if (!r.read_real(v))
                return false;
        return true;
    };
    // Grid form: the header range stands, each line gives the value of grid point i directly, and
    // the rest of the line is skipped.
    if (!table_form) {
        s.x_min = x_min;
        s.x_max = x_max;
        s.set_number_of_points(n);
        s.comment = comment;
        for (int i = 0; i < n; ++i) {
            if (!skip_columns() || !r.read_real(v))
                return read_failed();
            s.values[std::size_t(i)] = float(v);
            r.skip_line();
        }
    } else {
        // Table form: the pairs start from ±1e30 so that any x narrows the range, and take_pairs
        // replaces the point count set here with the refined grid.
        s.set_number_of_points(n);
        s.comment = comment;
        xy_pairs pairs(1e30f, -1e30f);
        pairs.x.reserve(std::size_t(n));
        pairs.y.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i) {
            long double x = 0;
            if (!r.read_real(x) || !skip_columns() || !r.read_real(v))
                return read_failed();
            r.skip_line();
            pairs.add(float(x), float(v));
        }
        // The plain import relies on the file's order (reversed when descending); the
        // column import sorts.
        take_pairs(s, pairs, column_argument.has_value());
    }
    // Both forms end by marking the spectrum as changed.
    s.changed = 1;
    return import_result::ok;
}

// x of grid point i; a single point sits at x_min (nothing is divided by zero).
float grid_x(const nv_generic_y_field& s, int i)
{
    const int n = s.number_of_points;
    if (n <= 1)
        return s.x_min;
    // Example: x_min 400, x_max 800 and n = 5 give a step of 100, so point 2 lies at 600.
    return float(s.x_min + ((long double)s.x_max - s.x_min) / (n - 1) * i);
}

bool replace_file(const QString& file_name, const QByteArray& bytes)
{
    // The target is replaced in one step; on failure the message is shown and false is returned.
    if (basics::write_file_atomically(file_name, bytes))
        return true;
    ui::show_message(not_exported_message);
    return false;
}

bool replace_text_file(const QString& file_name, const QStringList& lines)
{
    busy_cursor busy;
    QByteArray bytes;
    for (const QString& l : lines) {
        // Lines are written as CP1252, each one followed by CRLF, the last one included.
        bytes += basics::text_to_cp1252(l);
        bytes += "\r\n";
    }
    return replace_file(file_name, bytes);
}

}  // namespace

// ---- Imports ----------------------------------------------------------------------

import_result nv_generic_y_field::import_standard_file(const QString& file_name)
{
    // Without a column the user is asked when the file has several columns, and a table is taken
    // in file order.
    return import_standard(*this, file_name, std::nullopt);
}

import_result nv_generic_y_field::import_standard_file_column(const QString& file_name, int column)
{
    // With a column there is no prompt, and a table is sorted by x.
    return import_standard(*this, file_name, column);
}

import_result nv_generic_y_field::import_xy_file(const QString& file_name)
{
    QByteArray bytes;
    if (!read_whole_file(file_name, bytes))
        return import_result::unreadable;
    xy_pairs pairs;
    // One newline more than the count is enough to reserve every possible pair.
    const qsizetype expected = bytes.count('\n') + 1;
    pairs.x.reserve(std::size_t(expected));
    pairs.y.reserve(std::size_t(expected));
    line_cursor cursor(bytes);
    QByteArrayView line;
    while (cursor.next(line)) {
        float x = 0, y = 0;
        // Lines that parse_xy_line rejects are skipped without a report.
        if (parse_xy_line(line, x, y))
            pairs.add(x, y);
    }
    // The file bytes are released before the grid is built.
    bytes = QByteArray();
    if (pairs.size() < 3) {
        ui::show_message(not_enough_in(file_name));
        return import_result::problem;
    }
    take_pairs(*this, pairs, true);
    return import_result::ok;
}

import_result nv_generic_y_field::import_xy_file_columns(const QString& file_name, int column)
{
    QByteArray bytes;
    if (!read_whole_file(file_name, bytes))
        return import_result::unreadable;
    // Lines are cut to the short length, and a report for a missing separator does not name the
    // line.
    return import_parsed_lines(
        *this, short_lines(bytes),
        [column](const QString& line, float& x, float& y) { return parse_column_line(line, column, x, y); },
        [](const QString&) { return no_separator_message; }, not_enough_message);
}

import_result nv_generic_y_field::import_xy_memo(const QStringList& lines)
{
    // Clipboard memo lines are not cut, and each report quotes the line that caused it.
    return import_parsed_lines(
        *this, lines, parse_memo_line,
        [](const QString& line) {
            return no_separator_message + QStringLiteral("\n\rThe line that caused the error is this: ") + line;
        },
        not_enough_message);
}

import_result nv_generic_y_field::import_window_text_file(const QString& file_name, int kind)
{
    QByteArray bytes;
    if (!read_whole_file(file_name, bytes))
        return import_result::unreadable;
    const import_result r = import_parsed_lines(
        *this, short_lines(bytes),
        [kind](const QString& line, float& x, float& y) { return parse_window_line(line, kind, x, y); },
        [](const QString&) { return QString(); }, not_enough_in(file_name));
    if (r == import_result::ok)
        spectral_unit = basics::unit_nm;
    return r;
}

import_result nv_generic_y_field::import_keyword_csv(const QString& file_name, const QString& keyword, int column)
{
    QByteArray bytes;
    if (!read_whole_file(file_name, bytes))
        return import_result::unreadable;
    const QStringList lines = basics::split_text_lines(bytes);
    bytes = QByteArray();
    qsizetype at = -1;
    // Lines before index 29 are never searched; the first line that matches the keyword, ignoring
    // case, is the one used.
    for (qsizetype i = 29; i < lines.size(); ++i)
        if (lines[i].compare(keyword, Qt::CaseInsensitive) == 0) {
            at = i;
            break;
        }
    if (at < 0)
        return import_result::problem;  // no keyword: nothing happens
    // The data starts two lines below the keyword and runs up to the first empty line or the end
    // of the file; at least 3 lines are needed.
    qsizetype end = at + 2;
    while (end < lines.size() && !lines[end].isEmpty())
        ++end;
    if (end - (at + 2) < 3) {
        ui::show_message(not_enough_message);
        return import_result::problem;
    }
    xy_pairs pairs;
    for (qsizetype i = at + 2; i < end; ++i) {
        bool ok = false;
        // x comes from comma field 1 and y from field column + 4; the ok flag is not checked, so
        // every line in the block becomes a pair.
        const float x = basics::text_to_single(basics::nth_comma_field(lines[i], 1), ok);
        const float y = basics::text_to_single(basics::nth_comma_field(lines[i], column + 4), ok);
        pairs.add(x, y);
    }
    take_pairs(*this, pairs, true);
    return import_result::ok;
}

// ---- Exports ----------------------------------------------------------------------

bool nv_generic_y_field::export_standard_file(const QString& file_name)
{
    // When run_io_paras_1 returns false, the message is shown and no file is written.
    if (!run_io_paras_1(y_export_width, y_export_decimals)) {
        ui::show_message(no_output_message);
        return false;
    }
    return export_standard_file_silent(file_name);
}

bool nv_generic_y_field::export_standard_file_silent(const QString& file_name)
{
    QStringList lines;
    lines.reserve(4 + qsizetype(values.size()));
    // The layout matches the grid form read by import_standard: x_min, x_max, the count with one
    // column, the comment, then one value per line.
    lines << format_real_signed(23, -1, x_min) << format_real_signed(23, -1, x_max)
          << QStringLiteral("%1 1").arg(number_of_points)
          // A line break inside the comment would shift every data line.
          << QString(comment).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (float v : values)
        lines << format_real_signed(y_export_width, y_export_decimals, v);
    return replace_text_file(file_name, lines);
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
    QStringList lines;
    lines.reserve(qsizetype(values.size()));
    // Each line joins the grid x of the point with its value, both in the chosen widths and
    // decimals.
    for (int i = 0; i < int(values.size()); ++i)
        lines << format_real_signed(x_export_width, x_export_decimals, grid_x(*this, i))
                     + format_real_signed(y_export_width, y_export_decimals, values[std::size_t(i)]);
    return replace_text_file(file_name, lines);
}

bool nv_generic_y_field::export_spc(const QString& file_name)
{
    // The bytes are built by spc_bytes and written in one step.
    return replace_file(file_name, spc_bytes(values, x_min, x_max));
}

bool nv_generic_y_field::export_perkin_elmer(const QString& file_name)
{
    // The comment goes into the bytes together with the values and the range.
    return replace_file(file_name, perkin_elmer_bytes(values, x_min, x_max, comment));
}

// ---- Clipboard ----------------------------------------------------------------------

void nv_generic_y_field::data_to_clipboard()
{
    QStringList lines{clipboard_mark,
                      QStringLiteral("x-min"),
                      format_real_signed(12, -1, x_min),
                      QStringLiteral("x-max"),
                      format_real_signed(12, -1, x_max),
                      QStringLiteral("Number of points"),
                      QString::number(number_of_points),
                      QStringLiteral("Spectral unit"),
                      basics::unit_name(spectral_unit),
                      QStringLiteral("Number of data columns"),
                      QStringLiteral("1"),
                      QStringLiteral("Data")};
    for (float v : values)
        lines << format_real_signed(12, -1, v);
    // The lines are joined with CRLF, and the text ends with CRLF too.
    platform::current().set_clipboard_text(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

void nv_generic_y_field::data_from_clipboard()
{
    // Any style of line end is accepted when the text is split.
    static const QRegularExpression line_end(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = platform::current().clipboard_text().split(line_end);
    if (lines.isEmpty() || lines[0] != clipboard_mark)
        return;
    // A line past the end reads as empty, so a short text gives a number error instead of an index
    // error.
    auto line = [&](qsizetype i) { return i < lines.size() ? lines[i] : QString(); };
    auto report = [&](qsizetype i) { ui::show_message(clipboard_number_message + QLatin1Char('\n') + line(i)); };
    int status = 0;
    bool all_read = true;
    const long double low = basics::text_to_real(line(2), status);
    if (status != 0) {
        report(2);
        all_read = false;
    }
    const long double high = basics::text_to_real(line(4), status);
    if (status != 0) {
        report(4);
        all_read = false;
    }
    // The status is reused by each conversion, so every check reads the result of the call just
    // before it.
    const int n = basics::text_to_int(line(6), status);
    // A grid needs a point; more points than lines of text cannot be there.
    if (status != 0 || n < 1) {
        report(6);
        all_read = false;
    }
    // The unit is taken without any status check.
    const std::uint8_t unit = std::uint8_t(basics::unit_from_text(line(8)));
    // A bad header number is reported for each failure; the spectrum stays unchanged.
    if (!all_read)
        return;
    // Example: n = 3 needs at least 15 lines (12 header lines and 3 values); fewer gives a report
    // and no change.
    if (lines.size() < 12 + qsizetype(n)) {
        report(lines.size());
        return;
    }
    // The values are collected apart from the spectrum, so a bad number halfway leaves it
    // untouched.
    std::vector<float> read(std::size_t(n), 0.0f);
    for (int i = 0; i < n; ++i) {
        const long double v = basics::text_to_real(lines[12 + i], status);
        if (status != 0) {
            report(12 + i);
            return;
        }
        read[std::size_t(i)] = float(v);
    }
    // The grid is set first, and the values are replaced only when the grid ended up with exactly
    // n points.
    set_grid(n, unit, float(low), float(high));
    if (int(values.size()) == n)
        values = std::move(read);
}

// ---- Dispatch ----------------------------------------------------------------------

import_result nv_generic_y_field::import_file(const QString& file_name, int format_index, int column)
{
    // Indices run from 1 to 23, and any other index gives unsupported; column matters only for 14,
    // 15, 19 and 20, and 21 to 23 pick window text kinds 1 to 3.
    switch (format_index) {
    case 1: return import_standard_file(file_name);
    case 2: return import_xy_file(file_name);
    case 3: return import_jcamp(file_name);
    case 4: return import_spc(file_name);
    case 5: return import_perkin_elmer(file_name);
    case 6: return import_zeiss(file_name);
    case 7: return import_opus(file_name);
    case 8: return import_customer_1(file_name);
    case 9: return import_perkin_elmer_ascii(file_name);
    case 10: return import_nanospec(file_name);
    case 11: return import_customer_2(file_name);
    case 12: return import_customer_3(file_name);
    case 13: return import_nanocalc(file_name);
    case 14: return import_ultrascan(file_name, column);
    case 15: return import_customer_4(file_name, column);
    case 16: return import_jasco(file_name);
    case 17: return import_wvase32(file_name, QString(), -1.0f);
    case 18: return import_hitachi(file_name);
    case 19: return import_customer_5(file_name, column);
    case 20: return import_minolta(file_name, column);
    case 21: return import_window_text_file(file_name, 1);
    case 22: return import_window_text_file(file_name, 2);
    case 23: return import_window_text_file(file_name, 3);
    default: return import_result::unsupported;
    }
}

}  // namespace spectra
