// The workbook's formula engine: every formula cell is parsed once into a tree and entered
// in a dependency index (single cells by address, areas in a list). An edit marks the
// formulas that depend on it, directly or through others, and only those are evaluated
// again, each on first need so that inputs come before their users. Errors stay in the
// cells they arise in and travel on through the formulas that use them; a circular
// reference is found when a formula is met again while it is being evaluated.
#include "workbook/formula_eval.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <unordered_map>

namespace workbook::detail {

namespace {

// `clean` means `result` is current; `dirty` means it must be evaluated; `running` means it is on
// the current evaluation path; `waiting` means it is held on the restart stack in
// `calculate_formulas`. Meeting `running` or `waiting` again marks a loop.
enum : std::uint8_t { clean, dirty, running, waiting };

// The column takes the low 16 bits, the row the next 24, and the sheet the bits above. For
// example, sheet 1, row 2, column 3 gives (1 << 40) | (2 << 16) | 3.
std::uint64_t key_of(int s, int row, int column)
{
    return (std::uint64_t(std::uint32_t(s)) << 40) | (std::uint64_t(std::uint32_t(row)) << 16) | std::uint64_t(column);
}

struct formula_cell {
    int sheet = 0, row = 1, column = 1;
    QString source;  // with "=", or "{=...}" for an array formula
    node tree;
    value result;
    // A new formula starts `dirty`, so its first calculation evaluates it.
    std::uint8_t state = dirty;
    // A removed formula stays in `cells` with `alive` false, so ids held in the indexes stay
    // valid.
    bool alive = true;
    bool is_volatile = false;
    bool array = false;
};

// Evaluating formulas nested deeper than this starts again from the innermost one, so
// that long chains do not exhaust the stack.
constexpr int max_depth = 200;
// Counts nested node evaluations within one attempt; passing this limit throws `too_deep` as well.
constexpr int max_node_depth = 6000;
// Carries the formula that could not be entered. The calculation then evaluates that formula
// first, from an empty stack.
struct too_deep {
    int id;
};

// Dependents marked by walking the area list more often than this: everything is
// recalculated instead.
constexpr long long marking_budget = 20'000'000;

}  // namespace

// Formula ids index `cells` and are never reused; dead entries stay until the engine is rebuilt.
struct formula_engine {
    std::vector<formula_cell> cells;
    // Maps each address to its one live formula.
    std::unordered_map<std::uint64_t, int> at;
    // Maps a single cell's address to the formulas that read it. Ids of removed formulas may
    // remain here.
    std::unordered_map<std::uint64_t, std::vector<int>> single;
    // Holds every multi-cell reference with its formula, scanned linearly when marking.
    std::vector<std::pair<area, int>> areas;
    std::vector<int> volatiles;
    std::vector<QString> names;
    // May hold duplicates and dead ids; the ordering step in `calculate_formulas` filters them.
    std::vector<int> dirty_list;
    int dead = 0;
    // Formula ids by sheet and the cell's text slot: found without hashing the address.
    std::vector<std::vector<int>> by_slot;

    // `calculate_formulas` removes any earlier formula at the address before calling this, because
    // `at` is simply overwritten here.
    void add(int s, int row, int column, const QString& text, std::uint32_t slot)
    {
        if (by_slot.size() <= std::size_t(s))
            by_slot.resize(std::size_t(s) + 1);
        // The slot table grows with -1, which means no formula is at that slot.
        if (by_slot[std::size_t(s)].size() <= slot)
            by_slot[std::size_t(s)].resize(std::size_t(slot) + 1, -1);
        by_slot[std::size_t(s)][slot] = int(cells.size());
        const int id = int(cells.size());
        cells.emplace_back();
        formula_cell& f = cells.back();
        f.sheet = s;
        f.row = row;
        f.column = column;
        f.source = text;
        f.array = is_array_formula_text(text);
        // "{=...}" loses its two leading and one trailing characters, and a plain formula loses
        // its "=".
        if (!parse_formula(f.array ? text.mid(2).chopped(1) : text.mid(1), s, names, f.tree)) {
            // A text that does not parse still becomes a formula, whose value is always #VALUE!.
            f.tree = node{};
            f.tree.constant_value = value::of_error(error_code::value);  // not a formula the engine reads
        }
        enter(f.tree, id, f);
        at[key_of(s, row, column)] = id;
        dirty_list.push_back(id);
        if (f.is_volatile)
            volatiles.push_back(id);
    }
    // Walks the whole tree. It registers every reference for marking and flags the formula
    // volatile if any call it holds is to a volatile function.
    void enter(const node& n, int id, formula_cell& f)
    {
        if (n.op == node::reference) {
            if (n.ref.size() == 1)
                single[key_of(n.ref.sheet, n.ref.top, n.ref.left)].push_back(id);
            else
                areas.emplace_back(n.ref, id);
        } else if (n.op == node::call && function_at(n.function).is_volatile) {
            f.is_volatile = true;
        }
        for (const node& a : n.args)
            enter(a, id, f);
    }
    // The `single` and `areas` entries stay and point at the dead id, and `make_dirty` skips them.
    // The tree is dropped to free its memory.
    void remove(int s, int row, int column)
    {
        const auto it = at.find(key_of(s, row, column));
        if (it == at.end())
            return;
        cells[std::size_t(it->second)].alive = false;
        cells[std::size_t(it->second)].tree = node{};
        at.erase(it);
        ++dead;
    }
    void make_dirty(int id, std::vector<std::array<int, 3>>& work)
    {
        formula_cell& f = cells[std::size_t(id)];
        // Only a `clean` formula is marked, so each formula enters the work list at most once per
        // marking, which also ends the walk around a loop.
        if (!f.alive || f.state != clean)
            return;
        f.state = dirty;
        dirty_list.push_back(id);
        work.push_back({f.sheet, f.row, f.column});
    }
    // Rebuilds `dirty_list` with every live id, so stale entries go too.
    void all_dirty()
    {
        dirty_list.clear();
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (cells[i].alive) {
                cells[i].state = dirty;
                dirty_list.push_back(int(i));
            }
    }
    // Marks everything that depends on the given cells.
    void mark_dependents(std::vector<std::array<int, 3>> work)
    {
        long long spent = 0;
        while (!work.empty()) {
            const auto [s, row, column] = work.back();
            work.pop_back();
            if (const auto it = single.find(key_of(s, row, column)); it != single.end())
                for (int id : it->second)
                    make_dirty(id, work);
            // Each address popped costs one scan of the area list. For example, with 10,000 areas
            // the 2,001st address brings the cost to 20,010,000 and everything is marked instead.
            spent += (long long)areas.size();
            if (spent > marking_budget) {
                all_dirty();
                return;
            }
            for (const auto& [a, id] : areas)
                if (a.contains(s, row, column))
                    make_dirty(id, work);
        }
    }
};

formula_cache::formula_cache() = default;
formula_cache::~formula_cache() = default;
// Drops the engine, so the next `calculate_formulas` call builds a fresh one.
void formula_cache::drop_engine() { engine.reset(); }

// ---- Evaluation ----

value evaluator::cell_value(int s, int row, int column)
{
    // A sheet index out of range gives #REF!, and an absent cell gives an empty value.
    if (s < 0 || std::size_t(s) >= sheets_.size())
        return value::of_error(error_code::ref);
    const sheet& sh = *sheets_[std::size_t(s)];
    const cell* x = sh.find(row, column);
    if (!x)
        return {};
    switch (x->kind) {
    case cell_kind::number: return value::of(x->value);
    case cell_kind::text: return value::of_text(sh.strings[x->slot]);
    case cell_kind::formula: {
        // The slot table entry is trusted only when it names a live formula at this very address;
        // otherwise the hash lookup decides.
        if (std::size_t(s) < engine_.by_slot.size() && x->slot < engine_.by_slot[std::size_t(s)].size()) {
            const int id = engine_.by_slot[std::size_t(s)][x->slot];
            if (id >= 0) {
                const formula_cell& f = engine_.cells[std::size_t(id)];
                if (f.alive && f.row == row && f.column == column && f.sheet == s)
                    return formula_result(id);
            }
        }
        const auto it = engine_.at.find(key_of(s, row, column));
        // A formula cell the engine does not hold evaluates to #VALUE!.
        return it == engine_.at.end() ? value::of_error(error_code::value) : formula_result(it->second);
    }
    case cell_kind::empty: break;
    }
    return {};
}

value evaluator::formula_result(int id)
{
    formula_cell& f = engine_.cells[std::size_t(id)];
    if (f.state == clean)
        return f.result;
    // A formula met again while it, or one held below it on the restart stack, is being evaluated
    // is a loop. The error travels on through its users.
    if (f.state == running || f.state == waiting) {
        circular_seen = true;
        return value::of_error(error_code::circular);
    }
    // Thrown before the state changes, so this formula is still dirty when the caller retries it
    // first.
    if (depth >= max_depth || node_depth >= max_node_depth)
        throw too_deep{id};
    f.state = running;
    path.push_back(id);
    ++depth;
    // The formula's own position and array mode are in force while its tree is evaluated, and the
    // caller's are restored afterwards.
    const int s = current_sheet, r = current_row, c = current_column;
    const bool outer_mode = array_mode;
    current_sheet = f.sheet;
    current_row = f.row;
    current_column = f.column;
    array_mode = f.array;
    value v = deref(eval_arg(f.tree));
    if (v.kind == value::array)
        v = array_block_value(id, v);
    array_mode = outer_mode;
    current_sheet = s;
    current_row = r;
    current_column = c;
    --depth;
    path.pop_back();
    // A result that is only an empty value becomes 0; for example, =A1 with A1 blank shows 0.
    if (v.kind == value::empty)
        v = value::of(0);
    f.result = std::move(v);
    f.state = clean;
    return f.result;
}

// The block's top-left corner is found by walking up and left while the neighbour is a live array
// formula with the same source. For example, with a block B2:C3 and a 2×2 result, the formula at
// C3 finds top 2 and left 2, so it takes item (1, 1).
value evaluator::array_block_value(int id, const value& v)
{
    const formula_cell& f = engine_.cells[std::size_t(id)];
    // Every cell of an array formula's block holds the same text; the cell's place in the
    // block picks its value, a single row or column serving every row or column.
    const auto same = [&](int row, int column) {
        const auto it = engine_.at.find(key_of(f.sheet, row, column));
        if (it == engine_.at.end())
            return false;
        const formula_cell& o = engine_.cells[std::size_t(it->second)];
        return o.alive && o.array && o.source == f.source;
    };
    int top = f.row, left = f.column;
    while (top > 1 && same(top - 1, f.column))
        --top;
    while (left > 1 && same(f.row, left - 1))
        --left;
    const array_values& a = *v.items;
    const int r = a.rows == 1 ? 0 : f.row - top, c = a.columns == 1 ? 0 : f.column - left;
    // A block larger than its result shows #N/A in the cells past the result.
    if (r >= a.rows || c >= a.columns)
        return value::of_error(error_code::na);
    return a.get(r, c);
}

// Only a reference is resolved; every other value passes through unchanged.
value evaluator::deref(const value& v)
{
    if (v.kind != value::reference)
        return v;
    const area& a = v.ref;
    if (a.size() == 1)
        return cell_value(a.sheet, a.top, a.left);
    // In array mode an area becomes an array laid out row by row, and one with more than
    // `max_array_values` cells gives #NUM!.
    if (array_mode) {
        if (a.size() > max_array_values)
            return value::of_error(error_code::num);
        auto items = std::make_shared<array_values>();
        items->rows = a.bottom - a.top + 1;
        items->columns = a.right - a.left + 1;
        items->at.resize(std::size_t(a.size()));
        for_each_cell(a, [&](int row, int column, const value& x) {
            items->at[std::size_t(row - a.top) * std::size_t(items->columns) + std::size_t(column - a.left)] = x;
            return true;
        });
        return value::of_array(std::move(items));
    }
    // An area where one value is wanted: its cell in the formula's row or column.
    if (a.left == a.right && current_row >= a.top && current_row <= a.bottom)
        return cell_value(a.sheet, current_row, a.left);
    if (a.top == a.bottom && current_column >= a.left && current_column <= a.right)
        return cell_value(a.sheet, a.top, current_column);
    return value::of_error(error_code::value);
}

value evaluator::eval(const node& n) { return deref(eval_arg(n)); }

error_code to_number(const value& v, double& out)
{
    switch (v.kind) {
    case value::number:
    case value::boolean: out = v.num; return error_code::none;
    case value::empty: out = 0; return error_code::none;
    case value::error: return v.code;
    case value::text: {
        bool ok = false;
        out = v.str.trimmed().toDouble(&ok);
        return ok && std::isfinite(out) ? error_code::none : error_code::value;
    }
    case value::reference:
    case value::array: break;
    }
    return error_code::value;
}

// Errors, empty values, references and arrays all give an empty string; `apply_binary` passes
// errors on before it concatenates.
QString to_text(const value& v)
{
    switch (v.kind) {
    case value::number: return number_as_text(v.num);
    case value::boolean: return v.num != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case value::text: return v.str;
    default: return {};
    }
}

// The tolerance is relative to both operands. For example, 1 and 1 + 2^-50 are equal, while 0 is
// equal only to 0 exactly.
bool nearly_equal(double a, double b)
{
    if (a == b)
        return true;
    if (a == 0 || b == 0)
        return false;
    const double d = std::fabs(a - b);
    constexpr double tolerance = 1.0 / 281474976710656.0;  // 2^-48, as the office programs compare
    return d < std::fabs(a) * tolerance && d < std::fabs(b) * tolerance;
}

// The office programs' order: numbers < texts < logical values; an empty cell is the other
// side's blank.
int compare_values(const value& a0, const value& b0)
{
    // An empty side takes the other side's blank; for example, an empty value against "" compares
    // equal. Two empty values both become 0.
    value a = a0, b = b0;
    if (a.kind == value::empty)
        a = b.kind == value::text ? value::of_text({}) : b.kind == value::boolean ? value::of_bool(false) : value::of(0);
    if (b.kind == value::empty)
        b = a.kind == value::text ? value::of_text({}) : a.kind == value::boolean ? value::of_bool(false) : value::of(0);
    // Rank 2 covers logical values and any other kind, so 5 < "a" < FALSE.
    auto rank = [](const value& v) { return v.kind == value::number ? 0 : v.kind == value::text ? 1 : 2; };
    if (rank(a) != rank(b))
        return rank(a) < rank(b) ? -1 : 1;
    if (a.kind == value::text) {
        // Texts compare ignoring case, so "abc" = "ABC" is TRUE.
        const int c = a.str.compare(b.str, Qt::CaseInsensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (nearly_equal(a.num, b.num))
        return 0;
    return a.num < b.num ? -1 : 1;
}

namespace {

// Any operator other than negation is taken as percent, which divides by 100; for example, 50%
// gives 0.5.
value apply_unary(node::op_t op, const value& v)
{
    double x = 0;
    if (const error_code e = to_number(v, x); e != error_code::none)
        return value::of_error(e);
    return value::of(op == node::negate ? -x : x / 100);
}

value apply_binary(binary_op op, const value& l, const value& r)
{
    // The left error wins when both sides hold one.
    if (l.is_error())
        return l;
    if (r.is_error())
        return r;
    // Comparisons and concatenation come before numeric conversion, so texts compare and join as
    // texts.
    switch (op) {
    case binary_op::concat: return value::of_text(to_text(l) + to_text(r));
    case binary_op::eq: return value::of_bool(compare_values(l, r) == 0);
    case binary_op::ne: return value::of_bool(compare_values(l, r) != 0);
    case binary_op::lt: return value::of_bool(compare_values(l, r) < 0);
    case binary_op::gt: return value::of_bool(compare_values(l, r) > 0);
    case binary_op::le: return value::of_bool(compare_values(l, r) <= 0);
    case binary_op::ge: return value::of_bool(compare_values(l, r) >= 0);
    default: break;
    }
    double a = 0, b = 0;
    if (const error_code e = to_number(l, a); e != error_code::none)
        return value::of_error(e);
    if (const error_code e = to_number(r, b); e != error_code::none)
        return value::of_error(e);
    double x = 0;
    switch (op) {
    case binary_op::add: x = a + b; break;
    case binary_op::sub: x = a - b; break;
    case binary_op::mul: x = a * b; break;
    case binary_op::div:
        if (b == 0)
            return value::of_error(error_code::div0);
        x = a / b;
        break;
    // 0^0 gives #NUM! and 0 raised to a negative power gives #DIV/0!.
    case binary_op::pow:
        if (a == 0 && b == 0)
            return value::of_error(error_code::num);
        if (a == 0 && b < 0)
            return value::of_error(error_code::div0);
        x = std::pow(a, b);
        break;
    default: break;
    }
    // An overflow, or a NaN such as `std::pow` of a negative base to a fractional power, gives
    // #NUM!.
    return std::isfinite(x) ? value::of(x) : value::of_error(error_code::num);
}

// An argument's value at (r, c) of an array computation: a single row or column, or a
// single value, serves every row or column; beyond an array's size it is #N/A.
value item_at(const value& v, int r, int c)
{
    if (v.kind != value::array)
        return v;
    const array_values& a = *v.items;
    // For example, a 1×3 array read at (2, 1) gives its item (0, 1).
    const int rr = a.rows == 1 ? 0 : r, cc = a.columns == 1 ? 0 : c;
    if (rr >= a.rows || cc >= a.columns)
        return value::of_error(error_code::na);
    return a.get(rr, cc);
}

// The shape of an array computation over these values; false when none is an array or
// the result would be too large.
bool array_shape(std::initializer_list<const value*> values, int& rows, int& columns, bool& too_large)
{
    rows = columns = 0;
    too_large = false;
    for (const value* v : values)
        if (v->kind == value::array) {
            // The shape is the largest of each dimension; for example, 3×1 with 1×4 gives 3×4.
            rows = std::max(rows, v->items->rows);
            columns = std::max(columns, v->items->columns);
        }
    if (rows == 0)
        return false;
    too_large = (long long)rows * columns > max_array_values;
    return true;
}

// Items are produced row by row, in the order `array_values` stores them.
template <class F>
value build_array(int rows, int columns, F&& item)
{
    auto out = std::make_shared<array_values>();
    out->rows = rows;
    out->columns = columns;
    out->at.reserve(std::size_t(rows) * std::size_t(columns));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            out->at.push_back(item(r, c));
    return value::of_array(std::move(out));
}

}  // namespace

// Called in array mode for a function that does not take arrays; the function runs once per item
// of the combined shape.
value evaluator::lifted_call(const node& n)
{
    // Arguments are evaluated once: arrays (and areas, which are arrays here) go in value
    // by value, single cells stay references for the functions that look at the cell.
    std::vector<node> args = n.args;
    std::vector<value> values(args.size());
    int rows = 0, columns = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A missing argument keeps its missing node.
        if (args[i].op == node::missing)
            continue;
        value v = eval_arg(args[i]);
        if (v.kind == value::reference && v.ref.size() > 1)
            v = deref(v);
        // A single-cell reference node is left unchanged, so the function body evaluates it again
        // itself.
        if (v.kind == value::reference)
            continue;
        if (v.kind == value::array) {
            rows = std::max(rows, v.items->rows);
            columns = std::max(columns, v.items->columns);
        }
        // The argument node is replaced by a constant, so the function sees this value without
        // evaluating the argument again.
        args[i] = node{};
        args[i].constant_value = v;
        values[i] = std::move(v);
    }
    const function_body body = function_at(n.function).body;
    // With no array among the arguments, the function runs once on the values already evaluated.
    if (rows == 0)
        return body(*this, args);
    if ((long long)rows * columns > max_array_values)
        return value::of_error(error_code::num);
    return build_array(rows, columns, [&](int r, int c) {
        for (std::size_t i = 0; i < args.size(); ++i)
            if (values[i].kind == value::array)
                args[i].constant_value = item_at(values[i], r, c);
        value x = deref(body(*this, args));
        // A function that itself returns an array contributes only its first item to each place.
        return x.kind == value::array ? item_at(x, 0, 0) : x;
    });
}

value evaluator::eval_arg(const node& n)
{
    // The guard counts every nested node and undoes the count even when `too_deep` passes through.
    struct level {
        int& d;
        explicit level(int& x) : d(++x) {}
        ~level() { --d; }
    } const counted(node_depth);
    switch (n.op) {
    case node::constant: return n.constant_value;
    case node::reference: return value::of_ref(n.ref);
    case node::missing: return {};
    case node::call: {
        // In array mode, a function that does not take arrays is lifted over its arguments item by
        // item.
        if (array_mode && !takes_arrays(n.function))
            return lifted_call(n);
        // SUMPRODUCT computes with arrays in any formula, as the office programs do.
        static const int sumproduct = find_function(QStringLiteral("SUMPRODUCT"));
        if (array_mode || n.function != sumproduct)
            return function_at(n.function).body(*this, n.args);
        // Array mode holds only while SUMPRODUCT's own arguments are evaluated.
        array_mode = true;
        value v = function_at(n.function).body(*this, n.args);
        array_mode = false;
        return v;
    }
    case node::negate:
    case node::percent: {
        const value v = eval(n.args[0]);
        // Negation and percent apply item by item over an array.
        if (v.kind == value::array) {
            if ((long long)v.items->rows * v.items->columns > max_array_values)
                return value::of_error(error_code::num);
            return build_array(v.items->rows, v.items->columns,
                               [&](int r, int c) { return apply_unary(n.op, v.items->get(r, c)); });
        }
        return apply_unary(n.op, v);
    }
    case node::binary: break;
    }
    if (n.args[0].op != node::binary) {
        const value l = eval(n.args[0]);
        return binary_result(n, l, eval(n.args[1]));
    }
    // A long chain such as 1+1+...+1 nests to the left: walk its left spine in a loop, so
    // that its length costs no stack (operands still evaluate left to right).
    std::vector<const node*> spine{&n};
    // For example, for 1+2+3 the spine is [(…)+3, 1+2]. The accumulator starts at 1, becomes 3,
    // and then becomes 6.
    while (spine.back()->args[0].op == node::binary)
        spine.push_back(&spine.back()->args[0]);
    value acc = eval(spine.back()->args[0]);
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
        const value r = eval((*it)->args[1]);
        acc = binary_result(**it, acc, r);
        // Intermediate results are dereferenced; the outermost one is returned as the unchained
        // path returns it.
        if (*it != &n)
            acc = deref(acc);
    }
    return acc;
}

// If either side is an array, the operator applies item by item over the combined shape, and one
// that is too large gives #NUM!.
value evaluator::binary_result(const node& n, const value& l, const value& r)
{
    int rows = 0, columns = 0;
    bool too_large = false;
    if (array_shape({&l, &r}, rows, columns, too_large)) {
        if (too_large)
            return value::of_error(error_code::num);
        return build_array(rows, columns,
                           [&](int i, int j) { return apply_binary(n.bop, item_at(l, i, j), item_at(r, i, j)); });
    }
    return apply_binary(n.bop, l, r);
}

// ---- The calculation ----

namespace {

std::vector<QString> sheet_names(const std::vector<std::unique_ptr<sheet>>& sheets)
{
    std::vector<QString> names;
    for (const auto& s : sheets)
        names.push_back(s->name);
    return names;
}

// Ids follow the storage order of sheet, then column, then row; every new formula starts dirty, so
// the first calculation evaluates all of them.
std::unique_ptr<formula_engine> build_engine(const std::vector<std::unique_ptr<sheet>>& sheets)
{
    auto engine = std::make_unique<formula_engine>();
    engine->names = sheet_names(sheets);
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        const sheet& sh = *sheets[s];
        for (std::size_t k = 0; k < sh.columns.size(); ++k) {
            const column& col = sh.columns[k];
            for (std::size_t i = 0; i < col.rows.size(); ++i)
                if (col.cells[i].kind == cell_kind::formula)
                    engine->add(int(s), int(col.rows[i]), int(sh.column_numbers[k]), sh.strings[col.cells[i].slot],
                                col.cells[i].slot);
        }
    }
    return engine;
}

// An empty value, reference or array is stored as the number 0. A logical value keeps both its
// number and its text.
formula_value stored(const value& v)
{
    switch (v.kind) {
    case value::number: return {formula_value::is_number, v.num, {}};
    case value::boolean:
        return {formula_value::is_boolean, v.num, v.num != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE")};
    case value::text: return {formula_value::is_text, 0, v.str};
    case value::error: return {formula_value::is_error, 0, error_text(v.code)};
    default: return {formula_value::is_number, 0, {}};
    }
}

}  // namespace

void calculate_formulas(const std::vector<std::unique_ptr<sheet>>& sheets, formula_cache& cache)
{
    // A fresh engine forgets the last loop found, since every formula is about to be evaluated
    // again.
    if (!cache.engine || cache.rebuild) {
        cache.circular.reset();
        cache.engine = build_engine(sheets);
        cache.rebuild = false;
    } else {
        formula_engine& e = *cache.engine;
        std::vector<std::array<int, 3>> seeds;
        // Each pending address is re-marked along with its dependents. Where the formula text is
        // unchanged, the formula is only made dirty; otherwise the old one is removed and any new
        // formula is entered.
        for (const auto& [s, row, column] : cache.pending) {
            if (s < 0 || std::size_t(s) >= sheets.size())
                continue;
            const sheet& sh = *sheets[std::size_t(s)];
            const cell* x = sh.find(row, column);
            const auto it = e.at.find(key_of(s, row, column));
            const bool is_formula = x && x->kind == cell_kind::formula;
            if (it != e.at.end() && is_formula && e.cells[std::size_t(it->second)].source == sh.strings[x->slot]) {
                e.cells[std::size_t(it->second)].state = dirty;
                e.dirty_list.push_back(it->second);
            } else {
                e.remove(s, row, column);
                if (is_formula)
                    e.add(s, row, column, sh.strings[x->slot], x->slot);
            }
            seeds.push_back({s, row, column});
        }
        // Volatile formulas, and whatever depends on them, are made dirty in every calculation.
        for (int id : e.volatiles)
            if (e.cells[std::size_t(id)].alive) {
                e.cells[std::size_t(id)].state = dirty;
                e.dirty_list.push_back(id);
                seeds.push_back({e.cells[std::size_t(id)].sheet, e.cells[std::size_t(id)].row,
                                 e.cells[std::size_t(id)].column});
            }
        e.mark_dependents(std::move(seeds));
        // Replaced formulas leave entries behind; past a point a fresh copy is cheaper.
        if (e.dead > 1000 && e.dead > int(e.at.size())) {
            cache.engine = build_engine(sheets);
        }
    }
    cache.pending.clear();
    formula_engine& e = *cache.engine;
    // In the order of the ids (the storage order for a fresh copy), so that inputs tend
    // to come before the formulas that use them.
    std::vector<int> order;
    order.reserve(e.dirty_list.size());
    // When more than an eighth of the formulas are listed, a scan of all cells costs less than
    // sorting. For example, 20,000 entries among 100,000 cells leads to a scan.
    if (e.dirty_list.size() * 8 > e.cells.size()) {
        for (std::size_t i = 0; i < e.cells.size(); ++i)
            if (e.cells[i].alive && e.cells[i].state == dirty)
                order.push_back(int(i));
    } else {
        order = e.dirty_list;
        std::sort(order.begin(), order.end());
        order.erase(std::unique(order.begin(), order.end()), order.end());
    }
    e.dirty_list.clear();

    // Each formula in `order` is evaluated on a stack. When the depth limit is hit, the formula
    // that was too deep is pushed and evaluated first, and then the one below it is tried again.
    evaluator ev(sheets, e);
    for (int id : order) {
        if (!e.cells[std::size_t(id)].alive || e.cells[std::size_t(id)].state == clean)
            continue;
        std::vector<int> stack{id};
        while (!stack.empty()) {
            const int top = stack.back();
            formula_cell& f = e.cells[std::size_t(top)];
            if (f.state == clean) {
                stack.pop_back();
                continue;
            }
            // A formula left `waiting` by an earlier restart must be `dirty` again before it can
            // be evaluated.
            f.state = dirty;
            ev.depth = 0;
            ev.node_depth = 0;
            ev.path.clear();
            try {
                ev.formula_result(top);
                stack.pop_back();
            } catch (const too_deep& d) {
                // Formulas on the abandoned path were left `running` and become `dirty`. Those on
                // the stack become `waiting`, so a loop through them is still found.
                for (int p : ev.path)
                    e.cells[std::size_t(p)].state = dirty;
                for (int p : stack)
                    e.cells[std::size_t(p)].state = waiting;
                stack.push_back(d.id);
            }
        }
    }
    // Looked for only when this calculation met a loop or the last one had one.
    if (ev.circular_seen || cache.circular) {
        cache.circular.reset();
        // Records the first live formula, by id, whose result is a circular error.
        for (const formula_cell& f : e.cells)
            if (f.alive && f.result.kind == value::error && f.result.code == error_code::circular) {
                cache.circular = std::array<int, 3>{f.sheet, f.row, f.column};
                break;
            }
    }
    // Results go into the sheets only for the formulas in `order`, in their text slots.
    for (int id : order) {
        const formula_cell& f = e.cells[std::size_t(id)];
        if (!f.alive)
            continue;
        sheet& sh = *sheets[std::size_t(f.sheet)];
        const cell* x = sh.find(f.row, f.column);
        if (x && x->kind == cell_kind::formula)
            sh.results[x->slot] = stored(f.result);
    }
}

}  // namespace workbook::detail

namespace workbook {

namespace {

// The '.' counts as a word character, so the "E3" in "1.5E3" is not taken for a reference.
bool word_char(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.'); }

// Letters count in base 26 from A = 1; for example, "AB" gives 1 × 26 + 2 = 28.
int column_number(const QString& letters)
{
    int n = 0;
    for (QChar ch : letters)
        n = n * 26 + (ch.toUpper().unicode() - u'A' + 1);
    return n;
}

// Reverses `column_number`. For example, 28 gives r = 1 ('B') and then r = 0 ('A'), so "AB"; 26
// gives "Z".
QString column_letters(int n)
{
    QString s;
    while (n > 0) {
        const int r = (n - 1) % 26;
        s.prepend(QChar(u'A' + r));
        n = (n - 1) / 26;
    }
    return s;
}

}  // namespace

// Returns the formula with its relative references moved. For example, "=A1+$B$2" moved from (1,
// 1) to (3, 2) becomes "=B3+$B$2".
QString move_formula(const QString& formula, int from_row, int from_column, int to_row, int to_column)
{
    // A1 references outside string literals move by the offset unless fixed by "$".
    const int dr = to_row - from_row, dc = to_column - from_column;
    QString out;
    const qsizetype n = formula.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = formula[i];
        if (ch == QLatin1Char('"')) {  // a string literal, "" inside
            qsizetype j = i + 1;
            // A doubled quote is skipped as an escaped quote; the scan stops at a quote not
            // followed by another, and an unclosed string is copied to the end.
            while (j < n && !(formula[j] == QLatin1Char('"') && (j + 1 >= n || formula[j + 1] != QLatin1Char('"'))))
                j += formula[j] == QLatin1Char('"') ? 2 : 1;
            out += formula.mid(i, std::min(j + 1, n) - i);
            i = j + 1;
            continue;
        }
        if (ch == QLatin1Char('\'')) {  // a quoted sheet name
            // The name up to the next quote is copied unchanged; an unclosed one runs to the end.
            const qsizetype j = formula.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype e = j < 0 ? n : j + 1;
            out += formula.mid(i, e - i);
            i = e;
            continue;
        }
        const bool starts = i == 0 || !word_char(formula[i - 1]);
        if (starts && (ch == QLatin1Char('$') || ch.isLetter())) {
            qsizetype j = i;
            const bool fixed_column = formula[j] == QLatin1Char('$');
            if (fixed_column)
                ++j;
            const qsizetype letters_at = j;
            // Up to four letters are read so that a four-letter word is not taken as a reference;
            // only one to three letters can form a reference.
            while (j < n && j - letters_at < 4 && formula[j].unicode() < 128 && formula[j].isLetter())
                ++j;
            const QString letters = formula.mid(letters_at, j - letters_at);
            bool fixed_row = false;
            if (j < n && formula[j] == QLatin1Char('$')) {
                fixed_row = true;
                ++j;
            }
            const qsizetype digits_at = j;
            while (j < n && formula[j].isDigit() && j - digits_at < 8)
                ++j;
            const QString digits = formula.mid(digits_at, j - digits_at);
            // A following '(' or '!' means a function or sheet name, so neither "LOG10(" nor
            // "Sheet1!" is moved.
            const bool ends = j >= n || (!word_char(formula[j]) && formula[j] != QLatin1Char('(') &&
                                         formula[j] != QLatin1Char('!'));
            if (!letters.isEmpty() && letters.size() <= 3 && !digits.isEmpty() && ends) {
                int c = column_number(letters), r = digits.toInt();
                if (!fixed_column)
                    c += dc;
                if (!fixed_row)
                    r += dr;
                // A reference moved off the sheet becomes #REF!; for example, A1 moved up one row.
                if (c < 1 || c > max_columns || r < 1 || r > max_rows) {
                    out += QStringLiteral("#REF!");
                } else {
                    out += (fixed_column ? QStringLiteral("$") : QString()) + column_letters(c) +
                           (fixed_row ? QStringLiteral("$") : QString()) + QString::number(r);
                }
                i = j;
                continue;
            }
            // Not a reference: copy the word whole.
            qsizetype e = i + 1;
            // The rest of the word is copied as well, so letters and digits inside it are never
            // scanned again as a reference.
            while (e < n && word_char(formula[e]))
                ++e;
            out += formula.mid(i, e - i);
            i = e;
            continue;
        }
        out += ch;
        ++i;
    }
    return out;
}

}  // namespace workbook
