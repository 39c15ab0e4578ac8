// The passes of the fast path over one block, compiled once for every instruction set
// the processor may have (see checked_double.cpp): included with CHECKED_ISA naming
// the namespace. Every selection is a plain conditional expression; compiled without
// trapping math (see CMakeLists) they become branch-free and the loops vectorise.

#include "formula/checked_double.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace formula::checked::CHECKED_ISA {

namespace {

constexpr double rounding = 0x1p-52;       // one rounding of either evaluation, relative
constexpr double tiny = 0x1p-1000;         // covers double underflow, per operation
constexpr double enlarge = 1 + 0x1p-40;    // covers the roundings of a bound's computation
constexpr double trig_error = 0x1p-48;     // sine and cosine kernels, absolute
constexpr double exp_error = 0x1p-48;      // exponential kernels, relative
constexpr double unbounded = std::numeric_limits<double>::infinity();

struct value {
    double v, e;
};

inline double pick(bool c, double a, double b) { return c ? a : b; }

// Each operation: the double result and a bound as described in the header. For a
// product, the extended operands may lie e further from the reference than the double
// ones, hence (|a| + ea) eb + (|b| + eb) ea + ea eb.
inline value add(value a, value b)
{
    const double v = a.v + b.v;
    return {v, (a.e + b.e + rounding * std::fabs(v) + tiny) * enlarge};
}

inline value subtract(value a, value b)
{
    const double v = a.v - b.v;
    return {v, (a.e + b.e + rounding * std::fabs(v) + tiny) * enlarge};
}

inline value multiply(value a, value b)
{
    const double v = a.v * b.v;
    const double spread =
        (std::fabs(a.v) + a.e) * b.e + (std::fabs(b.v) + b.e) * a.e + a.e * b.e;
    return {v, (spread + rounding * std::fabs(v) + tiny) * enlarge};
}

// The divisor must stay away from zero (and so from the extended path's "Division durch
// Null" threshold): |b| > 4 eb, so both evaluations' divisors exceed m = |b| - 2 eb in
// magnitude, and |a'/b' - a/b| <= ea/m + (|a| + ea)/m * eb/m. With m in [2^-500, 2^500]
// the reciprocal r = 1/m is a normal number (for a constant divisor the loop computes
// it once); a product that underflows loses at most 2^-1074, which the tiny term covers
// or which stays far below the rounding term (eb r < 1/2, (|a| + ea) r is about |v|).
inline value divide(value a, value b)
{
    const double d = std::fabs(b.v);
    const double m = d - 2 * b.e;
    const bool safe = (d > 4 * b.e) & (m >= 0x1p-500) & (m <= 0x1p500);
    const double v = a.v / b.v;
    const double r = 1 / m;
    const double spread = a.e * r + ((std::fabs(a.v) + a.e) * r) * (b.e * r);
    const double e = (spread + rounding * std::fabs(v) + tiny) * enlarge;
    return {v, pick(safe, e, unbounded)};
}

inline value negate(value a) { return {-a.v, a.e}; }
inline value absolute(value a) { return {std::fabs(a.v), a.e}; }
inline value square(value a) { return multiply(a, a); }

// Within the exact reduction range of both kernels (2^19 for the extended one).
template <unsigned Odd>
inline value sine_or_cosine(value a)
{
    const bool safe = std::fabs(a.v) + 2 * a.e < kernel::trig_limit;
    const double v = kernel::sin_cos(pick(safe, a.v, 0), Odd);
    return {v, pick(safe, (a.e + trig_error + tiny) * enlarge, unbounded)};
}

// |e^a' - e^a| <= e^max(a, a') |a' - a|; with ea < 2^-20 the factors e^ea stay below
// 1 + 2^-18, so v (ea + K) (1 + 2^-17) bounds both evaluations. Far from the extended
// path's 3000 limit and from double overflow and underflow.
inline value exponential(value a)
{
    const bool safe = (std::fabs(a.v) + 2 * a.e < kernel::exp_limit) & (a.e < 0x1p-20);
    const double v = kernel::exp(pick(safe, a.v, 0));
    return {v, pick(safe, (v * (a.e + exp_error) * (1 + 0x1p-17) + tiny) * enlarge, unbounded)};
}

// A stack slot holds the values of a block, then their bounds.
constexpr int slot_size = 2 * block;

template <value (*Op)(value)>
void unary_pass(double* top)
{
    double* __restrict v = top - slot_size;
    double* __restrict e = v + block;
    for (int i = 0; i < block; ++i) {
        const value r = Op({v[i], e[i]});
        v[i] = r.v;
        e[i] = r.e;
    }
}

// a op b, or b op a (Reversed); b is the top slot, a point array or a constant.
template <value (*Op)(value, value), source From, bool Reversed>
void binary_pass(double* top, const instruction& in, const double* const* points)
{
    double* const a_slot = From == source::stack ? top - 2 * slot_size : top - slot_size;
    double* __restrict av = a_slot;
    double* __restrict ae = a_slot + block;
    const double* __restrict bv = From == source::stack ? top - slot_size
                                  : From == source::x   ? points[0]
                                                        : points[1];
    const double* __restrict be = From == source::stack ? top - slot_size + block : points[2];
    const double cv = in.value, ce = in.bound;
    for (int i = 0; i < block; ++i) {
        const value a{av[i], ae[i]};
        const value b = From == source::constant ? value{cv, ce} : value{bv[i], be[i]};
        const value r = Reversed ? Op(b, a) : Op(a, b);
        av[i] = r.v;
        ae[i] = r.e;
    }
}

void push_pass(double* top, const instruction& in, const double* const* points)
{
    double* __restrict v = top;
    double* __restrict e = top + block;
    if (in.from == source::constant) {
        for (int i = 0; i < block; ++i) {
            v[i] = in.value;
            e[i] = in.bound;
        }
        return;
    }
    std::memcpy(v, points[in.from == source::x ? 0 : 1], sizeof(double) * block);
    std::memset(e, 0, sizeof(double) * block);
}

template <value (*Op)(value, value)>
void binary_step(double* top, const instruction& in, const double* const* points)
{
    switch (in.from) {
    case source::stack: return binary_pass<Op, source::stack, false>(top, in, points);
    case source::x:
        return in.reversed ? binary_pass<Op, source::x, true>(top, in, points)
                           : binary_pass<Op, source::x, false>(top, in, points);
    case source::y:
        return in.reversed ? binary_pass<Op, source::y, true>(top, in, points)
                           : binary_pass<Op, source::y, false>(top, in, points);
    case source::constant:
        return in.reversed ? binary_pass<Op, source::constant, true>(top, in, points)
                           : binary_pass<Op, source::constant, false>(top, in, points);
    }
}

void step(double* top, const instruction& in, const double* const* points)
{
    switch (in.op) {
    case code::push: return push_pass(top, in, points);
    case code::negate: return unary_pass<negate>(top);
    case code::abs: return unary_pass<absolute>(top);
    case code::sqr: return unary_pass<square>(top);
    case code::sin: return unary_pass<sine_or_cosine<0>>(top);
    case code::cos: return unary_pass<sine_or_cosine<1>>(top);
    case code::exp: return unary_pass<exponential>(top);
    case code::add: return binary_step<add>(top, in, points);
    case code::subtract: return binary_step<subtract>(top, in, points);
    case code::multiply: return binary_step<multiply>(top, in, points);
    case code::divide: return binary_step<divide>(top, in, points);
    }
}

}  // namespace

int run(const program& p, workspace& w, const float* x, const float* y, float* result,
        unsigned char* proven, int n)
{
    // Points (x, y, zero bounds), then the stack.
    const std::size_t needed = std::size_t(3 + p.stack_size * 2) * block;
    if (w.memory.size() < needed)
        w.memory.assign(needed, 0.0);
    double* const xs = w.memory.data();
    double* const ys = xs + block;
    double* const zeros = ys + block;
    double* const stack = zeros + block;
    for (int i = 0; i < n; ++i) {
        xs[i] = x[i];
        ys[i] = y[i];
    }
    for (int i = n; i < block; ++i)
        xs[i] = ys[i] = 0;
    const double* const points[3] = {xs, ys, zeros};
    double* top = stack;
    for (const instruction& in : p.steps) {
        step(top, in, points);
        top += in.shift * slot_size;
    }
    // The extended value lies within 2e of v; W also covers the roundings of v -+ W.
    // When both ends round to the same float, every value between does (rounding is
    // monotonic), the extended one included.
    const double* const v = stack;
    const double* const e = stack + block;
    int failed = 0;
    for (int i = 0; i < n; ++i) {
        const double magnitude = std::fabs(v[i]);
        const double width = (2 * e[i] + 0x1p-51 * magnitude) * enlarge;
        const float low = float(v[i] - width), high = float(v[i] + width);
        const bool ok = magnitude >= 0x1p-100 && magnitude <= 0x1p1000 && width <= 0x1p1000 &&
                        std::bit_cast<std::uint32_t>(low) == std::bit_cast<std::uint32_t>(high);
        result[i] = low;
        proven[i] = ok;
        failed += !ok;
    }
    return failed;
}

}  // namespace formula::checked::CHECKED_ISA
