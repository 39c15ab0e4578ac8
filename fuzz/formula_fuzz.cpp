// Any text either fails to parse or parses into a tree that evaluates without fault,
// and the grid loop agrees with single evaluations.
#include "formula/formula.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    formula::formula_tree_ptr tree = formula::parse_formula(text);
    if (!tree)
        return 0;
    const float x[] = {0.0f, -1.5f, 1234.5f, 1e30f, -0.0f};
    const float y[] = {1.0f, 0.0f, -7.25f, 3e-30f, 2.0f};
    float points[5];
    formula::evaluate_formula_points(tree, x, y, points);
    // RND and GAUSS draw new numbers on each evaluation.
    const QString prepared = text.toUpper().remove(QLatin1Char(' '));
    const bool random = prepared.contains(QLatin1String("RND")) ||
                        prepared.contains(QLatin1String("GAUSS"));
    for (int i = 0; i < 5; ++i) {
        const float single = float(formula::evaluate_formula(tree, x[i], y[i]));
        const bool same = single == points[i] || (std::isnan(single) && std::isnan(points[i]));
        if (!same && !random)
            std::abort();
    }
    formula::free_formula(tree);
    return 0;
}
