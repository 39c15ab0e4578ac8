#pragma once
// Formulas such as "SIN(X/100)*EXP(-X/2000)+0.1*Y": parsed once into a tree,
// evaluated many times (once per grid point) in extended precision.
//
//   formula::formula_tree_ptr tree = formula::parse_formula(text);  // null: cannot parse
//   long double v = formula::evaluate_formula(tree, x, y);          // one point, or
//   formula::evaluate_formula_points(tree, xs, values, values);     // a whole grid
//   formula::free_formula(tree);                                    // or let it go
//
// Evaluation never fails as a whole: domain errors give fixed values and pass their
// text to the error hook. A single evaluation allocates nothing for ordinary formulas.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace formula {

enum class node_kind : std::uint8_t {
    negation = 0,
    binary_operator = 1,
    function_call = 2,
    number = 3,
    variable_x = 4,
    variable_y = 5,
    variable_z = 6,
    variable_rea = 7,
    variable_ima = 8,
    global_c1 = 9,  // C1 ... C6 are 9 ... 14
    global_reference = 15,
    global_measurement = 16,
    global_time = 17,
    // 18 ... 37 would be entries of a named-value table, which is always empty here.
};

enum class function_id : std::uint8_t {
    none,  // a plain parenthesis
    abs, atan, asin, acos, cos, sin, tan, cot, exp, ln, log, sqr, sqrt,
    int_part, frac, si, sinh, cosh, tanh, rect, rects, step, rnd, gauss, of, iq, fp,
};

struct formula_node {
    node_kind kind = node_kind::number;
    char op = 0;                                    // '+', '-', '*', '/', '^' (binary nodes)
    function_id function = function_id::none;       // function nodes
    std::unique_ptr<formula_node> left;             // left operand; operand of a negation
    std::unique_ptr<formula_node> right;            // right operand; argument of a function
    long double constant = 0;                       // number nodes (PI included)

    // Upper-case name of a function node, empty for a plain parenthesis.
    const char* function_name() const;
};

// Where an instruction of a compiled formula takes its operand from.
enum class operand_source : std::uint8_t { constant, x, y, z, rea, ima };

struct block_program;
namespace checked {
struct program;
}

// A parsed formula: the tree and two flat programs compiled from it, one for single
// evaluations and one for whole grids.
class formula_tree {
public:
    ~formula_tree();
    const formula_node& root() const { return *root_; }

private:
    friend std::unique_ptr<formula_tree> parse_formula(const QString& text);
    friend long double evaluate_formula(const formula_tree* tree, long double x, long double y,
                                        long double z, long double rea, long double ima);
    friend void evaluate_formula_points(const formula_tree* tree, std::span<const float> x,
                                        std::span<const float> y, std::span<float> result);

    enum class op : std::uint8_t;
    using operand = operand_source;
    struct instruction {
        op code;
        function_id function;  // op::function
        operand source;        // where a push or a fused operation takes its operand
        long double value;     // the constant operand
    };

    explicit formula_tree(std::unique_ptr<formula_node> root);
    void compile(const formula_node& n, int height);
    void append(op code, int height, operand source = {}, long double value = 0,
                function_id f = function_id::none);

    std::unique_ptr<formula_node> root_;
    std::vector<instruction> program_;
    int stack_size_ = 0;     // values on the evaluation stack at most
    bool draws_random_ = false;  // RND or GAUSS: their draws follow the point order
    // Evaluation stack for unusually deep formulas (evaluation is single-threaded).
    mutable std::vector<long double> deep_stack_;
    // The grid program: passes over blocks of points.
    std::unique_ptr<const block_program> blocks_;
    // Its fast path in double precision with error bounds; null for formulas without one.
    std::shared_ptr<const checked::program> checked_;  // shared: its type stays private
};

using formula_tree_ptr = std::unique_ptr<formula_tree>;

// Removes every blank, converts to upper case and parses; null when any part of the
// text cannot be parsed.
formula_tree_ptr parse_formula(const QString& text);

// The value of the formula for the given variables. A missing tree gives 1e3000.
long double evaluate_formula(const formula_tree* tree, long double x, long double y,
                             long double z = 0, long double rea = 0, long double ima = 0);
inline long double evaluate_formula(const formula_tree_ptr& tree, long double x, long double y,
                                    long double z = 0, long double rea = 0, long double ima = 0)
{
    return evaluate_formula(tree.get(), x, y, z, rea, ima);
}

// The loop of a grid recalculation: result[i] = evaluate_formula(tree, x[i], y[i]) rounded
// to float, for i below the shortest of the three lengths. Same values as the single
// calls (random draws and error texts in the same order), but faster on long grids:
// points without random functions are evaluated in blocks, one pass of the grid
// program at a time. Formulas of +, -, *, /, SIN, COS, EXP, ABS and SQR first run in
// double precision with a proven error bound (checked_double.h): a point keeps that
// float where the bound shows the extended value rounds to it, the rest are evaluated
// as before. result may be x or y itself.
void evaluate_formula_points(const formula_tree* tree, std::span<const float> x,
                             std::span<const float> y, std::span<float> result);
inline void evaluate_formula_points(const formula_tree_ptr& tree, std::span<const float> x,
                                    std::span<const float> y, std::span<float> result)
{
    evaluate_formula_points(tree.get(), x, y, result);
}

// Frees the tree and sets the reference to null.
void free_formula(formula_tree_ptr& tree);

// Receives the text of every evaluation error ("Fehler ! Division durch Null", ...).
// The program installs none, so evaluation is silent. Returns the previous hook.
using error_hook = std::function<void(const QString& text)>;
error_hook set_error_hook(error_hook hook);

// Formulas nested deeper than this (operators or parentheses) do not parse.
constexpr int max_formula_depth = 1000;

}  // namespace formula
