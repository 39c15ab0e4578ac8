/*
 * Checks basics::sort_pairs_by_x against a plain exchange sort on random inputs, requiring the
 * same x order bit for bit and the same y values. Because each y holds its element's starting
 * index, any reordering of equal keys shows up as a y mismatch. The inputs mix NaN, both
 * infinities, negative zero, many duplicate small integers and widely scaled values.
 */
#include "basics/pair_sort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

// The stable exchange sort of adjacent pairs the fast sort stands in for.
void exchange_sort(std::vector<float>& x, std::vector<float>& y)
{
    // Passes repeat until one makes no swap, so the loop ends once the sequence is in order.
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (std::size_t k = 0; k + 1 < x.size(); ++k)
            if (x[k] > x[k + 1]) {
                std::swap(x[k], x[k + 1]);
                std::swap(y[k], y[k + 1]);
                swapped = true;
            }
    }
}

// Compares the stored bits, so -0.0f and 0.0f count as different values, unlike with ==.
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(PairSort, GivesTheExchangeSortOrder)
{
    std::mt19937 random(11);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (int trial = 0; trial < 300; ++trial) {
        // Every tenth trial sorts 3000 elements; the others sort 0 to 59 elements, which includes
        // empty and single-element vectors.
        const std::size_t n = trial % 10 == 0 ? 3000 : random() % 60;
        std::vector<float> x(n), y(n);
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned pick = random() % 20;
            // NaN appears only when the trial number is divisible by 3. Picks 4 to 9 give the
            // integers -4 to 4, with many repeats. The remaining picks give a value from -1000 to
            // 999 scaled by a power of two from 2^-20 to 2^19.
            x[i] = pick == 0 && trial % 3 == 0 ? nan
                   : pick == 1                 ? -inf
                   : pick == 2                 ? inf
                   : pick == 3                 ? -0.0f
                   : pick < 10                 ? float(int(random() % 9) - 4)
                                               : std::ldexp(float(int(random() % 2000) - 1000), int(random() % 40) - 20);
            y[i] = float(i);  // marks the original position: stability shows
        }
        std::vector<float> ex = x, ey = y, fx = x, fy = y;
        exchange_sort(ex, ey);
        basics::sort_pairs_by_x(fx, fy);
        for (std::size_t i = 0; i < n; ++i) {
            // Any NaN matches any NaN here, since NaN bits need not agree and NaN never equals
            // itself.
            ASSERT_TRUE(same_bits(ex[i], fx[i]) || (std::isnan(ex[i]) && std::isnan(fx[i]))) << trial;
            ASSERT_EQ(ey[i], fy[i]) << trial << " at " << i;
        }
    }
}
