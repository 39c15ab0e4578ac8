#pragma once
// The workbook's own formula engine, inside the workbook library: formulas are parsed once
// into trees over the sheet storage, a dependency index finds what an edit touches, and only
// that is evaluated again. Values, errors and functions follow the office programs.

#include "workbook/sheet_storage.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace workbook::detail {

enum class error_code : std::uint8_t { none, null_ref, div0, value, ref, name, num, na, circular };
// The name a cell shows; a circular reference shows "#REF!" like a broken one.
QString error_text(error_code e);

struct area {
    int sheet = 0, top = 1, left = 1, bottom = 1, right = 1;
    long long size() const { return (long long)(bottom - top + 1) * (right - left + 1); }
    bool contains(int s, int r, int c) const
    {
        return s == sheet && r >= top && r <= bottom && c >= left && c <= right;
    }
};

struct array_values;

struct value {
    enum kind_t : std::uint8_t { empty, number, boolean, text, error, reference, array } kind = empty;
    error_code code = error_code::none;
    double num = 0;
    QString str;
    area ref;
    std::shared_ptr<const array_values> items;  // an array's values (array formulas only)

    static value of(double v) { value x; x.kind = number; x.num = v; return x; }
    static value of_bool(bool b) { value x; x.kind = boolean; x.num = b ? 1 : 0; return x; }
    static value of_text(QString t) { value x; x.kind = text; x.str = std::move(t); return x; }
    static value of_error(error_code e) { value x; x.kind = error; x.code = e; return x; }
    static value of_ref(const area& a) { value x; x.kind = reference; x.ref = a; return x; }
    static value of_array(std::shared_ptr<const array_values> a)
    {
        value x;
        x.kind = array;
        x.items = std::move(a);
        return x;
    }
    bool is_error() const { return kind == error; }
};

// The values an array formula computes with: a range's cells or what operators made of them.
struct array_values {
    int rows = 0, columns = 0;
    std::vector<value> at;  // row by row
    const value& get(int r, int c) const { return at[std::size_t(r) * std::size_t(columns) + std::size_t(c)]; }
};
// The most values one array may hold; a larger one is #NUM!.
inline constexpr long long max_array_values = 1 << 22;

enum class binary_op : std::uint8_t { add, sub, mul, div, pow, concat, eq, ne, lt, gt, le, ge };

struct node {
    enum op_t : std::uint8_t { constant, reference, call, missing, negate, percent, binary } op = constant;
    binary_op bop = binary_op::add;
    int function = -1;  // index into the function table
    value constant_value;  // constant; an unknown name is a #NAME? constant
    area ref;
    std::vector<node> args;
};

class evaluator;
using function_body = value (*)(evaluator&, const std::vector<node>&);
struct function_info {
    const char* name;
    int min_args, max_args;  // max -1: any number
    function_body body;
    bool is_volatile = false;
};
// Whether a function takes whole ranges and arrays (SUM, INDEX, ...) rather than being
// applied to each value of an array in an array formula.
bool takes_arrays(int index);
// The function of that name (upper case, without "_xlfn."), or -1.
int find_function(const QString& upper_name);
const function_info& function_at(int index);

// Parses a formula without its "="; false on a syntax error. Sheet names resolve against
// names (case ignored); a missing sheet makes the reference #REF!.
bool parse_formula(const QString& text, int own_sheet, const std::vector<QString>& names, node& out);

struct formula_engine;

// Evaluates trees against the sheets; formula cells are evaluated on first need.
class evaluator {
public:
    evaluator(const std::vector<std::unique_ptr<sheet>>& sheets, formula_engine& engine)
        : sheets_(sheets), engine_(engine) {}

    // A scalar: references give their cell's value (a multi-cell area its cell in the
    // formula's row or column, else #VALUE!).
    value eval(const node& n);
    // As eval, but a reference stays a reference (function arguments).
    value eval_arg(const node& n);
    // One binary operation on its evaluated operands (element by element over arrays).
    value binary_result(const node& n, const value& l, const value& r);
    value deref(const value& v);
    value cell_value(int sheet, int row, int column);
    // A formula cell's result, evaluating it first when needed.
    value formula_result(int id);

    // Visits the non-empty cells of an area with their values, column by column; stops
    // when visit returns false.
    template <class F>
    void for_each_cell(const area& a, F&& visit);
    // The same for a reference or an array (positions from 1 within the array).
    template <class F>
    void for_each_item(const value& v, F&& visit);

    int current_sheet = 0, current_row = 1, current_column = 1;
    // Evaluating an array formula: areas and operators give arrays.
    bool array_mode = false;
    int depth = 0;       // formulas being evaluated inside one another
    int node_depth = 0;  // tree levels being evaluated, over all of them
    std::vector<int> path;  // formulas being evaluated, outermost first
    bool circular_seen = false;  // a formula met itself

    const std::vector<std::unique_ptr<sheet>>& sheets() const { return sheets_; }

private:
    // An array formula's array result as the cell `id` of its block shows it.
    value array_block_value(int id, const value& v);
    // A function applied to each value of the arrays among its arguments.
    value lifted_call(const node& n);

    const std::vector<std::unique_ptr<sheet>>& sheets_;
    formula_engine& engine_;
};

template <class F>
void evaluator::for_each_cell(const area& a, F&& visit)
{
    if (a.sheet < 0 || std::size_t(a.sheet) >= sheets_.size())
        return;
    const sheet& sh = *sheets_[std::size_t(a.sheet)];
    auto ci = std::lower_bound(sh.column_numbers.begin(), sh.column_numbers.end(), std::uint32_t(a.left));
    for (; ci != sh.column_numbers.end() && *ci <= std::uint32_t(a.right); ++ci) {
        const column& col = sh.columns[std::size_t(ci - sh.column_numbers.begin())];
        auto ri = std::lower_bound(col.rows.begin(), col.rows.end(), std::uint32_t(a.top));
        for (; ri != col.rows.end() && *ri <= std::uint32_t(a.bottom); ++ri) {
            const cell& x = col.cells[std::size_t(ri - col.rows.begin())];
            if (x.kind == cell_kind::empty)
                continue;
            value v;
            switch (x.kind) {
            case cell_kind::number: v = value::of(x.value); break;
            case cell_kind::text: v = value::of_text(sh.strings[x.slot]); break;
            default: v = cell_value(a.sheet, int(*ri), int(*ci)); break;
            }
            if (!visit(int(*ri), int(*ci), v))
                return;
        }
    }
}

template <class F>
void evaluator::for_each_item(const value& v, F&& visit)
{
    if (v.kind == value::reference) {
        for_each_cell(v.ref, std::forward<F>(visit));
        return;
    }
    if (v.kind != value::array || !v.items)
        return;
    for (int r = 0; r < v.items->rows; ++r)
        for (int c = 0; c < v.items->columns; ++c)
            if (const value& x = v.items->get(r, c); x.kind != value::empty && !visit(r + 1, c + 1, x))
                return;
}

// Text of a number as formulas turn it into text: up to 15 significant digits.
QString number_as_text(double v);
// A scalar as a number (texts that read as numbers count); the error otherwise.
error_code to_number(const value& v, double& out);
QString to_text(const value& v);
// Equal within the office programs' tolerance of 2^-48 relative.
bool nearly_equal(double a, double b);
// -1, 0, 1 in the office programs' order of values.
int compare_values(const value& a, const value& b);

}  // namespace workbook::detail
