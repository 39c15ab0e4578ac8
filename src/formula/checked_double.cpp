#include "formula/checked_double.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace formula::checked {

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

// Selections are plain conditional expressions: compiled without trapping math (see
// CMakeLists), they become branch-free and the loops vectorise.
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
// Null" threshold): |b| > 4 eb + 2^-1000, so both evaluations' divisors exceed
// m = |b| - 2 eb > 0 in magnitude.
inline value divide(value a, value b)
{
    const double d = std::fabs(b.v);
    const bool safe = d > 4 * b.e + tiny;
    const double m = d - 2 * b.e;
    const double v = a.v / b.v;
    // By a reciprocal: hoisted out of the loop for a constant divisor.
    const double spread = ((d + b.e) * a.e + (std::fabs(a.v) + a.e) * b.e) * (1 / (m * m));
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

enum class code : std::uint8_t { push, negate, abs, sqr, sin, cos, exp, add, subtract, multiply, divide };
enum class source : std::uint8_t { stack, x, y, constant };

}  // namespace

struct instruction;
using pass = void (*)(const instruction&, double* top, const double* const* points);

struct instruction {
    pass run;
    source from;
    int shift = 0;                // slots the step adds to the stack
    double value = 0, bound = 0;  // the constant operand
};

struct program {
    std::vector<instruction> steps;
    int stack_size = 0;
};

namespace {

// A stack slot holds the values of a block, then their bounds.
constexpr int slot_size = 2 * block;

template <value (*Op)(value)>
void unary_pass(const instruction&, double* top, const double* const*)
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
void binary_pass(const instruction& in, double* top, const double* const* points)
{
    double* const a_slot = From == source::stack ? top - 2 * slot_size : top - slot_size;
    double* __restrict av = a_slot;
    double* __restrict ae = a_slot + block;
    const double* __restrict bv = From == source::stack ? top - slot_size
                                  : From == source::x   ? points[0]
                                                        : points[1];
    const double* __restrict be = From == source::stack ? top - slot_size + block : points[2];
    for (int i = 0; i < block; ++i) {
        const value a{av[i], ae[i]};
        const value b = From == source::constant ? value{in.value, in.bound} : value{bv[i], be[i]};
        const value r = Reversed ? Op(b, a) : Op(a, b);
        av[i] = r.v;
        ae[i] = r.e;
    }
}

void push_pass(const instruction& in, double* top, const double* const* points)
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
pass binary_of(source from, bool reversed)
{
    switch (from) {
    case source::stack: return &binary_pass<Op, source::stack, false>;
    case source::x: return reversed ? &binary_pass<Op, source::x, true> : &binary_pass<Op, source::x, false>;
    case source::y: return reversed ? &binary_pass<Op, source::y, true> : &binary_pass<Op, source::y, false>;
    default:
        return reversed ? &binary_pass<Op, source::constant, true>
                        : &binary_pass<Op, source::constant, false>;
    }
}

class compiler {
public:
    bool failed = false;
    program result;

    void compile(const formula_node& n, int height)
    {
        if (failed)
            return;
        instruction leaf_step{};
        if (leaf(n, leaf_step)) {
            leaf_step.run = &push_pass;
            leaf_step.shift = 1;
            append(leaf_step, height + 1);
            return;
        }
        switch (n.kind) {
        case node_kind::negation:
            compile(*n.left, height);
            append({&unary_pass<negate>, source::stack}, height + 1);
            return;
        case node_kind::function_call: {
            compile(*n.right, height);
            pass run = nullptr;
            switch (n.function) {
            case function_id::none: return;
            case function_id::abs: run = &unary_pass<absolute>; break;
            case function_id::sqr: run = &unary_pass<square>; break;
            case function_id::sin: run = &unary_pass<sine_or_cosine<0>>; break;
            case function_id::cos: run = &unary_pass<sine_or_cosine<1>>; break;
            case function_id::exp: run = &unary_pass<exponential>; break;
            default: failed = true; return;  // no proven bound: the extended path
            }
            append({run, source::stack}, height + 1);
            return;
        }
        case node_kind::binary_operator: {
            instruction l{}, r{};
            const bool left_leaf = leaf(*n.left, l);
            const bool right_leaf = leaf(*n.right, r);
            if (right_leaf) {
                compile(*n.left, height);
                binary(n.op, r, false, height + 1);
            } else if (left_leaf) {
                compile(*n.right, height);
                binary(n.op, l, true, height + 1);
            } else {
                compile(*n.left, height);
                compile(*n.right, height + 1);
                binary(n.op, {nullptr, source::stack, -1}, false, height + 2);
            }
            return;
        }
        default: failed = true; return;
        }
    }

private:
    void append(instruction in, int height)
    {
        result.steps.push_back(in);
        result.stack_size = std::max(result.stack_size, height);
    }

    void binary(char op, instruction in, bool reversed, int height)
    {
        switch (op) {
        case '+': in.run = binary_of<add>(in.from, reversed); break;
        case '-': in.run = binary_of<subtract>(in.from, reversed); break;
        case '*': in.run = binary_of<multiply>(in.from, reversed); break;
        case '/': in.run = binary_of<divide>(in.from, reversed); break;
        default: failed = true; return;  // "^": no proven bound for the extended power
        }
        append(in, height);
    }

    // Numbers and variables; Z, REA, IMA and the globals are 0 on a grid.
    bool leaf(const formula_node& n, instruction& in)
    {
        switch (n.kind) {
        case node_kind::variable_x: in.from = source::x; return true;
        case node_kind::variable_y: in.from = source::y; return true;
        case node_kind::negation:
        case node_kind::binary_operator:
        case node_kind::function_call: return false;
        case node_kind::number: {
            in.from = source::constant;
            const long double c = n.constant;
            in.value = double(c);
            // |c - double(c)| <= 2^-53 |c| < 2^-52 |double(c)|, outside the double
            // range only; such a constant keeps the formula on the extended path.
            if (!(std::fabs(in.value) <= 0x1p1000) || (c != 0 && std::fabs(in.value) < tiny))
                failed = true;
            in.bound = (long double)in.value == c ? 0 : rounding * std::fabs(in.value);
            return true;
        }
        default: in.from = source::constant; return true;
        }
    }
};

}  // namespace

std::shared_ptr<const program> compile(const formula_node& root)
{
    compiler c;
    c.compile(root, 0);
    if (c.failed)
        return nullptr;
    return std::make_shared<const program>(std::move(c.result));
}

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
        in.run(in, top, points);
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

}  // namespace formula::checked
