#include "formula/formula.h"

#include "basics/file_names.h"
#include "basics/number_text.h"
#include "formula/checked_double.h"
#include "formula/extended_math.h"

#include <cmath>
#include <algorithm>
#include <array>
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

// The grid program. Each step is one pass over a block of points that computes
//     v = A op B;  v = -v;  v = f(v);  v = v op C
// (every stage optional, A possibly negated) and stores v in a slot of the block or,
// rounded to float, in the result. A, B and C are constants, X, Y or slots written by
// earlier steps. Whole subexpressions such as SIN(X/100) run in one pass, so their
// intermediate values stay in a register: storing an 80-bit value costs more than an
// addition. Every operation is the one the single evaluation performs on the same
// operands in the same order, so the values agree bit for bit; the steps of a
// subexpression may run in another order, which is why formulas with random draws
// and evaluations with an error hook do not come here.
enum class step_op : std::uint8_t {
    none,
    add, subtract, multiply,
    divide,    // checked: the divisor may be (nearly) zero
    quotient,  // by a constant divisor that cannot be
    power,
    // the operand on the left: w op v
    add_to, subtract_from, multiply_into, divide_into, power_of,
};

enum class step_source : std::uint8_t { constant, slot, x, y };

struct step_operand {
    step_source source = step_source::constant;
    int slot = 0;
    long double value = 0;
};

struct block_step {
    step_operand a, b, c;
    step_op first = step_op::none, second = step_op::none;
    function_id function = function_id::none;
    bool negate_a = false, negate = false;
    int target = -1;  // slot, or -1: the result
};

struct block_program {
    std::vector<block_step> steps;
    int slot_count = 0;
};

namespace {

// Builds the grid program from the tree. A pending step is extended by the node's
// parents while they fit its stages in order; otherwise it is written to a slot.
// Slots follow the nesting depth: a node's steps use its depth and above.
class block_compiler {
public:
    explicit block_compiler(const formula_node& root)
    {
        pending p = compile(root, 0);
        p.s.target = -1;
        program.steps.push_back(p.s);
    }

    block_program program;

private:
    struct pending {
        block_step s;
        int stage = 0;  // 0: A only; 1: first operation; 2: negation; 3: function; 4: second
    };

    static pending leaf(step_source source, long double value = 0, int slot = 0)
    {
        pending p;
        p.s.a = {source, slot, value};
        return p;
    }

    static bool plain(const pending& p) { return p.stage == 0 && !p.s.negate_a; }
    static bool constant(const pending& p)
    {
        return plain(p) && p.s.a.source == step_source::constant;
    }

    static int highest_slot(const pending& p)
    {
        int h = -1;
        for (const step_operand* o : {&p.s.a, &p.s.b, &p.s.c})
            if (o->source == step_source::slot)
                h = std::max(h, o->slot);
        return h;
    }

    pending materialize(pending p, int slot)
    {
        p.s.target = slot;
        program.steps.push_back(p.s);
        program.slot_count = std::max(program.slot_count, slot + 1);
        return leaf(step_source::slot, 0, slot);
    }

    // v op w, w being a plain operand on the right.
    static step_op right_operation(char op, const pending& w)
    {
        switch (op) {
        case '+': return step_op::add;
        case '-': return step_op::subtract;
        case '*': return step_op::multiply;
        case '/':
            return constant(w) && std::fabs(w.s.a.value) > tiny_divisor ? step_op::quotient
                                                                        : step_op::divide;
        default: return step_op::power;
        }
    }

    // w op v, w being a plain operand on the left.
    static step_op left_operation(char op)
    {
        switch (op) {
        case '+': return step_op::add_to;
        case '-': return step_op::subtract_from;
        case '*': return step_op::multiply_into;
        case '/': return step_op::divide_into;
        default: return step_op::power_of;
        }
    }

    static pending first(pending p, step_op code, const pending& operand)
    {
        p.s.first = code;
        p.s.b = operand.s.a;
        p.stage = 1;
        return p;
    }

    static pending second(pending p, step_op code, const pending& operand)
    {
        p.s.second = code;
        p.s.c = operand.s.a;
        p.stage = 4;
        return p;
    }

    pending compile(const formula_node& n, int depth)
    {
        switch (n.kind) {
        case node_kind::number: return leaf(step_source::constant, n.constant);
        case node_kind::variable_x: return leaf(step_source::x);
        case node_kind::variable_y: return leaf(step_source::y);
        case node_kind::negation: {
            pending p = compile(*n.left, depth);
            if (constant(p)) {
                p.s.a.value = -p.s.a.value;
                return p;
            }
            if (p.stage == 0) {
                p.s.negate_a = !p.s.negate_a;
                return p;
            }
            if (p.stage <= 2) {
                p.s.negate = !p.s.negate;
                p.stage = 2;
                return p;
            }
            p = materialize(p, depth);
            p.s.negate_a = true;
            return p;
        }
        case node_kind::function_call: {
            pending p = compile(*n.right, depth);
            if (n.function == function_id::none)
                return p;
            if (p.stage > 2)
                p = materialize(p, depth);
            p.s.function = n.function;
            p.stage = 3;
            return p;
        }
        case node_kind::binary_operator: return binary(n, depth);
        default: return leaf(step_source::constant);  // Z, REA, IMA and the globals are 0
        }
    }

    pending binary(const formula_node& n, int depth)
    {
        pending l = compile(*n.left, depth);
        if (highest_slot(l) > depth)  // the right operand's steps will write there
            l = materialize(l, depth);
        pending r = compile(*n.right, depth + 1);
        const char op = n.op;
        if (constant(l) && constant(r) && op != '^') {
            const long double a = l.s.a.value, b = r.s.a.value;
            if (op == '+')
                return leaf(step_source::constant, a + b);
            if (op == '-')
                return leaf(step_source::constant, a - b);
            if (op == '*')
                return leaf(step_source::constant, a * b);
            if (std::fabs(b) > tiny_divisor)
                return leaf(step_source::constant, a / b);
        }
        if (l.stage == 0 && plain(r))
            return first(l, right_operation(op, r), r);
        if (r.stage == 0 && plain(l))
            return first(r, left_operation(op), l);
        if (l.stage < 4 && plain(r))
            return second(l, right_operation(op, r), r);
        if (r.stage < 4 && plain(l))
            return second(r, left_operation(op), l);
        r = materialize(r, depth + 1);
        if (l.stage == 0)
            return first(l, right_operation(op, r), r);
        if (l.stage < 4)
            return second(l, right_operation(op, r), r);
        return first(materialize(l, depth), right_operation(op, r), r);
    }
};

constexpr int block = 256;  // points per pass

// Where a pass reads an operand: 80-bit values (a slot, or a constant read with the
// index mask 0) or the points' floats.
struct source_view {
    const long double* values;
    const float* points;
    int mask;
};

template <bool Points>
inline long double read(const source_view& s, int i)
{
    if constexpr (Points)
        return s.points[i];
    else
        return s.values[i & s.mask];
}

inline long double operate(step_op code, long double v, long double w)
{
    switch (code) {
    case step_op::none: return v;
    case step_op::add: return v + w;
    case step_op::subtract: return v - w;
    case step_op::multiply: return v * w;
    case step_op::divide: return divide(v, w);
    case step_op::quotient: return v / w;
    case step_op::power: return power(v, w);
    case step_op::add_to: return w + v;
    case step_op::subtract_from: return w - v;
    case step_op::multiply_into: return w * v;
    case step_op::divide_into: return divide(w, v);
    case step_op::power_of: return power(w, v);
    }
    return v;
}

// One pass over n points. The function and the kinds of the operands are compiled
// into the loop; what remains to choose per point are well-predicted branches.
template <function_id F, bool PointsA, bool PointsB, bool PointsC>
void run_pass(const block_step& s, const source_view (&in)[3], long double* slot, float* result,
              int n)
{
    for (int i = 0; i < n; ++i) {
        long double v = read<PointsA>(in[0], i);
        if (s.negate_a)
            v = -v;
        v = operate(s.first, v, read<PointsB>(in[1], i));
        if (s.negate)
            v = -v;
        if constexpr (F == function_id::sin)
            v = sin_ext(v);
        else if constexpr (F == function_id::cos)
            v = cos_ext(v);
        else if constexpr (F == function_id::exp)
            v = checked_exp(v);
        else if constexpr (F != function_id::none)
            v = function_value(s.function, v);
        v = operate(s.second, v, read<PointsC>(in[2], i));
        if (slot)
            slot[i] = v;
        else
            result[i] = float(v);
    }
}

using pass_runner = void (*)(const block_step&, const source_view (&)[3], long double*, float*,
                             int);

template <function_id F, std::size_t... Shape>
constexpr std::array<pass_runner, 8> runners_of(std::index_sequence<Shape...>)
{
    return {&run_pass<F, (Shape & 4) != 0, (Shape & 2) != 0, (Shape & 1) != 0>...};
}

template <function_id F>
constexpr std::array<pass_runner, 8> runners = runners_of<F>(std::make_index_sequence<8>());

bool from_points(const step_operand& o)
{
    return o.source == step_source::x || o.source == step_source::y;
}

pass_runner runner_of(const block_step& s)
{
    const std::size_t shape =
        (from_points(s.a) ? 4u : 0u) | (from_points(s.b) ? 2u : 0u) | (from_points(s.c) ? 1u : 0u);
    switch (s.function) {
    case function_id::none: return runners<function_id::none>[shape];
    case function_id::sin: return runners<function_id::sin>[shape];
    case function_id::cos: return runners<function_id::cos>[shape];
    case function_id::exp: return runners<function_id::exp>[shape];
    default: return runners<function_id::abs>[shape];  // any other, by its code
    }
}

void run_step(const block_step& s, pass_runner run, long double* stack, const float* x,
              const float* y, float* result, int n)
{
    auto view = [&](const step_operand& o) {
        switch (o.source) {
        case step_source::slot:
            return source_view{stack + std::size_t(o.slot) * block, nullptr, -1};
        case step_source::x: return source_view{nullptr, x, 0};
        case step_source::y: return source_view{nullptr, y, 0};
        default: return source_view{&o.value, nullptr, 0};
        }
    };
    const source_view in[3] = {view(s.a), view(s.b), view(s.c)};
    long double* const slot = s.target < 0 ? nullptr : stack + std::size_t(s.target) * block;
    run(s, in, slot, result, n);
}

}  // namespace

formula_tree::formula_tree(std::unique_ptr<formula_node> root) : root_(std::move(root))
{
    compile(*root_, 0);
    if (stack_size_ > 32)
        deep_stack_.resize(std::size_t(stack_size_));
    blocks_ = std::make_unique<const block_program>(block_compiler(*root_).program);
    checked_ = checked::compile(*root_);
}

formula_tree::~formula_tree() = default;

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
    const block_program& program = *tree->blocks_;
    std::vector<pass_runner> runners;
    for (const block_step& s : program.steps)
        runners.push_back(runner_of(s));
    std::vector<long double> stack(std::size_t(program.slot_count) * block);
    static_assert(checked::block == block);
    checked::workspace fast;
    float xs[block], ys[block], values[block];
    unsigned char proven[block];
    for (std::size_t start = 0; start < n; start += block) {
        const int m = int(std::min<std::size_t>(block, n - start));
        if (tree->checked_) {
            // Copies: result may be x or y.
            std::copy_n(x.data() + start, m, xs);
            std::copy_n(y.data() + start, m, ys);
            const int open = checked::run(*tree->checked_, fast, xs, ys, values, proven, m);
            // A few unproven points one at a time, many with the block's passes.
            if (open <= block / 8) {
                for (int i = 0; i < m; ++i)
                    result[start + std::size_t(i)] =
                        proven[i] ? values[i] : float(evaluate_formula(tree, xs[i], ys[i], 0, 0, 0));
                continue;
            }
        }
        for (std::size_t k = 0; k < runners.size(); ++k)
            run_step(program.steps[k], runners[k], stack.data(), x.data() + start,
                     y.data() + start, result.data() + start, m);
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
