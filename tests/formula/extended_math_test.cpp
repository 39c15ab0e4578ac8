/*
 * Checks the extended-precision sine, cosine and exponential against the C library's long double
 * functions. It measures the worst error in units of the reference value's last place, first over
 * random arguments and then over special values and arguments around the ends of the fast ranges.
 */
#include "formula/extended_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace formula;

namespace {

// Distance in units of the last place of the reference value.
double ulps(long double value, long double reference)
{
    // Equal values return 0 before any subtraction, so matching infinities count as exact instead
    // of giving inf minus inf.
    if (value == reference)
        return 0;
    const long double r = std::fabs(reference);
    // The unit is the gap from the reference's magnitude to the next value toward infinity; for a
    // reference of zero this is the smallest subnormal, so any nonzero result counts as a huge
    // error.
    const long double ulp = std::nextafter(r, std::numeric_limits<long double>::infinity()) - r;
    return double(std::fabs(value - reference) / ulp);
}

}  // namespace

TEST(ExtendedMath, AgreesWithTheLibrary)
{
    std::mt19937_64 g(7);
    std::uniform_real_distribution<double> unit(-1, 1), decade(-9, 6.5), wide(-10500, 10500);
    double worst_sin = 0, worst_cos = 0, worst_exp = 0;
    for (int i = 0; i < 200000; ++i) {
        // Magnitudes run from about 1e-9 to about 3e6, either sign, spread evenly over the
        // decades.
        const long double x = unit(g) * std::pow(10.0L, decade(g));
        worst_sin = std::max(worst_sin, ulps(sin_ext(x), std::sin(x)));
        worst_cos = std::max(worst_cos, ulps(cos_ext(x), std::cos(x)));
        // Odd iterations test small exponents within one of zero, even ones the range up to 10500
        // in either direction.
        const long double y = i % 2 ? unit(g) : wide(g);
        worst_exp = std::max(worst_exp, ulps(exp_ext(y), std::exp(y)));
    }
    EXPECT_LE(worst_sin, 3);
    EXPECT_LE(worst_cos, 3);
    EXPECT_LE(worst_exp, 3);
}

TEST(ExtendedMath, SpecialArguments)
{
    const long double inf = std::numeric_limits<long double>::infinity();
    EXPECT_EQ(sin_ext(0), 0.0L);
    EXPECT_TRUE(std::signbit(sin_ext(-0.0L)));
    EXPECT_EQ(cos_ext(0), 1.0L);
    EXPECT_EQ(exp_ext(0), 1.0L);
    EXPECT_TRUE(std::isnan(sin_ext(inf)));
    EXPECT_TRUE(std::isnan(cos_ext(std::nanl(""))));
    EXPECT_TRUE(std::isnan(exp_ext(std::nanl(""))));
    EXPECT_EQ(exp_ext(inf), inf);
    EXPECT_EQ(exp_ext(-inf), 0.0L);
    EXPECT_EQ(exp_ext(12000), inf);
    // Around the ends of the fast ranges.
    for (long double x : {0x1p19L, -0x1p19L, 0x1p19L + 1, 1e300L}) {
        EXPECT_LE(ulps(sin_ext(x), std::sin(x)), 3) << double(x);
        EXPECT_LE(ulps(cos_ext(x), std::cos(x)), 3) << double(x);
    }
    for (long double x : {10000.0L, -10000.0L, 10000.5L, -11400.0L})
        EXPECT_LE(ulps(exp_ext(x), std::exp(x)), 3) << double(x);
}
