/*
 * Turns the pairs an instrument reader collected into a spectrum, picks which spectrum of a
 * multi-spectrum file is read, and splits text lines into numbers. A reader fills
 * instrument_points, records a failure through fail, and may add messages such as the unended-line
 * note. take_instrument_points then keeps the pairs a float can hold, resamples them with
 * take_equidistant, and attaches the unit, y text and the reader's messages.
 */
#include "spectra/formats/instrument_points.h"

#include "basics/units.h"
#include "spectra/formats/format_helpers.h"

#include <cfloat>
#include <cmath>

namespace spectra {

namespace {

// Finite and within float range, so the float casts below never produce infinity; 1e39 fails.
bool fits_float(double v) { return std::isfinite(v) && std::fabs(v) <= double(FLT_MAX); }

}  // namespace

import_data take_instrument_points(instrument_points points)
{
    import_data data;
    if (!points.problem.isEmpty()) {
        data.messages << points.messages;
        return data.problem(points.problem);
    }
    xy_pairs pairs;
    // Only indices present in both vectors count; surplus entries of the longer one are dropped
    // without a message.
    const std::size_t n = std::min(points.x.size(), points.y.size());
    std::size_t left_out = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (fits_float(points.x[i]) && fits_float(points.y[i]))
            pairs.add(float(points.x[i]), float(points.y[i]));
        else
            ++left_out;
    }
    // The equidistant resampling needs two pairs to span a range.
    if (pairs.size() < 2)
        return data.problem(QStringLiteral("The file holds no spectrum with two or more readable points - nothing imported."));
    take_equidistant(data, pairs);
    data.unit = points.unit.value_or(basics::unit_none);
    data.through_set_grid = true;
    if (!points.unit)
        data.message(QStringLiteral("The file's x values have no spectral unit; they were kept as they are, with the unit \"none\"."));
    if (left_out > 0)
        data.message(QStringLiteral("%1 of the file's %2 points had no finite x or value and were left out.").arg(left_out).arg(n));
    if (!points.y_text.isEmpty())
        data.y_axis_text = points.y_text;
    // The reader's messages follow the ones added here.
    data.messages << points.messages;
    return data;
}

std::optional<int> instrument_spectrum_number(int count, const import_options& options, import_questions& questions,
                                              instrument_points& points, const QString& file_kind)
{
    if (options.spectrum > 0) {
        if (options.spectrum > count) {
            points.fail(QStringLiteral("The %1 file holds %2 spectra; there is no spectrum %3 - nothing imported.")
                            .arg(file_kind).arg(count).arg(options.spectrum));
            return std::nullopt;
        }
        return options.spectrum;
    }
    // A count of 0 or 1 answers 1 without asking.
    if (count <= 1)
        return 1;
    const auto k = ask_integer(questions, QStringLiteral("Select spectrum"),
                               QStringLiteral("The file holds %1 spectra. Read spectrum ").arg(count),
                               QStringLiteral("1"), 1, count);
    // A given-up question reads the first spectrum rather than failing.
    return k.value_or(1);
}

void note_unended_last_line(QByteArrayView bytes, instrument_points& points)
{
    if (!bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r'))
        points.messages << QStringLiteral("The file's last line has no line end: the file may be cut short, "
                                          "and its last pair may be incomplete.");
}

bool line_numbers(QByteArrayView line, std::vector<double>& out)
{
    out.clear();
    // One tab or semicolon anywhere switches the whole line to decimal commas: "1,5;2" gives 1.5
    // and 2, while "1,5 2" gives 1, 5 and 2.
    const bool tabbed = line.contains('\t') || line.contains(';');
    qsizetype i = 0;
    const qsizetype n = line.size();
    const auto separator = [&](char c) {
        return c == '\t' || c == ';' || c == ' ' || c == '\r' || (!tabbed && c == ',');
    };
    while (i < n) {
        while (i < n && separator(line[i]))
            ++i;
        if (i >= n)
            break;
        qsizetype j = i;
        while (j < n && !separator(line[j]))
            ++j;
        QByteArray field = line.sliced(i, j - i).toByteArray();
        if (tabbed)
            field.replace(',', '.');
        long double v = 0;
        // One unreadable field rejects the line; out keeps the numbers read before it.
        if (!read_real(field, v))
            return false;
        out.push_back(double(v));
        i = j;
    }
    // A line of separators only gives false.
    return !out.empty();
}

}  // namespace spectra
