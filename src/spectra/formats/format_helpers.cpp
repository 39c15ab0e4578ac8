/*
 * Shared helpers for the format readers and writers: writing a file with a message on failure,
 * CP1252 text lines, mapping unit and quantity texts to captions, and turning scattered x/y pairs
 * into an equidistant grid. Pairs gathered by a reader go through take_table/take_equidistant,
 * which keep as many points as pairs, or through take_refined, whose count comes from
 * refined_point_count. Both end in interpolate_onto_grid over the pairs' own x range. ask_until
 * and ask_integer repeat a question through import_questions until an answer is accepted.
 */
#include "spectra/formats/format_helpers.h"

#include "basics/units.h"

#include "basics/text_file.h"
#include "platform/ui_services.h"

#include <QFile>

#include <algorithm>

namespace spectra {

const QString support_email = QStringLiteral("support@veltrik.example");
const QString not_enough_message = QStringLiteral("Warning: not enough data points!");
const QString zero_interval_message = QStringLiteral("Problem with xy-import: data interval is zero!");
const QString not_exported_message = QStringLiteral("Error - file not exported!");

// Shows not_exported_message and returns false only on failure; nothing is shown on success.
bool replace_file(const QString& file_name, const QByteArray& bytes)
{
    if (basics::write_file_atomically(file_name, bytes))
        return true;
    ui::show_message(not_exported_message);
    return false;
}

// Converts each line to CP1252 and ends it with CRLF, the last line included; an empty list gives
// an empty array.
QByteArray text_file_bytes(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& l : lines) {
        bytes += basics::text_to_cp1252(l);
        bytes += "\r\n";
    }
    return bytes;
}

// With short_lines set, each line passes through short_line before conversion.
QStringList text_lines(QByteArrayView bytes, bool short_lines)
{
    QStringList lines;
    line_cursor cursor(bytes);
    QByteArrayView line;
    while (cursor.next(line))
        lines << basics::cp1252_to_text((short_lines ? short_line(line) : line).toByteArray());
    return lines;
}

bool starts_with(const QString& line, const QString& keyword, Qt::CaseSensitivity cs)
{
    return line.startsWith(keyword, cs);
}

// Leaves out unchanged when the conversion fails.
bool text_to_float(const QString& text, float& out)
{
    int status = 0;
    const float v = basics::text_to_float(text, status);
    if (status != 0)
        return false;
    out = v;
    return true;
}

// A known unit other than none sets data.unit and returns true. Text recognised as unit_none
// becomes the axis caption, sets the unit to none and clears x_unit_text. Text that is not
// recognised only sets the caption and leaves the unit as it was; both of these cases return
// false.
bool take_x_unit_text(import_data& data, const QString& text)
{
    const std::optional<int> code = basics::unit_from_file_text(text);
    if (code && *code != basics::unit_none) {
        data.unit = std::uint8_t(*code);
        return true;
    }
    data.x_axis_text = text;
    if (code) {
        data.unit = std::uint8_t(basics::unit_none);
        data.x_unit_text = QString();
    }
    return false;
}

void take_y_unit_text(import_data& data, const QString& text)
{
    // Matching uses the trimmed, upper-cased text, so "%t" and " abs " both match. An unknown
    // non-empty text becomes the caption as written, empty text changes nothing, and y_unit_text
    // is set only on a match.
    const QString t = text.trimmed();
    const QString upper = t.toUpper();
    struct quantity {
        const char* code;
        const char* name;
        const char* unit;
    };
    static const quantity known[] = {
        {"A", "Absorbance", ""},       {"ABS", "Absorbance", ""},   {"ABSORBANCE", "Absorbance", ""},
        {"%T", "Transmittance", "%"},  {"T", "Transmittance", ""},  {"TRANSMITTANCE", "Transmittance", ""},
        {"%R", "Reflectance", "%"},    {"R", "Reflectance", ""},    {"REFLECTANCE", "Reflectance", ""},
        {"KM", "Kubelka-Munk", ""},    {"LOG(1/R)", "log(1/R)", ""}, {"COUNTS", "Counts", ""},
        {"INTENSITY", "Intensity", ""}, {"E", "Energy", ""},
    };
    for (const quantity& q : known)
        if (upper == QLatin1String(q.code)) {
            data.y_axis_text = QString::fromLatin1(q.name);
            data.y_unit_text = QString::fromLatin1(q.unit);
            return;
        }
    if (!t.isEmpty())
        data.y_axis_text = t;
}

std::vector<float> resample_equidistant(std::vector<float>& x, std::vector<float>& y, float x_min, float x_max,
                                        pair_order order)
{
    // Drops the extra entries of the longer vector so that x and y pair one to one; the grid gets
    // one point per pair. reverse_and_sort reverses and then sorts, any other order except as_read
    // only sorts.
    const std::size_t n = std::min(x.size(), y.size());
    x.resize(n);
    y.resize(n);
    if (order == pair_order::reverse_and_sort)
        reverse_if_descending(x, y);
    if (order != pair_order::as_read)
        sort_pairs_by_x(x, y);
    std::vector<float> out(n, 0.0f);
    if (n > 0)
        interpolate_onto_grid(x, y, x_min, x_max, int(n), out.data());
    return out;
}

void take_equidistant(import_data& data, xy_pairs& pairs, pair_order order)
{
    // Empty pairs leave data untouched.
    if (pairs.size() < 1)
        return;
    data.points = int(pairs.size());
    data.x_min = pairs.x_min;
    data.x_max = pairs.x_max;
    data.values = resample_equidistant(pairs.x, pairs.y, pairs.x_min, pairs.x_max, order);
}

void take_table(import_data& data, xy_pairs& pairs)
{
    // No x converted: the range would still be the 1e10 / -1e10 start.
    if (pairs.x_min > pairs.x_max) {
        data.problem(not_enough_message);
        return;
    }
    take_equidistant(data, pairs);
}

void report_unexpected_line(import_data& data, const QString& line, int index)
{
    data.message(QStringLiteral("The file format is different from the expected one. "
                                "Please report the problem to Veltrik Hard- and Software!"));
    data.message(QStringLiteral("The following string caused the problem: ") + line);
    data.message(QStringLiteral("Data point ") + QString::number(index));
}

void take_refined(import_data& data, xy_pairs& pairs, bool sort)
{
    // Unlike take_equidistant, the point count comes from the x spacing. A zero step adds a
    // message but still continues, and a negative count leaves the values empty.
    data.x_min = pairs.x_min;
    data.x_max = pairs.x_max;
    reverse_if_descending(pairs.x, pairs.y);
    if (sort)
        sort_pairs_by_x(pairs.x, pairs.y);
    bool zero_step = false;
    const int n = refined_point_count(pairs.x, zero_step);
    if (zero_step)
        data.message(zero_interval_message);
    data.points = n;
    data.values.assign(std::size_t(std::max(n, 0)), 0.0f);
    if (n > 0)
        interpolate_onto_grid(pairs.x, pairs.y, pairs.x_min, pairs.x_max, n, data.values.data());
}

import_data import_parsed_lines(const QStringList& lines,
                                const std::function<column_line(const QString&, float&, float&)>& parse,
                                const std::function<QString(const QString&)>& no_separator_text,
                                const QString& not_enough_text)
{
    import_data data;
    xy_pairs pairs;
    QStringList reports;
    // Lines parsed as neither a pair nor a missing separator are skipped silently; the
    // no-separator texts are collected and shown later, empty ones omitted.
    for (const QString& line : lines) {
        float x = 0, y = 0;
        switch (parse(line, x, y)) {
        case column_line::pair: pairs.add(x, y); break;
        case column_line::no_separator: reports << no_separator_text(line); break;
        default: break;
        }
    }
    auto report = [&] {
        for (const QString& r : reports)
            if (!r.isEmpty())
                data.message(r);
    };
    report();
    // Fewer than three pairs fails with not_enough_text after the collected reports are shown.
    if (pairs.size() < 3)
        return data.problem(not_enough_text);
    report();
    take_refined(data, pairs, true);
    return data;
}

void apply_descending_rule(float& x_min, float& x_max, std::vector<float>& values)
{
    // Only a strictly greater x_min swaps, so equal bounds or NaN are left as they are. For
    // example, 800 to 400 with values a, b, c becomes 400 to 800 with c, b, a.
    if (!(x_min > x_max))
        return;
    std::swap(x_min, x_max);
    std::reverse(values.begin(), values.end());
}

void apply_descending_rule(import_data& data)
{
    // Both bounds must be set, or nothing changes.
    if (!data.x_min || !data.x_max)
        return;
    apply_descending_rule(*data.x_min, *data.x_max, data.values);
}

std::optional<QString> ask_until(import_questions& questions, const QString& caption, const QString& prompt,
                                 const QString& preset, const std::function<bool(const QString&)>& accept)
{
    // Gives up only after the same refused answer comes 100 times in a row; a different answer
    // resets the count to 1. A questions object that always returns one bad answer thus ends after
    // 100 calls.
    constexpr int max_same_refusals = 100;
    QString last;
    int same = 0;
    for (;;) {
        const QString answer = questions.input(caption, prompt, preset);
        if (accept(answer))
            return answer;
        same = answer == last ? same + 1 : 1;
        last = answer;
        if (same >= max_same_refusals)
            return std::nullopt;
    }
}

std::optional<int> ask_integer(import_questions& questions, const QString& caption, const QString& prompt,
                               const QString& preset, int lo, int hi)
{
    int value = 0;
    // Accepts only integers from lo to hi inclusive. value keeps the last parsed answer, which is
    // the accepted one when an answer is returned.
    const auto answer = ask_until(questions, caption, prompt, preset, [&](const QString& text) {
        int status = 0;
        value = basics::text_to_int(text, status);
        return status == 0 && value >= lo && value <= hi;
    });
    if (!answer)
        return std::nullopt;
    return value;
}

}  // namespace spectra
