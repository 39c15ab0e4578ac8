/*
 * Compiles a formula tree into a postfix program for the checked double evaluation, and runs it
 * with the instruction set chosen at run time. The compiler walks the tree once and tracks how
 * many stack slots are live. A number or variable beside a binary operator becomes that step's
 * operand instead of a push, which keeps the stack shallow. Any node without a proven bound, a
 * constant out of range, or a stack deeper than 64 makes compile return null.
 */
#include "formula/checked_double.h"

#include <algorithm>
#include <cmath>

// The passes for processors with AVX2 (twice the vector width) and for any x86-64.
namespace formula::checked::avx2 {
// Declared here so that run can hand the evaluation to the wider pass.
int run(const program& p, workspace& w, const float* x, const float* y, float* result,
        unsigned char* proven, int n);
}
// Names the namespace the included passes are built into; baseline::run below comes from this
// inclusion.
#define CHECKED_ISA baseline
#include "formula/checked_passes.h"

namespace formula::checked {

namespace {

// The relative bound of an inexact constant, and the smallest magnitude a nonzero constant may
// have.
constexpr double rounding = 0x1p-52;
constexpr double tiny = 0x1p-1000;
constexpr int max_stack = 64;

class compiler {
public:
    bool failed = false;
    program result;

    // height counts the slots occupied before n is evaluated; each node leaves exactly one more,
    // and append records every peak in stack_size. After a failure, the rest of the tree is
    // skipped.
    void compile(const formula_node& n, int height)
    {
        if (failed)
            return;
        instruction leaf_step{};
        if (leaf(n, leaf_step)) {
            leaf_step.op = code::push;
            leaf_step.shift = 1;
            append(leaf_step, height + 1);
            return;
        }
        switch (n.kind) {
        case node_kind::negation:
            compile(*n.left, height);
            append({code::negate}, height + 1);
            return;
        case node_kind::function_call: {
            compile(*n.right, height);
            code op{};
            switch (n.function) {
            // With no function, the argument's value stands as the result and no step is added.
            case function_id::none: return;
            case function_id::abs: op = code::abs; break;
            case function_id::sqr: op = code::sqr; break;
            case function_id::sin: op = code::sin; break;
            case function_id::cos: op = code::cos; break;
            case function_id::exp: op = code::exp; break;
            default: failed = true; return;  // no proven bound: the extended path
            }
            append({op}, height + 1);
            return;
        }
        case node_kind::binary_operator: {
            instruction l{}, r{};
            const bool left_leaf = leaf(*n.left, l);
            const bool right_leaf = leaf(*n.right, r);
            // A leaf operand is folded into the step itself (on the left when reversed), so only
            // the other side needs a slot. For x * (y + 1) the steps are push y, add constant 1,
            // multiply by x reversed, and stack_size is 1.
            if (right_leaf) {
                compile(*n.left, height);
                binary(n.op, r, false, height + 1);
            } else if (left_leaf) {
                compile(*n.right, height);
                binary(n.op, l, true, height + 1);
            } else {
                compile(*n.left, height);
                compile(*n.right, height + 1);
                // The operand comes from the top slot, which the step removes (shift -1); the peak
                // here is height + 2.
                binary(n.op, {code::push, source::stack, false, -1}, false, height + 2);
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
        in.reversed = reversed;
        switch (op) {
        case '+': in.op = code::add; break;
        case '-': in.op = code::subtract; break;
        case '*': in.op = code::multiply; break;
        case '/': in.op = code::divide; break;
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
            // An exact conversion carries no bound: 0.5 gets 0, while 0.1 gets 2^-52 times its
            // double value.
            in.bound = (long double)in.value == c ? 0 : rounding * std::fabs(in.value);
            return true;
        }
        // The value and the bound keep their zero defaults.
        default: in.from = source::constant; return true;
        }
    }
};

}  // namespace

std::shared_ptr<const program> compile(const formula_node& root)
{
    compiler c;
    c.compile(root, 0);
    // Very deep formulas would need a large stack of blocks; they keep the extended path.
    if (c.failed || c.result.stack_size > max_stack)
        return nullptr;
    return std::make_shared<const program>(std::move(c.result));
}

int run(const program& p, workspace& w, const float* x, const float* y, float* result,
        unsigned char* proven, int n)
{
#if defined(__x86_64__) && defined(TRACTO_CHECKED_AVX2)
    // Asked once per process; without the build flag, or on other targets, only the baseline pass
    // runs.
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide)
        return avx2::run(p, w, x, y, result, proven, n);
#endif
    return baseline::run(p, w, x, y, result, proven, n);
}

}  // namespace formula::checked
