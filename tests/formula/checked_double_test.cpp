#include "formula/checked_double.h"
#include "formula/extended_math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace formula;

namespace {

std::uint32_t bits(float f)
{
    return std::bit_cast<std::uint32_t>(f);
}

// The fast path's verdict and float for each point, next to the extended value.
struct fast_result {
    std::vector<float> values;
    std::vector<unsigned char> proven;
    std::vector<double> v, e;  // the root's double values and bounds
};

fast_result run_fast(const checked::program& p, const std::vector<float>& x,
                     const std::vector<float>& y)
{
    fast_result r;
    const std::size_t n = x.size();
    r.values.resize(n);
    r.proven.resize(n);
    r.v.resize(n);
    r.e.resize(n);
    checked::workspace w;
    for (std::size_t start = 0; start < n; start += checked::block) {
        const int m = int(std::min<std::size_t>(checked::block, n - start));
        checked::run(p, w, x.data() + start, y.data() + start, r.values.data() + start,
                     r.proven.data() + start, m);
        const double* root = checked::root_values(w);
        for (int i = 0; i < m; ++i) {
            r.v[start + std::size_t(i)] = root[i];
            r.e[start + std::size_t(i)] = root[checked::block + i];
        }
    }
    return r;
}

}  // namespace

// The error bounds the proof rests on, against the C library's 80-bit functions: the
// double kernels within 2^-50 (claimed 2^-48), the extended ones within 2^-60 (claimed
// 2^-58), absolute for sine and cosine, relative for the exponential.
TEST(CheckedDouble, KernelsStayWithinTheirBounds)
{
    std::mt19937_64 g(11);
    std::uniform_real_distribution<double> unit(-1, 1), decade(-8, 5.4);
    long double worst_trig = 0, worst_exp = 0, worst_trig_ext = 0, worst_exp_ext = 0;
    for (int i = 0; i < 60000; ++i) {
        double x = unit(g) * std::pow(10.0, decade(g));
        if (i % 3 == 0)  // next to a multiple of pi/2, where the reduction cancels most
            x = std::nearbyint(x) * 1.5707963267948966 + unit(g) * 1e-6;
        if (!(std::fabs(x) < checked::kernel::trig_limit))
            continue;
        const long double s = std::sin((long double)x), c = std::cos((long double)x);
        worst_trig = std::max({worst_trig, std::fabs(checked::kernel::sin_cos(x, 0) - s),
                               std::fabs(checked::kernel::sin_cos(x, 1) - c)});
        worst_trig_ext = std::max(
            {worst_trig_ext, std::fabs(sin_ext(x) - s), std::fabs(cos_ext(x) - c)});
        const double t = unit(g) * (i % 2 ? 1.0 : checked::kernel::exp_limit);
        const long double ex = std::exp((long double)t);
        worst_exp = std::max(worst_exp, std::fabs(checked::kernel::exp(t) - ex) / ex);
        worst_exp_ext = std::max(worst_exp_ext, std::fabs(exp_ext(t) - ex) / ex);
    }
    EXPECT_LE(worst_trig, 0x1p-50L);
    EXPECT_LE(worst_exp, 0x1p-50L);
    EXPECT_LE(worst_trig_ext, 0x1p-60L);
    EXPECT_LE(worst_exp_ext, 0x1p-60L);
}

// The invariant itself on random formulas and points: wherever the bound is finite, the
// double value lies within twice the bound of the extended one; and the grid gives the
// single evaluations' floats bit for bit.
TEST(CheckedDouble, BoundsHoldOnRandomFormulas)
{
    std::mt19937 g(5);
    const char* const leaves[] = {"X", "Y", "0.1", "3", "PI", "0.00001", "2000", "Z", "7.25", "1E300", "0.000000000000000000000000000000000000000000001"};
    const char* const functions[] = {"SIN", "COS", "EXP", "ABS", "SQR", ""};
    const char* const operators[] = {"+", "-", "*", "/"};
    std::function<QString(int)> random_formula = [&](int depth) -> QString {
        const unsigned pick = g() % 8;
        if (depth == 0 || pick < 2)
            return QString::fromLatin1(leaves[g() % std::size(leaves)]);
        if (pick < 4)
            return QStringLiteral("%1(%2)")
                .arg(QString::fromLatin1(functions[g() % std::size(functions)]),
                     random_formula(depth - 1));
        if (pick == 4)
            return QStringLiteral("-(%1)").arg(random_formula(depth - 1));
        return QStringLiteral("(%1)%2(%3)")
            .arg(random_formula(depth - 1), QString::fromLatin1(operators[g() % 4]),
                 random_formula(depth - 1));
    };
    std::uniform_real_distribution<float> unit(-1, 1), decade(-30, 6);
    const int n = 300;
    std::vector<float> x(n), y(n);
    double points = 0, unproven = 0, tightest = 0;
    for (int f = 0; f < 400; ++f) {
        for (int i = 0; i < n; ++i) {
            x[std::size_t(i)] = unit(g) * std::pow(10.0f, decade(g));
            y[std::size_t(i)] = i % 7 ? unit(g) * 4 : float(i);
        }
        const QString text = random_formula(3 + f % 4);
        SCOPED_TRACE(text.toStdString());
        formula_tree_ptr tree = parse_formula(text);
        ASSERT_TRUE(tree);
        const auto program = checked::compile(tree->root());
        ASSERT_TRUE(program);
        const fast_result fast = run_fast(*program, x, y);
        std::vector<float> grid(n);
        evaluate_formula_points(tree, x, y, grid);
        int wrong = 0;
        for (std::size_t i = 0; i < std::size_t(n); ++i) {
            const long double extended = evaluate_formula(tree, x[i], y[i]);
            const long double distance = std::fabs(extended - fast.v[i]);
            if (std::isfinite(fast.e[i]) && std::isfinite(fast.v[i]) && std::isfinite(extended)) {
                if (!(distance <= 2 * (long double)fast.e[i]) && ++wrong <= 3)
                    ADD_FAILURE() << x[i] << ", " << y[i] << ": " << double(extended) << " "
                                  << fast.v[i] << " bound " << fast.e[i];
                if (fast.e[i] > 0)
                    tightest = std::max(tightest, double(distance / fast.e[i]));
            }
            if (fast.proven[i] && bits(fast.values[i]) != bits(float(extended)) && ++wrong <= 3)
                ADD_FAILURE() << "proven but wrong at " << x[i] << ", " << y[i];
            if (bits(grid[i]) != bits(float(extended)) && ++wrong <= 3)
                ADD_FAILURE() << "grid differs at " << x[i] << ", " << y[i];
            ++points;
            unproven += !fast.proven[i];
        }
    }
    // Informative: how close the bounds come and how often points fall back.
    RecordProperty("tightest", std::to_string(tightest));
    RecordProperty("unproven", std::to_string(unproven / points));
}

// Points at and next to float rounding boundaries, and every reason to fall back: each
// gives the single evaluation's float, proven or not as the row says.
TEST(CheckedDouble, BoundaryAndFallbackCases)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* formula;
        float x, y;
        bool proven;
    } cases[] = {
        {"X/3", 1, 0, true},
        {"SIN(X/100)*EXP(-X/2000)+0.1*Y", 1234.5f, 0.25f, true},
        {"COS(X)*0.1+Y", 2, 3, true},
        {"X*Y", 3e38f, 10, true},                          // overflows to inf in both
        {"X+0.000000059604644775390625", 1, 0, false},     // exactly halfway: ties to even
        // Halfway plus 2^-60: the double sum rounds to the tie (1), the extended one
        // keeps the excess (1 + 2^-23).
        {"X+0.00000005960464477625798673798840355", 1, 0, false},
        {"SIN(X)", 3.14159274f, 0, false},                 // sine near a zero
        {"SIN(X)", 300000, 0, false},                      // beyond the reduction range
        {"COS(Y)", 0, -300000, false},
        {"EXP(X)", 710, 0, false},                         // beyond the exponent range
        {"EXP(X)", -750, 0, false},
        {"EXP(X*X)", 30, 0, false},
        {"EXP(X)/EXP(X-1)", 300, 0, true},                 // a huge divisor
        {"EXP(X)/EXP(X-1)", 400, 0, false},                // beyond 2^500
        {"1/(X-1)", 1, 0, false},                          // "Division durch Null"
        {"Y/(X-1)", 1.0000001f, 1e-38f, false},            // tiny results
        {"X-X", 5, 0, false},                              // zero: its sign is not proven
        {"X", std::nanf(""), 0, false},
        {"X+1", inf, 0, false},
        {"-X", -inf, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        formula_tree_ptr tree = parse_formula(QString::fromLatin1(c.formula));
        ASSERT_TRUE(tree);
        const auto program = checked::compile(tree->root());
        ASSERT_TRUE(program);
        const std::vector<float> x{c.x}, y{c.y};
        const fast_result fast = run_fast(*program, x, y);
        std::vector<float> grid(1);
        evaluate_formula_points(tree, x, y, grid);
        const float single = float(evaluate_formula(tree, c.x, c.y));
        EXPECT_EQ(bool(fast.proven[0]), c.proven);
        EXPECT_EQ(bits(grid[0]), bits(single)) << grid[0] << " " << single;
    }
    // The double value alone would have rounded the other way.
    formula_tree_ptr tie = parse_formula(QStringLiteral("X+0.00000005960464477625798673798840355"));
    EXPECT_EQ(float(double(1) + double(0x1p-24L + 0x1p-60L)), 1.0f);
    EXPECT_EQ(float(evaluate_formula(tie, 1, 0)), std::nextafter(1.0f, 2.0f));

    // Operations without a proven bound keep the whole formula on the extended path.
    for (const char* text : {"X^2", "TAN(X)", "LN(X)+1", "X+1E3000", "RND(1)+X",
                             "SQRT(X)", "INT(X)", "STEP(X)"}) {
        formula_tree_ptr tree = parse_formula(QString::fromLatin1(text));
        ASSERT_TRUE(tree) << text;
        EXPECT_FALSE(checked::compile(tree->root())) << text;
    }
}

// Blocks with many unproven points run the extended passes, blocks with a few evaluate
// those points one at a time; in place, as a grid recalculation does.
TEST(CheckedDouble, MixedBlocksMatchSingleEvaluations)
{
    const int n = 700;
    std::vector<float> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[std::size_t(i)] = i < 256 ? float(i % 3) : i < 512 ? 1.0f + float(i) : (i % 50 ? 2.0f : 1.0f);
        y[std::size_t(i)] = float(i) * 0.01f;
    }
    for (const char* text : {"Y/(X-1)+SIN(X)", "EXP(X*40)-Y"}) {
        SCOPED_TRACE(text);
        formula_tree_ptr tree = parse_formula(QString::fromLatin1(text));
        std::vector<float> single(n);
        for (int i = 0; i < n; ++i)
            single[std::size_t(i)] = float(evaluate_formula(tree, x[std::size_t(i)], y[std::size_t(i)]));
        std::vector<float> values = y;
        evaluate_formula_points(tree, x, values, values);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(bits(values[std::size_t(i)]), bits(single[std::size_t(i)])) << i;
    }
}
