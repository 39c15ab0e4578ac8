#pragma once
// Sine, cosine and exponential in extended precision (long double).
//
// The C library's 80-bit sinl is several times slower than its double sine, which
// would dominate formula evaluation over large grids. These kernels reduce the
// argument with a three-part pi/2 and evaluate short polynomials; they stay within
// a few units in the last place of the library functions and fall back to them
// outside the ranges where the reduction is exact. Inline, so that loops over many
// points can overlap their dependency chains.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace formula {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the kernels assume the x87 80-bit extended format");

namespace extended_detail {

// Constants that double precision carries well enough are doubles: the processor
// loads them far more cheaply than 80-bit ones.

// pi/2 in three parts (141 bits); the first two carry at most 44 significant bits,
// so k * part is exact for k < 2^20.
inline constexpr double pio2_1 = 0x1.921fb54442cp+0;
inline constexpr double pio2_2 = 0x1.18469898cc4p-44;
inline constexpr double pio2_3 = 0x1.1701b839a252p-88;
inline constexpr double two_over_pi = 0x1.45f306dc9c883p-1;  // only picks the quadrant
// Above this the quadrant count no longer fits the exact reduction.
inline constexpr double reduction_limit = 0x1p19;

// ln2/32 in two parts; the first has 44 bits, so k * part is exact for |k| < 2^20.
inline constexpr double ln2_32_1 = 0x1.62e42fefa38p-6;
inline constexpr double ln2_32_2 = 0x1.ef35793c7673p-50;
inline constexpr double inv_ln2_32 = 0x1.71547652b82fep+5;  // only picks k
// 2^(j/32), correctly rounded.
inline constexpr long double exp2_table[32] = {
    0x1.0000000000000000p+0L,
    0x1.059b0d31585743aep+0L,
    0x1.0b5586cf9890f62ap+0L,
    0x1.11301d0125b50a4ep+0L,
    0x1.172b83c7d517adcep+0L,
    0x1.1d4873168b9aa780p+0L,
    0x1.2387a6e75623866cp+0L,
    0x1.29e9df51fdee12c2p+0L,
    0x1.306fe0a31b7152dep+0L,
    0x1.371a7373aa9caa72p+0L,
    0x1.3dea64c12342235cp+0L,
    0x1.44e086061892d032p+0L,
    0x1.4bfdad5362a271d4p+0L,
    0x1.5342b569d4f81df0p+0L,
    0x1.5ab07dd48542958cp+0L,
    0x1.6247eb03a5584b20p+0L,
    0x1.6a09e667f3bcc908p+0L,
    0x1.71f75e8ec5f73dd2p+0L,
    0x1.7a11473eb0186d7ep+0L,
    0x1.82589994cce128acp+0L,
    0x1.8ace5422aa0db5bap+0L,
    0x1.93737b0cdc5e4f46p+0L,
    0x1.9c49182a3f0901c8p+0L,
    0x1.a5503b23e255c8b4p+0L,
    0x1.ae89f995ad3ad5e8p+0L,
    0x1.b7f76f2fb5e46eaap+0L,
    0x1.c199bdd85529c222p+0L,
    0x1.cb720dcef9069150p+0L,
    0x1.d5818dcfba48725ep+0L,
    0x1.dfc97337b9b5eb96p+0L,
    0x1.ea4afa2a490d9858p+0L,
    0x1.f50765b6e4540674p+0L,
};
// Keeps 2^k a normal number.
inline constexpr double exp_limit = 10000.0;

// Adding 1.5 * 2^63 rounds to the nearest integer (ties to even) and leaves that
// integer in the low bits of the 64-bit significand; reading it from there avoids
// the slow x87 float-to-integer conversion. Valid for |t| < 2^62.
inline constexpr double round_magic = 0x1.8p63;

inline long double nearest_integer(long double t, std::int64_t& k)
{
    const long double shifted = t + round_magic;
    std::uint64_t significand = 0;
    std::memcpy(&significand, &shifted, sizeof significand);
    k = std::int64_t(significand - (std::uint64_t(3) << 62));
    return shifted - round_magic;
}

// 2^e for a normal exponent, built from its bits.
inline long double power_of_two(std::int64_t e)
{
    const std::uint64_t significand = std::uint64_t(1) << 63;
    const std::uint16_t exponent = std::uint16_t(e + 16383);
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &significand, sizeof significand);
    std::memcpy(bytes + sizeof significand, &exponent, sizeof exponent);
    long double r = 0;
    std::memcpy(&r, bytes, sizeof r);
    return r;
}

// Taylor series on |r| <= pi/4; the first omitted term is below 2^-70 relative.
// Coefficients whose terms stay below 2^-13 need only double precision.
inline long double sin_kernel(long double r)
{
    const long double z = r * r;
    long double p = 1.0 / 121645100408832000.0;  // 1/19!
    p = p * z - 1.0 / 355687428096000.0;          // 1/17!
    p = p * z + 1.0 / 1307674368000.0;            // 1/15!
    p = p * z - 1.0 / 6227020800.0;               // 1/13!
    p = p * z + 1.0 / 39916800.0;                 // 1/11!
    p = p * z - 1.0 / 362880.0;                   // 1/9!
    p = p * z + 1.0 / 5040.0;                     // 1/7!
    p = p * z - 1.0L / 120.0L;                    // 1/5!
    p = p * z + 1.0L / 6.0L;                      // 1/3!
    return r - r * z * p;
}

inline long double cos_kernel(long double r)
{
    const long double z = r * r;
    long double p = 1.0 / 6402373705728000.0;  // 1/18!
    p = p * z - 1.0 / 20922789888000.0;        // 1/16!
    p = p * z + 1.0 / 87178291200.0;           // 1/14!
    p = p * z - 1.0 / 479001600.0;             // 1/12!
    p = p * z + 1.0 / 3628800.0;               // 1/10!
    p = p * z - 1.0 / 40320.0;                 // 1/8!
    p = p * z + 1.0L / 720.0L;                 // 1/6!
    p = p * z - 1.0L / 24.0L;                  // 1/4!
    p = p * z + 0.5;
    return 1.0L - z * p;
}

// x = k * pi/2 + r with |r| <= pi/4 (a little more at the rounding edge).
inline long double reduce(long double x, unsigned& quadrant)
{
    std::int64_t n = 0;
    const long double k = nearest_integer(x * two_over_pi, n);
    quadrant = unsigned(n) & 3u;
    return ((x - k * pio2_1) - k * pio2_2) - k * pio2_3;
}

}  // namespace extended_detail

inline long double sin_ext(long double x)
{
    using namespace extended_detail;
    if (!(std::fabs(x) <= reduction_limit))
        return std::sin(x);
    if (std::fabs(x) < 0x1p-32L)
        return x;  // exact to the last place, and keeps the sign of -0
    unsigned q = 0;
    const long double r = reduce(x, q);
    switch (q) {
    case 0: return sin_kernel(r);
    case 1: return cos_kernel(r);
    case 2: return -sin_kernel(r);
    default: return -cos_kernel(r);
    }
}

inline long double cos_ext(long double x)
{
    using namespace extended_detail;
    if (!(std::fabs(x) <= reduction_limit))
        return std::cos(x);
    unsigned q = 0;
    const long double r = reduce(x, q);
    switch (q) {
    case 0: return cos_kernel(r);
    case 1: return -sin_kernel(r);
    case 2: return -cos_kernel(r);
    default: return sin_kernel(r);
    }
}

inline long double exp_ext(long double x)
{
    using namespace extended_detail;
    if (!(std::fabs(x) <= exp_limit))
        return std::exp(x);
    // x = (32m + j) ln2/32 + r with |r| <= ln2/64 + tiny; e^x = 2^m 2^(j/32) e^r.
    std::int64_t n = 0;
    const long double k = nearest_integer(x * inv_ln2_32, n);
    const long double r = (x - k * ln2_32_1) - k * ln2_32_2;
    // Taylor series; the first omitted term (r^8/8!) is below 2^-67 relative, and
    // r^3/6 is small enough for double coefficients.
    long double p = 1.0 / 5040.0;  // 1/7!
    p = p * r + 1.0 / 720.0;       // 1/6!
    p = p * r + 1.0 / 120.0;       // 1/5!
    p = p * r + 1.0 / 24.0;        // 1/4!
    p = p * r + 1.0 / 6.0;         // 1/3!
    p = p * r + 0.5;
    const long double t = exp2_table[n & 31];
    const long double v = t + t * (r + r * r * p);
    const std::int64_t m = n >> 5;
    // Scaling by a power of two is exact, so a double 2^m gives the same bits; it loads
    // from one 8-byte store, where the 80-bit one is built from two and stalls the load.
    if (m >= -1022 && m <= 1023) {
        const std::uint64_t bits = std::uint64_t(m + 1023) << 52;
        double scale = 0;
        std::memcpy(&scale, &bits, sizeof scale);
        return v * scale;
    }
    return v * power_of_two(m);
}

}  // namespace formula
