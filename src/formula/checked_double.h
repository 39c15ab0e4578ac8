#pragma once
// The fast path of grid evaluation: a formula evaluated in double precision together
// with a rigorous bound on its distance from the extended-precision result. A point
// whose bounded interval rounds to one float takes that float, which is then exactly
// what the extended evaluation gives; any other point is left to the extended one.
//
// Every node carries a value v and a bound e such that both the double value and the
// extended value of that node lie within e of one common reference value (the exact
// result of the node's operation on its operands' reference values). The two
// evaluations therefore differ by at most 2e at the root. With round to nearest:
//  - a rounding of either evaluation moves a result by at most 2^-52 |v| (double: half
//    an ulp, 2^-53 |v|; extended: 2^-64 of a value within 2e of v, the e part being
//    covered by the enlargement below);
//  - x and y are exact in both; a constant c becomes double(c) with bound 2^-52 |v|
//    unless exact; a constant outside [2^-1000, 2^1000] keeps the formula extended;
//  - sum and difference: ea + eb; product: (|a| + ea) eb + (|b| + eb) ea + ea eb (the
//    extended operands may lie e further from the reference than the double ones);
//  - quotient: see divide() in checked_passes.h;
//  - sine and cosine: both kernels within 2^-48 absolute of the true function for
//    |x| < 2^18 (double kernel: argument reduction <= 3u, polynomial rounding <= 4u,
//    truncation < 2^-62; extended kernel below 2^-58); the functions are 1-Lipschitz;
//  - exponential: both kernels within 2^-48 relative for |x| < 700 (double kernel:
//    reduction <= u, polynomial <= 4u, truncation < 2^-61, exact scaling; extended
//    kernel below 2^-58); e^x moves by at most e^max(x, x') |x - x'|;
//  - every bound is computed with round-to-nearest and then enlarged by (1 + 2^-40),
//    which covers the roundings of its own few operations (no fused multiply-adds, see
//    CMakeLists); a tiny absolute 2^-1000 per operation covers double underflow;
//  - at the root, both ends of v -+ 2e (widened to cover their own rounding) must round
//    to the same float: rounding is monotonic, so the extended value between them rounds
//    to it too. Results below 2^-100 (zeros, whose sign matters) fall back.
// Points whose values or bounds leave these ranges (or become infinite or NaN; no
// operation turns a non-finite bound finite) fall back. u = 2^-53.
// The kernels' bounds and the invariant are checked in tests/formula/checked_double_test.

#include "formula/formula.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

namespace formula::checked {

inline constexpr int block = 256;  // points per pass

// The double kernels, exposed for tests of their error bounds.
namespace kernel {

inline constexpr double pio2_1 = 0x1.921fb544p+0;      // 33 bits: k * pio2_1 exact, k < 2^20
inline constexpr double pio2_2 = 0x1.0b4611a6p-34;     // 33 bits
inline constexpr double pio2_3 = 0x1.3198a2e037073p-69;
inline constexpr double two_over_pi = 0x1.45f306dc9c883p-1;
inline constexpr double ln2_1 = 0x1.62e42ffp-1;         // 29 bits: k * ln2_1 exact, k < 2^24
inline constexpr double ln2_2 = -0x1.718432a1b0e26p-35;
inline constexpr double inv_ln2 = 0x1.71547652b82fep+0;
// Adding 1.5 * 2^52 rounds to an integer and leaves it in the low significand bits.
inline constexpr double round_magic = 0x1.8p52;
inline constexpr double trig_limit = 0x1p18;
inline constexpr double exp_limit = 700;

// Always inlined: the passes are compiled for several instruction sets.
[[gnu::always_inline]] inline std::int64_t integer_bits(double shifted)
{
    return std::bit_cast<std::int64_t>(shifted) - std::bit_cast<std::int64_t>(round_magic);
}

// sin (odd = 0) or cos (odd = 1) of x, |x| < 2^18: x = k pi/2 + r, |r| < 0.786.
[[gnu::always_inline]] inline double sin_cos(double x, unsigned odd)
{
    const double shifted = x * two_over_pi + round_magic;
    const double k = shifted - round_magic;
    const std::uint64_t q = std::uint64_t(integer_bits(shifted)) + odd;
    const double r = ((x - k * pio2_1) - k * pio2_2) - k * pio2_3;
    const double z = r * r;
    // Taylor series; the first omitted terms are below 2^-62.
    double s = 1.0 / 355687428096000.0;  // 1/17!
    s = s * z - 1.0 / 1307674368000.0;
    s = s * z + 1.0 / 6227020800.0;
    s = s * z - 1.0 / 39916800.0;
    s = s * z + 1.0 / 362880.0;
    s = s * z - 1.0 / 5040.0;
    s = s * z + 1.0 / 120.0;
    s = s * z - 1.0 / 6.0;
    s = r + r * z * s;
    double c = 1.0 / 6402373705728000.0;  // 1/18!
    c = c * z - 1.0 / 20922789888000.0;
    c = c * z + 1.0 / 87178291200.0;
    c = c * z - 1.0 / 479001600.0;
    c = c * z + 1.0 / 3628800.0;
    c = c * z - 1.0 / 40320.0;
    c = c * z + 1.0 / 720.0;
    c = c * z - 1.0 / 24.0;
    c = c * z + 0.5;
    c = 1.0 - z * c;
    // Picks by bit masks, which vectorise on any x86-64.
    const std::uint64_t odd_mask = 0 - (q & 1);
    const std::uint64_t v = (std::bit_cast<std::uint64_t>(c) & odd_mask) |
                            (std::bit_cast<std::uint64_t>(s) & ~odd_mask);
    return std::bit_cast<double>(v ^ ((q & 2) << 62));
}

// e^x for |x| < 700: x = k ln2 + r, |r| < 0.347, e^x = 2^k e^r.
[[gnu::always_inline]] inline double exp(double x)
{
    const double shifted = x * inv_ln2 + round_magic;
    const double k = shifted - round_magic;
    const std::int64_t n = integer_bits(shifted);
    const double r = (x - k * ln2_1) - k * ln2_2;
    // Taylor series; the first omitted term is below 2^-61 relative.
    double p = 1.0 / 87178291200.0;  // 1/14!
    p = p * r + 1.0 / 6227020800.0;
    p = p * r + 1.0 / 479001600.0;
    p = p * r + 1.0 / 39916800.0;
    p = p * r + 1.0 / 3628800.0;
    p = p * r + 1.0 / 362880.0;
    p = p * r + 1.0 / 40320.0;
    p = p * r + 1.0 / 5040.0;
    p = p * r + 1.0 / 720.0;
    p = p * r + 1.0 / 120.0;
    p = p * r + 1.0 / 24.0;
    p = p * r + 1.0 / 6.0;
    p = p * r + 0.5;
    p = p * r + 1.0;
    p = p * r + 1.0;
    return p * std::bit_cast<double>(std::uint64_t(n + 1023) << 52);
}

}  // namespace kernel

// The compiled form: the tree in postfix order on a stack of blocks.
enum class code : std::uint8_t { push, negate, abs, sqr, sin, cos, exp, add, subtract, multiply, divide };
enum class source : std::uint8_t { stack, x, y, constant };

struct instruction {
    code op = code::push;
    source from = source::stack;  // a push's value, a binary operation's right operand
    bool reversed = false;        // the operand on the left
    int shift = 0;                // slots the step adds to the stack
    double value = 0, bound = 0;  // a constant operand and its bound
};

struct program {
    std::vector<instruction> steps;
    int stack_size = 0;
};

// Null when the formula uses an operation without a proven bound (or a constant
// outside the double range): then every point takes the extended path.
std::shared_ptr<const program> compile(const formula_node& root);

// Scratch memory of one evaluation; reused across blocks.
struct workspace {
    std::vector<double> memory;
};

// Evaluates points [0, n), n <= block. result[i] is set, and proven[i] is 1, where the
// point's float is proven; returns how many are not.
int run(const program& p, workspace& w, const float* x, const float* y, float* result,
        unsigned char* proven, int n);

// After run: the root's double values, followed by their bounds (for tests).
inline const double* root_values(const workspace& w) { return w.memory.data() + 3 * block; }

}  // namespace formula::checked
