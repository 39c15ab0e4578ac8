#include "basics/generation.h"

#include <cmath>

namespace basics {

const float program_generation = 3.70001f;
// Per thread: a load or save sets them for its own stream, and threads may load at once.
thread_local float current_generation = 3.70001f;
thread_local float file_generation = 3.70001f;

int compare_generation(float g, decimal_constant c)
{
    // g * 10^scale is exact in long double (24-bit mantissa times at most 10^9 < 2^30),
    // and so is the integer numerator.
    long double scaled = static_cast<long double>(g);
    for (int i = 0; i < c.scale; ++i)
        scaled *= 10.0L;
    const long double n = static_cast<long double>(c.numerator);
    return scaled < n ? -1 : (scaled > n ? 1 : 0);
}

}  // namespace basics
