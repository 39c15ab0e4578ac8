#pragma once
// What the binary instrument readers (JASCO .jws, OMNIC, Renishaw) share: the spectrum
// taken from an even grid or from uneven x values, the check that every value is a
// number, and the choice of one spectrum among several.

#include "basics/units.h"
#include "spectra/formats/format_helpers.h"

#include <cmath>
#include <optional>
#include <vector>

namespace spectra::instrument {

// A message and nothing else when a value is no finite number (the spectrum stores none).
inline bool all_finite(import_data& data, const std::vector<float>& v, const QString& what)
{
    for (float f : v)
        if (!std::isfinite(f)) {
            data.problem(what + QStringLiteral(" holds a value that is no finite number - nothing imported."));
            return false;
        }
    return true;
}

// The values on an even grid whose first value lies at `first` and whose last at `last`;
// a descending grid by the existing rule. Nothing is set but the problem when the ends
// are no finite floats.
inline void take_even(import_data& data, const QString& what, std::uint8_t unit, double first, double last,
                      std::vector<float> values)
{
    const float a = float(first), b = float(last);
    if (!std::isfinite(a) || !std::isfinite(b) || values.empty()) {
        data.problem(what + QStringLiteral(" gives no usable x range - nothing imported."));
        return;
    }
    if (!all_finite(data, values, what))
        return;
    float lo = a, hi = b;
    apply_descending_rule(lo, hi, values);
    data.set_grid(int(values.size()), unit, lo, hi);
    data.values = std::move(values);
}

// The values at uneven x: resampled onto even steps over their range.
inline void take_uneven(import_data& data, const QString& what, std::uint8_t unit, std::vector<float> x,
                        std::vector<float> y)
{
    if (x.size() != y.size() || x.empty()) {
        data.problem(what + QStringLiteral(" holds no values - nothing imported."));
        return;
    }
    if (!all_finite(data, x, what) || !all_finite(data, y, what))
        return;
    xy_pairs pairs;
    for (std::size_t i = 0; i < x.size(); ++i)
        pairs.add(x[i], y[i]);
    take_equidistant(data, pairs);
    data.unit = unit;
    data.through_set_grid = true;
}

// The spectrum (from 1) of a file that holds `count`: the option when given, else asked
// when there are several. nullopt with a problem set when the option names none; nullopt
// alone when the question was given up.
inline std::optional<int> choose_spectrum(import_data& data, const import_options& options,
                                          import_questions& questions, int count, const QString& what)
{
    if (count < 1) {
        data.problem(what + QStringLiteral(" holds no spectrum - nothing imported."));
        return std::nullopt;
    }
    int s = options.spectrum;
    if (s <= 0) {
        if (count == 1)
            return 1;
        const auto chosen = ask_integer(questions, QStringLiteral("Select input spectrum"),
                                        QStringLiteral("Select from the range 1 ... ") + QString::number(count)
                                            + QStringLiteral(": "),
                                        QStringLiteral("1"), 1, count);
        if (!chosen)
            return std::nullopt;
        s = *chosen;
    }
    if (s > count) {
        data.problem(what + QStringLiteral(" holds %1 spectra; there is no spectrum %2 - nothing imported.")
                                .arg(count)
                                .arg(s));
        return std::nullopt;
    }
    return s;
}

}  // namespace spectra::instrument
