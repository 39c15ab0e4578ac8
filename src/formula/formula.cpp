#include "formula/formula.h"

#include "basics/file_names.h"
#include "basics/number_text.h"
#include "formula/extended_math.h"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>

namespace formula {

namespace {

constexpr long double pi = 3.141592653589793238462643383279502884L;
constexpr long double huge_value = 1e3000L;      // result of a missing tree
constexpr long double tiny_divisor = 1e-3000L;   // divisors at most this small are errors
constexpr long double exponent_limit = 3000.0L;  // for "^" and EXP

struct function_entry {
    const char* name;
    function_id id;
};

constexpr function_entry function_table[] = {
    {"ABS", function_id::abs},     {"ATAN", function_id::atan},   {"ASIN", function_id::asin},
    {"ACOS", function_id::acos},   {"COS", function_id::cos},     {"SIN", function_id::sin},
    {"TAN", function_id::tan},     {"COT", function_id::cot},     {"EXP", function_id::exp},
    {"LN", function_id::ln},       {"LOG", function_id::log},     {"SQR", function_id::sqr},
    {"SQRT", function_id::sqrt},   {"INT", function_id::int_part}, {"FRAC", function_id::frac},
    {"SI", function_id::si},       {"SINH", function_id::sinh},   {"COSH", function_id::cosh},
    {"TANH", function_id::tanh},   {"RECT", function_id::rect},   {"RECTS", function_id::rects},
    {"STEP", function_id::step},   {"RND", function_id::rnd},     {"GAUSS", function_id::gauss},
    {"OF", function_id::of},       {"IQ", function_id::iq},       {"FP", function_id::fp},
};

struct variable_entry {
    const char* name;
    node_kind kind;
};

constexpr variable_entry variable_table[] = {
    {"X", node_kind::variable_x},
    {"Y", node_kind::variable_y},
    {"Z", node_kind::variable_z},
    {"REA", node_kind::variable_rea},
    {"IMA", node_kind::variable_ima},
    {"C1", node_kind(int(node_kind::global_c1) + 0)},
    {"C2", node_kind(int(node_kind::global_c1) + 1)},
    {"C3", node_kind(int(node_kind::global_c1) + 2)},
    {"C4", node_kind(int(node_kind::global_c1) + 3)},
    {"C5", node_kind(int(node_kind::global_c1) + 4)},
    {"C6", node_kind(int(node_kind::global_c1) + 5)},
    {"REFERENCE", node_kind::global_reference},
    {"MEASUREMENT", node_kind::global_measurement},
    {"TIME", node_kind::global_time},
};

bool equals(QStringView text, const char* name)
{
    return text == QLatin1StringView(name);
}

// Splits a text at its loosest top-level operator, recursively. Positions are
// half-open ranges [b, e) of the prepared text.
class parser {
public:
    explicit parser(QString text) : t_(std::move(text)) {}

    std::unique_ptr<formula_node> parse() { return parse(0, int(t_.size()), 0); }

private:
    std::unique_ptr<formula_node> parse(int b, int e, int depth)
    {
        if (b >= e || depth > max_formula_depth)
            return nullptr;
        // One scan from the end finds the rightmost top-level candidate of each
        // class; an operator at the start or directly behind "^" is no candidate.
        int add = -1, mul = -1, pow = -1;
        int level = 0;
        for (int i = e - 1; i >= b; --i) {
            const char16_t c = t_[i].unicode();
            if (c == u')') {
                ++level;
            } else if (c == u'(') {
                --level;
            } else if (level == 0 && i > b && t_[i - 1] != u'^') {
                if (c == u'+' || c == u'-') {
                    add = i;
                    break;  // the loosest class wins, no need to look further
                }
                if ((c == u'*' || c == u'/') && mul < 0)
                    mul = i;
                else if (c == u'^' && pow < 0)
                    pow = i;
            }
        }
        if (add >= 0)
            return binary(add, b, e, depth);
        if (mul >= 0)
            return binary(mul, b, e, depth);
        if (t_[b] == u'+')
            return parse(b + 1, e, depth + 1);
        if (t_[b] == u'-') {
            auto operand = parse(b + 1, e, depth + 1);
            if (!operand)
                return nullptr;
            auto n = std::make_unique<formula_node>();
            n->kind = node_kind::negation;
            n->left = std::move(operand);
            return n;
        }
        if (pow >= 0)
            return binary(pow, b, e, depth);

        const QStringView text = QStringView(t_).mid(b, e - b);
        const qsizetype open = text.indexOf(u'(');
        if (open >= 0 && text.back() == u')') {
            bool known = open == 0;
            function_id id = function_id::none;
            for (const function_entry& f : function_table) {
                if (equals(text.first(open), f.name)) {
                    known = true;
                    id = f.id;
                }
            }
            if (known) {
                auto argument = parse(b + int(open) + 1, e - 1, depth + 1);
                if (!argument)
                    return nullptr;
                auto n = std::make_unique<formula_node>();
                n->kind = node_kind::function_call;
                n->function = id;
                n->right = std::move(argument);
                return n;
            }
        }

        int status = 0;
        const long double v = basics::text_to_real(text.toString(), status);
        if (status == 0 || text == u"PI") {
            auto n = std::make_unique<formula_node>();
            n->kind = node_kind::number;
            n->constant = status == 0 ? v : pi;
            return n;
        }
        for (const variable_entry& var : variable_table) {
            if (equals(text, var.name)) {
                auto n = std::make_unique<formula_node>();
                n->kind = var.kind;
                return n;
            }
        }
        return nullptr;
    }

    std::unique_ptr<formula_node> binary(int at, int b, int e, int depth)
    {
        auto left = parse(b, at, depth + 1);
        if (!left)
            return nullptr;
        auto right = parse(at + 1, e, depth + 1);
        if (!right)
            return nullptr;
        auto n = std::make_unique<formula_node>();
        n->kind = node_kind::binary_operator;
        n->op = char(t_[at].unicode());
        n->left = std::move(left);
        n->right = std::move(right);
        return n;
    }

    QString t_;
};

error_hook& current_hook()
{
    static error_hook hook;
    return hook;
}

// Kept out of line: errors are rare and the hook is normally empty.
[[gnu::noinline, gnu::cold]] long double report(const char16_t* text)
{
    if (const error_hook& hook = current_hook())
        hook(QString::fromUtf16(text));
    return 0;
}

// Every undefined result of "/" and "^" is 0.
long double divide(long double dividend, long double divisor)
{
    if (std::fabs(divisor) <= tiny_divisor)
        return report(u"Fehler ! Division durch Null");
    return dividend / divisor;
}

long double power(long double b, long double e)
{
    if (e > exponent_limit || e < -exponent_limit)
        return report(u"Fehler ! Single Overflow");
    if (e == 0)
        return 1;
    if (b == 0)
        return 0;
    const long double magnitude = std::fabs(b);
    const long double product = e * std::log(magnitude);
    if (product < -exponent_limit || product > exponent_limit)
        return report(u"Fehler ! Single Overflow");
    const long double r = std::pow(magnitude, e);
    if (b > 0)
        return r;
    // A negative base keeps its sign unless half the exponent is an integer.
    const long double half = e / 2;
    return std::trunc(half) == half ? r : -r;
}

long double uniform_noise(long double a)
{
    std::mt19937& g = basics::program_random();
    const long double high = g();
    const long double low = g();
    const long double r = (high * 0x1p32L + low) * 0x1p-64L;  // uniform in [0, 1)
    return a * 2 * (r - 0.5L);
}

long double gaussian_noise(long double a)
{
    std::normal_distribution<double> standard_normal;
    return float(a * standard_normal(basics::program_random()));
}

long double function_value(function_id f, long double a)
{
    switch (f) {
    case function_id::none: return a;
    case function_id::abs: return std::fabs(a);
    case function_id::atan: return std::atan(a);
    case function_id::asin:
        if (std::fabs(a) >= 1)
            return report(u"Fehler ! ASIN(X) X < 1  ! ");
        return std::atan(a / std::sqrt(1 - a * a));
    case function_id::acos:
        if (std::fabs(a) >= 1)
            return report(u"Fehler ! ACOS(X) X < 1  ! ");
        return pi / 2 - std::atan(a / std::sqrt(1 - a * a));
    case function_id::cos: return cos_ext(a);
    case function_id::sin: return sin_ext(a);
    case function_id::tan: {
        const long double c = cos_ext(a);
        if (c == 0)
            return report(u"Fehler ! TANGENS = n*Pi/2");
        return sin_ext(a) / c;
    }
    case function_id::cot: {
        const long double s = sin_ext(a);
        if (s == 0)
            return report(u"Fehler ! COTTANGENS = n*Pi ");
        return cos_ext(a) / s;
    }
    case function_id::exp:
        if (std::fabs(a) >= exponent_limit)
            return report(u"Fehler ! Abs(Exp.) > 3000 !");
        return exp_ext(a);
    case function_id::ln:
        if (a <= 0)
            return report(u"Fehler ! Ln(X) X<=0 !");
        return std::log(a);
    case function_id::log:
        if (a <= 0)
            return report(u"Fehler ! LOG(X) X<=0 ! ");
        return std::log10(a);
    case function_id::sqr: return a * a;
    case function_id::sqrt:
        if (a < 0)
            return report(u"Fehler ! Wurzel imagin\u201Er !");
        return std::sqrt(a);
    case function_id::int_part: return std::trunc(a);
    case function_id::frac: return a - std::trunc(a);
    case function_id::si: return a == 0 ? 1 : sin_ext(a) / a;
    case function_id::sinh: return std::sinh(a);
    case function_id::cosh: return std::cosh(a);
    case function_id::tanh: return std::tanh(a);
    case function_id::rect: return std::fabs(a) <= 0.5L ? 1 : 0;
    case function_id::rects: return std::fabs(a - std::nearbyint(a)) <= 0.25L ? 1 : 0;
    case function_id::step: return a > 0 ? 1 : 0;
    case function_id::rnd: return uniform_noise(a);
    case function_id::gauss: return gaussian_noise(a);
    case function_id::of:
    case function_id::iq:
    case function_id::fp: return 0;  // no host object in this program
    }
    return 0;
}

}  // namespace

const char* formula_node::function_name() const
{
    for (const function_entry& f : function_table)
        if (f.id == function)
            return f.name;
    return "";
}

// The program is the tree in postfix order, run on a value stack. An operand that is
// a number or a variable is not pushed but read by the operation itself ("_with"):
// pushing 80-bit values through memory costs more than the arithmetic.
enum class formula_tree::op : std::uint8_t {
    push,
    // on the two top values
    add, subtract, multiply,
    divide,  // the dividend is on top: the divisor is evaluated first
    power,
    // from here on: on the top value only
    negate,
    add_with, subtract_with, multiply_with, divide_with, power_with,  // top op operand
    subtract_from, divide_into, power_of,  // operand op top
    sin, cos, exp,  // the common functions get their own codes
    function,       // any other function
};

using operand = operand_source;

formula_tree::formula_tree(std::unique_ptr<formula_node> root) : root_(std::move(root))
{
    compile(*root_, 0);
    if (stack_size_ > 32)
        deep_stack_.resize(std::size_t(stack_size_));
}

void formula_tree::append(op code, int height, operand source, long double value,
                          function_id f)
{
    program_.push_back({code, f, source, value});
    stack_size_ = std::max(stack_size_, height);
}

namespace {

// Numbers, variables and the always-zero globals have no side effects and can be read
// by the operation that uses them, in any order.
bool leaf_operand(const formula_node& n, operand& source, long double& value)
{
    value = 0;
    switch (n.kind) {
    case node_kind::number: source = operand::constant; value = n.constant; return true;
    case node_kind::variable_x: source = operand::x; return true;
    case node_kind::variable_y: source = operand::y; return true;
    case node_kind::variable_z: source = operand::z; return true;
    case node_kind::variable_rea: source = operand::rea; return true;
    case node_kind::variable_ima: source = operand::ima; return true;
    case node_kind::negation:
    case node_kind::binary_operator:
    case node_kind::function_call: return false;
    default: source = operand::constant; return true;  // C1 ... TIME are 0 here
    }
}

}  // namespace

// height: values on the stack before this node's code runs.
void formula_tree::compile(const formula_node& n, int height)
{
    operand source{};
    long double value = 0;
    if (leaf_operand(n, source, value)) {
        append(op::push, height + 1, source, value);
        return;
    }
    switch (n.kind) {
    case node_kind::negation:
        if (n.left->kind == node_kind::number) {
            append(op::push, height + 1, operand::constant, -n.left->constant);
            return;
        }
        compile(*n.left, height);
        append(op::negate, height + 1);
        return;
    case node_kind::binary_operator: {
        operand left_source{}, right_source{};
        long double left_value = 0, right_value = 0;
        const bool left_leaf = leaf_operand(*n.left, left_source, left_value);
        const bool right_leaf = leaf_operand(*n.right, right_source, right_value);
        if (right_leaf) {
            compile(*n.left, height);
            const op code = n.op == '+'   ? op::add_with
                            : n.op == '-' ? op::subtract_with
                            : n.op == '*' ? op::multiply_with
                            : n.op == '/' ? op::divide_with
                                          : op::power_with;
            append(code, height + 1, right_source, right_value);
            return;
        }
        if (left_leaf) {
            // Addition and multiplication are exactly commutative.
            compile(*n.right, height);
            const op code = n.op == '+'   ? op::add_with
                            : n.op == '-' ? op::subtract_from
                            : n.op == '*' ? op::multiply_with
                            : n.op == '/' ? op::divide_into
                                          : op::power_of;
            append(code, height + 1, left_source, left_value);
            return;
        }
        if (n.op == '/') {
            compile(*n.right, height);
            compile(*n.left, height + 1);
            append(op::divide, height + 2);
            return;
        }
        compile(*n.left, height);
        compile(*n.right, height + 1);
        const op code = n.op == '+'   ? op::add
                        : n.op == '-' ? op::subtract
                        : n.op == '*' ? op::multiply
                                      : op::power;
        append(code, height + 2);
        return;
    }
    case node_kind::function_call:
        compile(*n.right, height);
        switch (n.function) {
        case function_id::none: break;
        case function_id::sin: append(op::sin, height + 1); break;
        case function_id::cos: append(op::cos, height + 1); break;
        case function_id::exp: append(op::exp, height + 1); break;
        case function_id::rnd:
        case function_id::gauss:
            draws_random_ = true;
            append(op::function, height + 1, {}, 0, n.function);
            break;
        default: append(op::function, height + 1, {}, 0, n.function); break;
        }
        return;
    default: return;  // leaves are handled above
    }
}

formula_tree_ptr parse_formula(const QString& text)
{
    QString prepared = text;
    prepared.remove(QLatin1Char(' '));
    prepared = prepared.toUpper();
    auto root = parser(std::move(prepared)).parse();
    if (!root)
        return nullptr;
    return formula_tree_ptr(new formula_tree(std::move(root)));
}

namespace {

inline long double checked_exp(long double a)
{
    return std::fabs(a) >= exponent_limit ? function_value(function_id::exp, a) : exp_ext(a);
}

// The operations on the top value t with the operand v.
template <typename Op>
inline long double fused(Op code, long double t, long double v)
{
    switch (code) {
    case Op::add_with: return t + v;
    case Op::subtract_with: return t - v;
    case Op::multiply_with: return t * v;
    case Op::divide_with: return divide(t, v);
    case Op::power_with: return power(t, v);
    case Op::subtract_from: return v - t;
    case Op::divide_into: return divide(v, t);
    default: return power(v, t);  // power_of
    }
}

}  // namespace

long double evaluate_formula(const formula_tree* tree, long double x, long double y,
                             long double z, long double rea, long double ima)
{
    using op = formula_tree::op;
    if (!tree)
        return huge_value;
    long double local[32];
    long double* const base = tree->stack_size_ <= 32 ? local : tree->deep_stack_.data();
    long double* top = base;  // next free slot
    auto read = [&](const formula_tree::instruction& in) {
        switch (in.source) {
        case operand::x: return x;
        case operand::y: return y;
        case operand::z: return z;
        case operand::rea: return rea;
        case operand::ima: return ima;
        default: return in.value;
        }
    };
    for (const formula_tree::instruction& in : tree->program_) {
        switch (in.code) {
        case op::push: *top++ = read(in); break;
        case op::negate: top[-1] = -top[-1]; break;
        case op::add: --top; top[-1] = top[-1] + top[0]; break;
        case op::subtract: --top; top[-1] = top[-1] - top[0]; break;
        case op::multiply: --top; top[-1] = top[-1] * top[0]; break;
        case op::divide: --top; top[-1] = divide(top[0], top[-1]); break;
        case op::power: --top; top[-1] = power(top[-1], top[0]); break;
        case op::add_with: top[-1] = top[-1] + read(in); break;
        case op::multiply_with: top[-1] = top[-1] * read(in); break;
        case op::subtract_with:
        case op::divide_with:
        case op::power_with:
        case op::subtract_from:
        case op::divide_into:
        case op::power_of: top[-1] = fused(in.code, top[-1], read(in)); break;
        case op::sin: top[-1] = sin_ext(top[-1]); break;
        case op::cos: top[-1] = cos_ext(top[-1]); break;
        case op::exp: top[-1] = checked_exp(top[-1]); break;
        case op::function: top[-1] = function_value(in.function, top[-1]); break;
        }
    }
    return base[0];
}

namespace {
constexpr int block = 64;  // points evaluated together, one instruction at a time
}

// Runs the program over n <= block points at once, Z, REA and IMA being 0; each stack
// slot holds a block of values, and the results end in the first. A push and the
// instructions behind it that change only the top value run as one pass over the
// points, the value staying in a register; stack operations run as passes of their
// own. Independent points let the processor overlap the long dependency chains of
// the functions.
void formula_tree::evaluate_block(const long double* x, const long double* y,
                                  long double* stack, int n) const
{
    long double* top = stack;  // next free slot
    const instruction* const begin = program_.data();
    const instruction* const end = begin + program_.size();
    for (const instruction* in = begin; in != end;) {
        const op code = in->code;
        if (code >= op::add && code <= op::power) {
            top -= block;
            const long double* right = top;   // for "/" the dividend
            long double* left = top - block;  // for "/" the divisor
            switch (code) {
            case op::add:
                for (int i = 0; i < n; ++i)
                    left[i] = left[i] + right[i];
                break;
            case op::subtract:
                for (int i = 0; i < n; ++i)
                    left[i] = left[i] - right[i];
                break;
            case op::multiply:
                for (int i = 0; i < n; ++i)
                    left[i] = left[i] * right[i];
                break;
            case op::divide:
                for (int i = 0; i < n; ++i)
                    left[i] = divide(right[i], left[i]);
                break;
            default:
                for (int i = 0; i < n; ++i)
                    left[i] = power(left[i], right[i]);
                break;
            }
            ++in;
            continue;
        }
        const bool push = code == op::push;
        const instruction* const first = push ? in + 1 : in;
        const instruction* last = first;
        while (last != end && last->code >= op::negate)
            ++last;
        long double* const target = push ? top : top - block;
        for (int i = 0; i < n; ++i) {
            auto read = [&](const instruction& k) {
                switch (k.source) {
                case operand::x: return x[i];
                case operand::y: return y[i];
                case operand::constant: return k.value;
                default: return 0.0L;
                }
            };
            long double v = push ? read(*in) : target[i];
            for (const instruction* k = first; k != last; ++k) {
                switch (k->code) {
                case op::negate: v = -v; break;
                case op::add_with: v = v + read(*k); break;
                case op::multiply_with: v = v * read(*k); break;
                case op::subtract_with:
                case op::divide_with:
                case op::power_with:
                case op::subtract_from:
                case op::divide_into:
                case op::power_of: v = fused(k->code, v, read(*k)); break;
                case op::sin: v = sin_ext(v); break;
                case op::cos: v = cos_ext(v); break;
                case op::exp: v = checked_exp(v); break;
                case op::function: v = function_value(k->function, v); break;
                default: break;
                }
            }
            target[i] = v;
        }
        if (push)
            top += block;
        in = last;
    }
}

void evaluate_formula_points(const formula_tree* tree, std::span<const float> x,
                             std::span<const float> y, std::span<float> result)
{
    const std::size_t n = std::min({x.size(), y.size(), result.size()});
    // Random draws and error texts must come in point order: then one point at a time.
    if (!tree || tree->draws_random_ || current_hook()) {
        for (std::size_t i = 0; i < n; ++i)
            result[i] = float(evaluate_formula(tree, x[i], y[i], 0, 0, 0));
        return;
    }
    std::vector<long double> stack(std::size_t(tree->stack_size_) * block);
    long double xs[block], ys[block];
    for (std::size_t start = 0; start < n; start += block) {
        const int m = int(std::min<std::size_t>(block, n - start));
        for (int i = 0; i < m; ++i) {
            xs[i] = x[start + std::size_t(i)];
            ys[i] = y[start + std::size_t(i)];
        }
        tree->evaluate_block(xs, ys, stack.data(), m);
        for (int i = 0; i < m; ++i)
            result[start + std::size_t(i)] = float(stack[std::size_t(i)]);
    }
}

void free_formula(formula_tree_ptr& tree)
{
    tree.reset();
}

error_hook set_error_hook(error_hook hook)
{
    return std::exchange(current_hook(), std::move(hook));
}

}  // namespace formula
