// The functions formulas may call, with the office programs' definitions: how arguments
// are taken (numbers in references, texts that read as numbers typed directly), which
// errors they give and how errors pass through.
#include "workbook/formula_eval.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>

namespace workbook::detail {

namespace {

using args_t = std::vector<node>;

// Wraps an error code as an error value, so the functions below can return it in one short call.
value err(error_code e) { return value::of_error(e); }

// An argument counts as given only when its slot exists and is not a missing node, such as the
// empty second slot in "ROUND(1,)".
bool present(const args_t& a, std::size_t i) { return i < a.size() && a[i].op != node::missing; }

// A numeric argument; false with the error in out when it is not one.
bool number_arg(evaluator& ev, const node& n, double& x, value& out)
{
    // eval makes the argument a scalar, so a one-cell reference yields its cell's value; to_number
    // then converts it or reports which error stands in the way.
    const error_code e = to_number(ev.eval(n), x);
    if (e != error_code::none) {
        out = err(e);
        return false;
    }
    return true;
}

// An absent argument yields the fallback and leaves ok as it was. Because ok is combined with &&,
// once it is false no later argument is evaluated, so out keeps the first error and x stays 0.
double or_default(evaluator& ev, const args_t& a, std::size_t i, double fallback, value& out, bool& ok)
{
    if (!present(a, i))
        return fallback;
    double x = 0;
    ok = ok && number_arg(ev, a[i], x, out);
    return x;
}

// Infinite and NaN results, for instance from overflow, become #NUM!.
value checked(double x) { return std::isfinite(x) ? value::of(x) : err(error_code::num); }

// Visits the numbers of the arguments as SUM takes them: numbers in references (texts,
// logical values and empty cells there are left out), direct arguments converted.
template <class F>
error_code each_number(evaluator& ev, const args_t& args, F&& f)
{
    // Missing slots are skipped. A reference or array is walked cell by cell; any other argument
    // is converted like a typed value.
    for (const node& n : args) {
        if (n.op == node::missing)
            continue;
        // eval_arg keeps references as references, so a whole area can be walked instead of being
        // reduced to one cell.
        const value v = ev.eval_arg(n);
        if (v.kind == value::reference || v.kind == value::array) {
            error_code e = error_code::none;
            // Inside an area only numbers are summed; texts and logical values are skipped. The
            // first error cell stops the walk, and that error becomes the result of the whole
            // call.
            ev.for_each_item(v, [&](int, int, const value& c) {
                if (c.kind == value::number)
                    f(c.num);
                else if (c.kind == value::error) {
                    e = c.code;
                    return false;
                }
                return true;
            });
            if (e != error_code::none)
                return e;
            continue;
        }
        // A direct argument goes through to_number, so "3" typed as text counts as 3, and text
        // that does not read as a number ends the call with its error.
        double x = 0;
        if (const error_code e = to_number(v, x); e != error_code::none)
            return e;
        f(x);
    }
    return error_code::none;
}

// Gathers every number the way SUM would see it, for functions that need the whole list, such as
// sorting for MEDIAN or two passes for variance.
error_code collect(evaluator& ev, const args_t& args, std::vector<double>& out)
{
    return each_number(ev, args, [&](double x) { out.push_back(x); });
}

// Neumaier's compensated sum.
struct sum_t {
    // s is the running sum. c collects the low-order parts that each addition to s loses.
    double s = 0, c = 0;
    void add(double x)
    {
        const double t = s + x;
        // The lost part comes from whichever operand is smaller in magnitude. Example 1e16, 1,
        // -1e16: adding 1 leaves s at 1e16 and c at 1; adding -1e16 makes s 0 and adds nothing to
        // c; get returns 1 rather than 0.
        c += std::fabs(s) >= std::fabs(x) ? (s - t) + x : (x - t) + s;
        s = t;
    }
    double get() const { return s + c; }
};

// The optional domain test runs before f, so SQRT(-1) becomes #NUM! instead of computing NaN.
// Results that overflow are caught by checked.
value unary(evaluator& ev, const args_t& a, double (*f)(double), bool (*domain)(double) = nullptr)
{
    double x = 0;
    value out;
    if (!number_arg(ev, a[0], x, out))
        return out;
    if (domain && !domain(x))
        return err(error_code::num);
    return checked(f(x));
}

// ---- Rounding ----

// The value read back from its 15 significant digits, so that 2.675 * 100 counts as 267.5.
double snap15(double x)
{
    // Zero, infinities and NaN are returned unchanged, since they have no digits to snap.
    if (!std::isfinite(x) || x == 0)
        return x;
    char buf[40];
    // General format with precision 15 writes at most 15 significant digits, and reading that text
    // back drops binary noise. 267.49999999999997 becomes "267.5", so ROUND(2.675, 2) gives 2.68.
    const auto end = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 15).ptr;
    double y = x;
    // If the read fails, y keeps x and the value is left as it was.
    std::from_chars(buf, end, y);
    return y;
}

// half_away is ROUND, away is ROUNDUP, and toward_zero is ROUNDDOWN and TRUNC.
enum class rounding { half_away, away, toward_zero };

double round_to(double x, double digits, rounding mode)
{
    // Digits are truncated toward zero, so 1.9 becomes 1 and -2.5 becomes -2. They are clamped to
    // ±308 so that 10^|d| stays finite.
    const int d = int(std::clamp(std::trunc(digits), -308.0, 308.0));
    const double p = std::pow(10.0, std::abs(d));
    // Negative digits divide instead of multiplying. ROUND(1234, -2) scales to 12.34, rounds to 12
    // and scales back to 1200.
    double y = d >= 0 ? x * p : x / p;
    // From 2^52 upward every double is already whole, and an overflowed scale is infinite; both
    // cases return x untouched.
    if (!std::isfinite(y) || std::fabs(y) >= 4503599627370496.0)  // 2^52: nothing to round
        return x;
    y = snap15(y);
    switch (mode) {
    case rounding::half_away: y = std::round(y); break;
    case rounding::away: y = y < 0 ? std::floor(y) : std::ceil(y); break;
    case rounding::toward_zero: y = std::trunc(y); break;
    }
    // Undoes the scaling with the opposite operation.
    return d >= 0 ? y / p : y * p;
}

// Digits default to 0 when the second argument is absent, which lets one-argument TRUNC share this
// path.
value fn_round_any(evaluator& ev, const args_t& a, rounding mode)
{
    double x = 0, d = 0;
    value out;
    if (!number_arg(ev, a[0], x, out))
        return out;
    bool ok = true;
    d = or_default(ev, a, 1, 0, out, ok);
    if (!ok)
        return out;
    return checked(round_to(x, d, mode));
}

// A quotient whole to 15 digits counts as whole (0.3 / 0.1 is 3).
double whole_quotient(double q, bool up)
{
    // A quotient within a relative 1e-12 of a whole number snaps to it. FLOOR(0.3, 0.1) divides to
    // 2.9999999999999996, which snaps to 3 and gives 0.3 rather than 0.2.
    const double r = std::round(q);
    if (std::fabs(q - r) <= 1e-12 * std::max(1.0, std::fabs(q)))
        return r;
    return up ? std::ceil(q) : std::floor(q);
}

// ---- Numbers of references as grids, for functions over pairs ----

struct grid {
    // Shape of the source: 1 by 1 for a single value.
    int rows = 1, columns = 1;
    // Numbers row by row, 0 where the place holds no number.
    std::vector<double> v;
    std::vector<std::uint8_t> ok;  // a number at that place
    // The first error met, in visit order.
    error_code e = error_code::none;
};

// A grid may hold at most 2^22 places (4,194,304); a larger reference gives #NUM! before any
// memory is allocated.
constexpr long long largest_grid = 1LL << 22;

// Turns an argument into a row-major grid of numbers with a flag for each place, so paired
// functions can line up places by position.
grid grid_of(evaluator& ev, const node& n)
{
    grid g;
    const value v = ev.eval_arg(n);
    if (v.kind == value::reference) {
        if (v.ref.size() > largest_grid) {
            g.e = error_code::num;
            return g;
        }
        // Places are zero-filled first, so cells that are not stored keep ok 0 and take no part in
        // pairing.
        g.rows = v.ref.bottom - v.ref.top + 1;
        g.columns = v.ref.right - v.ref.left + 1;
        g.v.assign(std::size_t(v.ref.size()), 0);
        g.ok.assign(std::size_t(v.ref.size()), 0);
        ev.for_each_cell(v.ref, [&](int r, int c, const value& x) {
            // Row-major index from the area's corner. In B2:C3 the cell C3 (row 3, column 3) lands
            // at (3-2)*2 + (3-2) = 3.
            const std::size_t i = std::size_t(r - v.ref.top) * std::size_t(g.columns) + std::size_t(c - v.ref.left);
            if (x.kind == value::number) {
                g.v[i] = x.num;
                g.ok[i] = 1;
            } else if (x.kind == value::error && g.e == error_code::none) {
                g.e = x.code;
            }
            return true;
        });
        return g;
    }
    // An array's items are already stored row by row, so indices carry over one for one.
    if (v.kind == value::array && v.items) {
        g.rows = v.items->rows;
        g.columns = v.items->columns;
        g.v.assign(v.items->at.size(), 0);
        g.ok.assign(v.items->at.size(), 0);
        for (std::size_t i = 0; i < v.items->at.size(); ++i) {
            const value& x = v.items->at[i];
            if (x.kind == value::number) {
                g.v[i] = x.num;
                g.ok[i] = 1;
            } else if (x.kind == value::error && g.e == error_code::none) {
                g.e = x.code;
            }
        }
        return g;
    }
    // A single value becomes a 1-by-1 grid. Logical values count as their 1 or 0, text gives
    // #VALUE!, and an empty value is a place without a number.
    g.v.assign(1, 0);
    g.ok.assign(1, 0);
    if (v.kind == value::error) {
        g.e = v.code;
    } else if (v.kind == value::number || v.kind == value::boolean) {
        g.v[0] = v.num;
        g.ok[0] = 1;
    } else if (v.kind == value::text) {
        g.e = error_code::value;
    }
    return g;
}

struct pairs_t {
    std::vector<double> x, y;
    error_code e = error_code::none;
};

// The places where both hold numbers; grids of different sizes give #N/A.
pairs_t pairs_of(evaluator& ev, const node& ny, const node* nx)
{
    // Builds the x and y lists that line fitting and correlation use.
    pairs_t p;
    grid gy = grid_of(ev, ny);
    grid gx;
    if (nx) {
        gx = grid_of(ev, *nx);
    } else {  // 1, 2, 3, ...
        gx.rows = gy.rows;
        gx.columns = gy.columns;
        gx.v.resize(gy.v.size());
        gx.ok.assign(gy.v.size(), 1);
        for (std::size_t i = 0; i < gx.v.size(); ++i)
            gx.v[i] = double(i + 1);
    }
    // An error in y is reported ahead of one in x.
    if (gy.e != error_code::none || gx.e != error_code::none) {
        p.e = gy.e != error_code::none ? gy.e : gx.e;
        return p;
    }
    // Only the place counts must agree, not the shapes, so a 2-by-3 and a 3-by-2 pair up place by
    // place.
    if (gy.v.size() != gx.v.size()) {
        p.e = error_code::na;
        return p;
    }
    // A place is dropped from both lists unless both grids hold a number there, which keeps x[i]
    // and y[i] from the same place.
    for (std::size_t i = 0; i < gy.v.size(); ++i)
        if (gy.ok[i] && gx.ok[i]) {
            p.x.push_back(gx.v[i]);
            p.y.push_back(gy.v[i]);
        }
    return p;
}

// Means, plus the sums of squared and cross deviations from them, for n pairs.
struct line_fit {
    double mean_x = 0, mean_y = 0, sxx = 0, syy = 0, sxy = 0;
    std::size_t n = 0;
};

// Makes two passes: the means first, then the deviations around them, which avoids the
// cancellation of raw sums of squares. With no pairs everything stays zero.
line_fit fit(const pairs_t& p)
{
    line_fit f;
    f.n = p.x.size();
    if (f.n == 0)
        return f;
    sum_t sx, sy;
    for (std::size_t i = 0; i < f.n; ++i) {
        sx.add(p.x[i]);
        sy.add(p.y[i]);
    }
    f.mean_x = sx.get() / double(f.n);
    f.mean_y = sy.get() / double(f.n);
    sum_t xx, yy, xy;
    for (std::size_t i = 0; i < f.n; ++i) {
        const double dx = p.x[i] - f.mean_x, dy = p.y[i] - f.mean_y;
        xx.add(dx * dx);
        yy.add(dy * dy);
        xy.add(dx * dy);
    }
    f.sxx = xx.get();
    f.syy = yy.get();
    f.sxy = xy.get();
    return f;
}

// ---- Criteria (COUNTIF, SUMIF, AVERAGEIF) ----

struct criterion {
    // The comparison a criterion applies; a criterion without an operator prefix is eq.
    enum op_t { eq, ne, lt, gt, le, ge } op = eq;
    value target;  // number, logical value or text
    std::optional<QRegularExpression> pattern;

    // MATCH's form: the value itself, wildcards for a text.
    criterion(const value& c, bool literal)
    {
        // The lookup value is used as it is. Text gets a wildcard pattern only when it contains *,
        // ? or ~.
        target = c;
        if (c.kind == value::text && (c.str.contains(u'*') || c.str.contains(u'?') || c.str.contains(u'~')))
            pattern = wildcard(c.str);
        (void)literal;
    }

    // Reads a COUNTIF/SUMIF criterion such as ">=5", "<>apple" or "a*".
    explicit criterion(const value& c)
    {
        if (c.kind != value::text) {
            // A non-text criterion is matched for equality as given. An empty one becomes the
            // number 0, so it matches cells holding 0.
            target = c.kind == value::empty ? value::of(0) : c;
            return;
        }
        QString t = c.str;
        static const struct {
            const char* prefix;
            op_t op;
        } ops[] = {{"<=", le}, {">=", ge}, {"<>", ne}, {"<", lt}, {">", gt}, {"=", eq}};
        for (const auto& o : ops)
            if (t.startsWith(QLatin1String(o.prefix))) {
                op = o.op;
                // The operator is cut off and the rest is read as the target.
                t = t.mid(qsizetype(std::strlen(o.prefix)));
                break;
            }
        bool numeric = false;
        // Spaces around a number are ignored, so ">= 5" targets 5. A blank remainder is never
        // taken as a number.
        const double x = t.trimmed().toDouble(&numeric);
        if (numeric && !t.trimmed().isEmpty()) {
            target = value::of(x);
        } else if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ||
                   t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
            target = value::of_bool(t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0);
        } else {
            target = value::of_text(t);
            // Wildcards apply only to = and <>; "<a*" compares against the literal text "a*".
            if ((op == eq || op == ne) && (t.contains(u'*') || t.contains(u'?') || t.contains(u'~')))
                pattern = wildcard(t);
        }
    }

    // Turns * into any run and ? into one character, and makes ~ escape the next character. "a?c*"
    // becomes "a.c.*", anchored and case-insensitive; dots match newlines too. A trailing ~ stays
    // literal.
    static QRegularExpression wildcard(const QString& t)
    {
        QString re;
        for (qsizetype i = 0; i < t.size(); ++i) {
            const QChar ch = t[i];
            if (ch == u'~' && i + 1 < t.size())
                re += QRegularExpression::escape(QString(t[++i]));
            else if (ch == u'*')
                re += QStringLiteral(".*");
            else if (ch == u'?')
                re += u'.';
            else
                re += QRegularExpression::escape(QString(ch));
        }
        return QRegularExpression(QRegularExpression::anchoredPattern(re),
                                  QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    }

    // A text target compares only with text or empty cells; an empty cell compares as "", so the
    // criterion "=" matches empty cells. Other targets need the same kind and nearly equal values,
    // with logical values held as 1 or 0.
    bool equal(const value& v) const
    {
        if (target.kind == value::text) {
            const QString t = v.kind == value::text ? v.str : v.kind == value::empty ? QString() : QString();
            if (v.kind != value::text && v.kind != value::empty)
                return false;
            return pattern ? pattern->match(t).hasMatch() : t.compare(target.str, Qt::CaseInsensitive) == 0;
        }
        if (v.kind != target.kind)
            return false;
        return nearly_equal(v.num, target.num);
    }

    // Error cells never match, not even under <>. For <>, empty cells do match, since they are not
    // equal to the target.
    bool matches(const value& v) const
    {
        if (v.kind == value::error)
            return false;
        switch (op) {
        case eq: return equal(v);
        case ne: return !equal(v);
        default: break;
        }
        // Ordering tests compare only values of the same kind. A bare "<" or ">" leaves an empty
        // text target, and that matches nothing.
        if (v.kind != target.kind || (target.kind == value::text && target.str.isEmpty()))
            return false;
        // The sign of compare_values decides each ordering test.
        const int c = compare_values(v, target);
        switch (op) {
        case lt: return c < 0;
        case gt: return c > 0;
        case le: return c <= 0;
        case ge: return c >= 0;
        default: return false;
        }
    }
};

// Visits the places of an area that match: the stored cells, and the empty places too when
// the criterion takes empty cells (areas up to a million places).
template <class F>
void each_match(evaluator& ev, const area& a, const criterion& c, F&& f)
{
    // Probes the criterion with an empty value. Only if an empty place would match must the places
    // without stored cells be visited at all.
    const bool empties = c.matches(value{});
    // When empties do not match, or the area is larger than 2^20 (1,048,576) places, only stored
    // cells are visited; in the large case empty places are not counted.
    if (!empties || a.size() > (1LL << 20)) {
        ev.for_each_cell(a, [&](int r, int col, const value& v) {
            if (c.matches(v))
                f(r, col);
            return true;
        });
        return;
    }
    // Visits every place column by column, through cell_value, so empty places are tested too.
    for (int col = a.left; col <= a.right; ++col)
        for (int r = a.top; r <= a.bottom; ++r)
            if (c.matches(ev.cell_value(a.sheet, r, col)))
                f(r, col);
}

value fn_if_aggregate(evaluator& ev, const args_t& a, bool average)
{
    // The range must be a reference, because matched places are mapped to the sum range by their
    // offsets from the corner.
    const value range = ev.eval_arg(a[0]);
    if (range.kind != value::reference)
        return err(error_code::value);
    // An error in the criterion is returned as it is.
    const value crit = ev.eval(a[1]);
    if (crit.is_error())
        return crit;
    const criterion c(crit);
    // Only the sheet and the top-left corner are taken from the sum range; its size follows the
    // criteria range. With range A1:A3 and sum range C5:D9, the sum comes from C5:C7.
    area target = range.ref;
    if (present(a, 2)) {
        const value s = ev.eval_arg(a[2]);
        if (s.kind != value::reference)
            return err(error_code::value);
        target.sheet = s.ref.sheet;
        target.top = s.ref.top;
        target.left = s.ref.left;
    }
    sum_t sum;
    long long n = 0;
    error_code e = error_code::none;
    each_match(ev, range.ref, c, [&](int r, int col) {
        // Same offset from the corner in the sum range: the match at A2 reads C6.
        const value v = ev.cell_value(target.sheet, r - range.ref.top + target.top, col - range.ref.left + target.left);
        if (v.kind == value::number) {
            sum.add(v.num);
            ++n;
        } else if (v.kind == value::error && e == error_code::none) {
            e = v.code;
        }
    });
    if (e != error_code::none)
        return err(e);
    if (average)
        return n ? value::of(sum.get() / double(n)) : err(error_code::div0);
    return value::of(sum.get());
}

// ---- Lookups ----

// The 0-based place of x along a one-row or one-column area by MATCH's rule, or -1.
long long lookup(evaluator& ev, const value& x, const area& a, int type)
{
    // A one-column area is searched down its rows, any other area along its columns. A single cell
    // is place 0 either way.
    const bool vertical = a.left == a.right;
    // Text lookups compare case-insensitively and may use wildcards.
    const criterion exact(x, true);
    long long found = -1;
    ev.for_each_cell(a, [&](int r, int c, const value& v) {
        const long long place = vertical ? r - a.top : c - a.left;
        // Exact search returns the first equal place. Non-text values must be the same kind and
        // nearly equal.
        if (type == 0) {
            if (x.kind == value::text ? exact.equal(v) : (v.kind == x.kind && nearly_equal(v.num, x.num))) {
                found = place;
                return false;
            }
            return true;
        }
        // Sorted search compares only values of the same group: text with text, logical with
        // logical, numbers with numbers. Errors and empty cells are skipped.
        const bool comparable = (v.kind == value::text) == (x.kind == value::text) &&
                                (v.kind == value::boolean) == (x.kind == value::boolean) &&
                                v.kind != value::error && v.kind != value::empty;
        if (!comparable)
            return true;
        const int cmp = compare_values(v, x);
        // Type 1 keeps the last place not greater than x. In 10, 20, 30 with x = 25 it keeps place
        // 1 and stops at 30. Type -1 does the same with not less than x, for descending data.
        if (type > 0 ? cmp <= 0 : cmp >= 0) {
            found = place;
            return true;
        }
        return false;  // past the place in sorted data
    });
    return found;
}

value fn_lookup_table(evaluator& ev, const args_t& a, bool vertical)
{
    // An error in the lookup value is returned at once.
    const value x = ev.eval(a[0]);
    if (x.is_error())
        return x;
    const value table = ev.eval_arg(a[1]);
    if (table.kind != value::reference)
        return err(error_code::value);
    double index = 0;
    value out;
    if (!number_arg(ev, a[2], index, out))
        return out;
    // The column or row number is truncated, so 2.9 picks the second.
    index = std::trunc(index);
    bool approximate = true;
    // Any nonzero fourth argument means approximate search; zero means exact. Text that does not
    // read as a number returns its error.
    if (a.size() > 3) {
        const value m = ev.eval(a[3]);
        double mv = 0;
        if (const error_code e = to_number(m, mv); e != error_code::none)
            return err(e);
        approximate = mv != 0;
    }
    const area& t = table.ref;
    // VLOOKUP's index counts columns of the table, HLOOKUP's counts rows.
    const double extent = vertical ? t.right - t.left + 1 : t.bottom - t.top + 1;
    // An index below 1 is #VALUE!; one past the table's edge is #REF!.
    if (index < 1)
        return err(error_code::value);
    if (index > extent)
        return err(error_code::ref);
    // The search runs down the first column for VLOOKUP, or along the first row for HLOOKUP.
    area key = t;
    if (vertical)
        key.right = key.left;
    else
        key.bottom = key.top;
    const long long place = lookup(ev, x, key, approximate ? 1 : 0);
    if (place < 0)
        return err(error_code::na);
    // The found offset and the index give the result cell. VLOOKUP over B2:D9 with index 3 and
    // place 4 reads D6.
    return vertical ? ev.cell_value(t.sheet, t.top + int(place), t.left + int(index) - 1)
                    : ev.cell_value(t.sheet, t.top + int(index) - 1, t.left + int(place));
}

// ---- TEXT's number formats ----

QString format_number(double x, const QString& fmt)
{
    // Empty, "General" (any case) and "@" give the plain number text.
    const QString upper = fmt.toUpper();
    if (fmt.isEmpty() || upper == QLatin1String("GENERAL") || fmt == QLatin1String("@"))
        return number_as_text(x);
    // Literal text before and after the digits part.
    qsizetype first = -1, last = -1;
    // The digits part runs from the first to the last of 0 # . , ?, including anything between
    // them. In "$#,##0.00 USD" it is "#,##0.00", with "$" as prefix and " USD" as suffix.
    for (qsizetype i = 0; i < fmt.size(); ++i)
        if (fmt[i] == u'0' || fmt[i] == u'#' || fmt[i] == u'.' || fmt[i] == u',' || fmt[i] == u'?') {
            if (first < 0)
                first = i;
            last = i;
        }
    // Quotes and backslashes mark literal text in a format, so only the characters they enclose
    // remain.
    auto literal = [](QString s) {
        s.remove(u'"');
        s.remove(u'\\');
        return s;
    };
    // A format with no digit placeholders shows its literal text alone, without the number.
    if (first < 0)
        return literal(fmt);
    QString digits = fmt.mid(first, last - first + 1);
    QString suffix = fmt.mid(last + 1);
    const QString prefix = literal(fmt.left(first));
    // Scientific: "0.00E+00".
    const qsizetype e_at = suffix.toUpper().indexOf(QLatin1String("E"));
    // Scientific only when the suffix starts with E+ or E- (either case), as in "0.00E+00".
    if (e_at == 0 && suffix.size() > 1 && (suffix[1] == u'+' || suffix[1] == u'-')) {
        qsizetype k = 2;
        int exponent_digits = 0;
        // Counts the exponent placeholders, which set the exponent's minimum width.
        while (k < suffix.size() && (suffix[k] == u'0' || suffix[k] == u'#')) {
            ++exponent_digits;
            ++k;
        }
        const qsizetype dot = digits.indexOf(u'.');
        const int decimals = dot < 0 ? 0 : int(digits.size() - dot - 1);
        // The exponent comes from log10 and the mantissa is rounded to the decimals. If rounding
        // reaches 10, the exponent moves up: 9.996 with "0.00E+00" gives 10.00, then 1.00E+01.
        int exponent = x == 0 ? 0 : int(std::floor(std::log10(std::fabs(x))));
        double mantissa = x == 0 ? 0 : round_to(x / std::pow(10.0, exponent), decimals, rounding::half_away);
        if (std::fabs(mantissa) >= 10) {
            ++exponent;
            mantissa = round_to(x / std::pow(10.0, exponent), decimals, rounding::half_away);
        }
        // The exponent is zero-padded to at least one digit.
        QString exp = QString::number(std::abs(exponent)).rightJustified(std::max(1, exponent_digits), u'0');
        // A negative exponent always shows "-". A positive one shows "+" only with E+; with E- it
        // shows no sign.
        const QString sign = exponent < 0 ? QStringLiteral("-") : suffix[1] == u'+' ? QStringLiteral("+") : QString();
        // The E is written in the case the format used.
        return prefix + QString::number(mantissa, 'f', decimals) + suffix.left(1) + sign + exp + literal(suffix.mid(k));
    }
    // A % anywhere in the prefix or suffix multiplies the number by 100 once; the % itself stays
    // as literal text.
    const bool percent = suffix.contains(u'%') || prefix.contains(u'%');
    if (percent)
        x *= 100;
    const qsizetype dot = digits.indexOf(u'.');
    const QString integer_part = dot < 0 ? digits : digits.left(dot);
    const int decimals = dot < 0 ? 0 : int(digits.size() - dot - 1);
    // A comma in the integer part turns on grouping. Zeros there set the minimum number of integer
    // digits; # adds none.
    const bool grouping = integer_part.contains(u',');
    const int min_integer = int(integer_part.count(u'0'));
    const double r = round_to(x, decimals, rounding::half_away);
    QString body = QString::number(std::fabs(r), 'f', decimals);
    QString whole = body.section(u'.', 0, 0), fraction = decimals > 0 ? body.section(u'.', 1) : QString();
    // With no zero before the point, a zero whole part is dropped: 0.5 under "#.00" gives ".50".
    if (whole == QLatin1String("0") && min_integer == 0)
        whole.clear();
    while (whole.size() < min_integer)
        whole.prepend(u'0');
    if (grouping)
        for (qsizetype k = whole.size() - 3; k > 0; k -= 3)
            whole.insert(k, u',');
    QString text = whole + (decimals > 0 ? QStringLiteral(".") + fraction : QString());
    // The digits come from the absolute value and the sign from the rounded value. -0.004 under
    // "0.00" rounds to -0, which is not below 0, so it shows "0.00" without a minus.
    if (r < 0)
        text.prepend(u'-');
    return prefix + text + literal(suffix);
}

// ---- The functions ----

#define FN(name) value name(evaluator& ev, const args_t& a)

// Domain tests give #NUM! before computing, as SQRT(-1) does.
FN(fn_sqrt) { return unary(ev, a, [](double x) { return std::sqrt(x); }, [](double x) { return x >= 0; }); }
FN(fn_exp) { return unary(ev, a, [](double x) { return std::exp(x); }); }
FN(fn_ln) { return unary(ev, a, [](double x) { return std::log(x); }, [](double x) { return x > 0; }); }
FN(fn_log10) { return unary(ev, a, [](double x) { return std::log10(x); }, [](double x) { return x > 0; }); }
FN(fn_abs) { return unary(ev, a, [](double x) { return std::fabs(x); }); }
FN(fn_sign) { return unary(ev, a, [](double x) { return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0; }); }
// INT rounds toward negative infinity, so INT(-2.5) is -3.
FN(fn_int) { return unary(ev, a, [](double x) { return std::floor(x); }); }
FN(fn_sin) { return unary(ev, a, [](double x) { return std::sin(x); }); }
FN(fn_cos) { return unary(ev, a, [](double x) { return std::cos(x); }); }
FN(fn_tan) { return unary(ev, a, [](double x) { return std::tan(x); }); }
FN(fn_asin) { return unary(ev, a, [](double x) { return std::asin(x); }, [](double x) { return std::fabs(x) <= 1; }); }
FN(fn_acos) { return unary(ev, a, [](double x) { return std::acos(x); }, [](double x) { return std::fabs(x) <= 1; }); }
FN(fn_atan) { return unary(ev, a, [](double x) { return std::atan(x); }); }
FN(fn_sinh) { return unary(ev, a, [](double x) { return std::sinh(x); }); }
FN(fn_cosh) { return unary(ev, a, [](double x) { return std::cosh(x); }); }
FN(fn_tanh) { return unary(ev, a, [](double x) { return std::tanh(x); }); }
FN(fn_asinh) { return unary(ev, a, [](double x) { return std::asinh(x); }); }
// ACOSH needs x ≥ 1 and ATANH needs |x| < 1; outside those ranges the result is #NUM!.
FN(fn_acosh) { return unary(ev, a, [](double x) { return std::acosh(x); }, [](double x) { return x >= 1; }); }
FN(fn_atanh) { return unary(ev, a, [](double x) { return std::atanh(x); }, [](double x) { return std::fabs(x) < 1; }); }
FN(fn_degrees) { return unary(ev, a, [](double x) { return x * 180 / std::numbers::pi; }); }
FN(fn_radians) { return unary(ev, a, [](double x) { return x * std::numbers::pi / 180; }); }
// ROUND, ROUNDUP and ROUNDDOWN share one routine and differ only in rounding mode.
FN(fn_round) { return fn_round_any(ev, a, rounding::half_away); }
FN(fn_roundup) { return fn_round_any(ev, a, rounding::away); }
FN(fn_rounddown) { return fn_round_any(ev, a, rounding::toward_zero); }
FN(fn_pi) { (void)ev; (void)a; return value::of(std::numbers::pi); }
// A new number on each evaluation; the function table marks RAND volatile.
FN(fn_rand) { (void)ev; (void)a; return value::of(QRandomGenerator::global()->generateDouble()); }
FN(fn_true) { (void)ev; (void)a; return value::of_bool(true); }
FN(fn_false) { (void)ev; (void)a; return value::of_bool(false); }
FN(fn_na) { (void)ev; (void)a; return err(error_code::na); }

// The first argument is x and the second y, passed to atan2 in the order y, x. Both zero gives
// #DIV/0!.
FN(fn_atan2)
{
    double x = 0, y = 0;
    value out;
    if (!number_arg(ev, a[0], x, out) || !number_arg(ev, a[1], y, out))
        return out;
    if (x == 0 && y == 0)
        return err(error_code::div0);
    return value::of(std::atan2(y, x));
}

// 0^0 is #NUM! and 0 to a negative power is #DIV/0!. A negative base with a fractional power gives
// NaN, which checked turns into #NUM!.
FN(fn_power)
{
    double x = 0, y = 0;
    value out;
    if (!number_arg(ev, a[0], x, out) || !number_arg(ev, a[1], y, out))
        return out;
    if (x == 0 && y == 0)
        return err(error_code::num);
    if (x == 0 && y < 0)
        return err(error_code::div0);
    return checked(std::pow(x, y));
}

// The base defaults to 10. Base 1 would divide by ln 1 = 0, so it gives #DIV/0!.
FN(fn_log)
{
    double x = 0;
    value out;
    if (!number_arg(ev, a[0], x, out))
        return out;
    bool ok = true;
    const double base = or_default(ev, a, 1, 10, out, ok);
    if (!ok)
        return out;
    if (x <= 0 || base <= 0)
        return err(error_code::num);
    if (base == 1)
        return err(error_code::div0);
    return checked(std::log(x) / std::log(base));
}

// The result takes the divisor's sign.
FN(fn_mod)
{
    double n = 0, d = 0;
    value out;
    if (!number_arg(ev, a[0], n, out) || !number_arg(ev, a[1], d, out))
        return out;
    if (d == 0)
        return err(error_code::div0);
    double r = std::fmod(n, d);
    // fmod keeps the dividend's sign, so a remainder of the other sign is shifted by d. MOD(-7,
    // 3): fmod gives -1, plus 3 is 2. MOD(7, -3) gives -2.
    if (r != 0 && ((r < 0) != (d < 0)))
        r += d;
    return checked(r);
}

// TRUNC shares ROUNDDOWN's path with digits optional, defaulting to 0.
FN(fn_trunc) { return fn_round_any(ev, a, rounding::toward_zero); }

// The default step takes x's sign. A zero x or zero step gives 0, and a positive x with a negative
// step gives #NUM!. CEILING(-2.5, 1) rounds the quotient up to -2.
FN(fn_ceiling)
{
    double x = 0, s = 1;
    value out;
    if (!number_arg(ev, a[0], x, out))
        return out;
    bool ok = true;
    s = or_default(ev, a, 1, x < 0 ? -1 : 1, out, ok);
    if (!ok)
        return out;
    if (x == 0 || s == 0)
        return value::of(0);
    if (x > 0 && s < 0)
        return err(error_code::num);
    return checked(whole_quotient(x / s, true) * s);
}

// As CEILING but rounding the quotient down. A zero step gives #DIV/0! unless x is 0.
FN(fn_floor)
{
    double x = 0, s = 1;
    value out;
    if (!number_arg(ev, a[0], x, out))
        return out;
    bool ok = true;
    s = or_default(ev, a, 1, x < 0 ? -1 : 1, out, ok);
    if (!ok)
        return out;
    if (x == 0)
        return value::of(0);
    if (s == 0)
        return err(error_code::div0);
    if (x > 0 && s < 0)
        return err(error_code::num);
    return checked(whole_quotient(x / s, false) * s);
}

// The argument is truncated, and above 170 is #NUM!, since 171! overflows a double.
FN(fn_fact)
{
    double x = 0;
    value out;
    if (!number_arg(ev, a[0], x, out))
        return out;
    x = std::trunc(x);
    if (x < 0 || x > 170)
        return err(error_code::num);
    double f = 1;
    for (int k = 2; k <= int(x); ++k)
        f *= k;
    return value::of(f);
}

// Euclid's algorithm on doubles with fmod. gcd2(0, x) is x, which lets GCD start from 0.
double gcd2(double a, double b)
{
    while (b != 0) {
        const double t = std::fmod(a, b);
        a = b;
        b = t;
    }
    return a;
}

value gcd_lcm(evaluator& ev, const args_t& a, bool lcm)
{
    std::vector<double> xs;
    if (const error_code e = collect(ev, a, xs); e != error_code::none)
        return err(e);
    double r = lcm ? 1 : 0;
    for (double x : xs) {
        x = std::trunc(x);
        // Values of 2^53 or more are #NUM!, because from there not every whole number is a double.
        if (x < 0 || x >= 9007199254740992.0)
            return err(error_code::num);
        if (lcm) {
            if (x == 0)
                return value::of(0);
            // Dividing before multiplying keeps intermediates small. For 4 and 6: 1/1*4 is 4, then
            // 4/2*6 is 12. A zero anywhere makes LCM 0 at once.
            r = r / gcd2(r, x) * x;
        } else {
            r = gcd2(r, x);
        }
    }
    return checked(r);
}
FN(fn_gcd) { return gcd_lcm(ev, a, false); }
FN(fn_lcm) { return gcd_lcm(ev, a, true); }

// The compensated sum keeps long columns of decimals from drifting.
FN(fn_sum)
{
    sum_t s;
    if (const error_code e = each_number(ev, a, [&](double x) { s.add(x); }); e != error_code::none)
        return err(e);
    return checked(s.get());
}

// Arguments with no numbers at all give 0, not the empty product 1.
FN(fn_product)
{
    double p = 1;
    bool any = false;
    if (const error_code e = each_number(ev, a, [&](double x) { p *= x; any = true; }); e != error_code::none)
        return err(e);
    return checked(any ? p : 0);
}

FN(fn_sumsq)
{
    sum_t s;
    if (const error_code e = each_number(ev, a, [&](double x) { s.add(x * x); }); e != error_code::none)
        return err(e);
    return checked(s.get());
}

// Averages only numbers; none at all gives #DIV/0!.
FN(fn_average)
{
    sum_t s;
    long long n = 0;
    if (const error_code e = each_number(ev, a, [&](double x) { s.add(x); ++n; }); e != error_code::none)
        return err(e);
    return n ? checked(s.get() / double(n)) : err(error_code::div0);
}

// No numbers at all gives 0 rather than an error.
value min_max(evaluator& ev, const args_t& a, bool max)
{
    double m = 0;
    bool any = false;
    if (const error_code e = each_number(ev, a, [&](double x) {
            if (!any || (max ? x > m : x < m))
                m = x;
            any = true;
        });
        e != error_code::none)
        return err(e);
    return value::of(any ? m : 0);
}
FN(fn_min) { return min_max(ev, a, false); }
FN(fn_max) { return min_max(ev, a, true); }

// sample chooses n-1 over n as the divisor; root turns variance into standard deviation.
value variance(evaluator& ev, const args_t& a, bool sample, bool root)
{
    std::vector<double> xs;
    if (const error_code e = collect(ev, a, xs); e != error_code::none)
        return err(e);
    const std::size_t n = xs.size();
    // The sample forms need two numbers and the population forms one; fewer gives #DIV/0!.
    if (n < (sample ? 2u : 1u))
        return err(error_code::div0);
    sum_t s;
    for (double x : xs)
        s.add(x);
    const double mean = s.get() / double(n);
    sum_t q;
    for (double x : xs)
        q.add((x - mean) * (x - mean));
    // For 2, 4 and 6 the mean is 4 and the squared deviations sum to 8, so VAR is 4 and VARP is
    // 8/3.
    const double v = q.get() / double(sample ? n - 1 : n);
    return checked(root ? std::sqrt(v) : v);
}
FN(fn_stdev) { return variance(ev, a, true, true); }
FN(fn_stdevp) { return variance(ev, a, false, true); }
FN(fn_var) { return variance(ev, a, true, false); }
FN(fn_varp) { return variance(ev, a, false, false); }

FN(fn_median)
{
    std::vector<double> xs;
    if (const error_code e = collect(ev, a, xs); e != error_code::none)
        return err(e);
    if (xs.empty())
        return err(error_code::num);
    std::sort(xs.begin(), xs.end());
    const std::size_t n = xs.size();
    // An even count averages the middle two: 1, 2, 3, 4 gives 2.5.
    return value::of(n % 2 ? xs[n / 2] : (xs[n / 2 - 1] + xs[n / 2]) / 2);
}

value kth(evaluator& ev, const args_t& a, bool largest)
{
    std::vector<double> xs;
    // Only the first argument supplies the values; the second is k.
    if (const error_code e = collect(ev, {a[0]}, xs); e != error_code::none)
        return err(e);
    double k = 0;
    value out;
    if (!number_arg(ev, a[1], k, out))
        return out;
    // k is rounded up, so LARGE(x, 1.2) takes the second largest. k outside 1 to n is #NUM!.
    k = std::ceil(k);
    if (k < 1 || k > double(xs.size()))
        return err(error_code::num);
    std::sort(xs.begin(), xs.end());
    // After an ascending sort, LARGE with k = 1 over 3, 5, 9 reads xs[2], which is 9.
    return value::of(largest ? xs[xs.size() - std::size_t(k)] : xs[std::size_t(k) - 1]);
}
FN(fn_large) { return kth(ev, a, true); }
FN(fn_small) { return kth(ev, a, false); }

FN(fn_count)
{
    long long n = 0;
    for (const node& arg : a) {
        if (arg.op == node::missing)
            continue;
        const value v = ev.eval_arg(arg);
        if (v.kind == value::reference || v.kind == value::array) {
            ev.for_each_item(v, [&](int, int, const value& c) {
                // In areas and arrays only numbers count.
                n += c.kind == value::number;
                return true;
            });
        } else {
            double x = 0;
            // A direct argument counts if it reads as a number, text such as "3" included; errors
            // and empty values do not.
            n += v.kind != value::error && to_number(v, x) == error_code::none && v.kind != value::empty;
        }
    }
    return value::of(double(n));
}

FN(fn_counta)
{
    long long n = 0;
    for (const node& arg : a) {
        if (arg.op == node::missing)
            continue;
        const value v = ev.eval_arg(arg);
        if (v.kind == value::reference || v.kind == value::array)
            ev.for_each_item(v, [&](int, int, const value&) {
                ++n;
                return true;
            });
        else
            n += v.kind != value::empty;
    }
    return value::of(double(n));
}

FN(fn_countblank)
{
    const value v = ev.eval_arg(a[0]);
    if (v.kind != value::reference)
        return err(error_code::value);
    long long filled = 0;
    ev.for_each_cell(v.ref, [&](int, int, const value& c) {
        // A stored cell holding empty text still counts as blank.
        filled += !(c.kind == value::text && c.str.isEmpty());
        return true;
    });
    // Blank places are the area's size minus the filled stored cells. A1:A10 with three numbers
    // and one "" text gives 10 - 3 = 7.
    return value::of(double(v.ref.size() - filled));
}

FN(fn_countif)
{
    const value range = ev.eval_arg(a[0]);
    if (range.kind != value::reference)
        return err(error_code::value);
    const value crit = ev.eval(a[1]);
    if (crit.is_error())
        return crit;
    const criterion c(crit);
    long long n = 0, stored = 0;
    ev.for_each_cell(range.ref, [&](int, int, const value& v) {
        n += c.matches(v);
        ++stored;
        return true;
    });
    // If the criterion matches an empty value, the unstored places count too. "<>5" over A1:A100,
    // with ten stored cells of which two hold 5, gives 8 + 90 = 98.
    if (c.matches(value{}))
        n += range.ref.size() - stored;
    return value::of(double(n));
}
FN(fn_sumif) { return fn_if_aggregate(ev, a, false); }
FN(fn_averageif) { return fn_if_aggregate(ev, a, true); }

FN(fn_sumproduct)
{
    std::vector<grid> grids;
    for (const node& n : a) {
        grids.push_back(grid_of(ev, n));
        if (grids.back().e != error_code::none)
            return err(grids.back().e);
        // Every argument must have the first one's shape, or the result is #VALUE!.
        if (grids.back().rows != grids.front().rows || grids.back().columns != grids.front().columns)
            return err(error_code::value);
    }
    sum_t s;
    for (std::size_t i = 0; i < grids.front().v.size(); ++i) {
        double p = 1;
        for (const grid& g : grids)
            p *= g.ok[i] ? g.v[i] : 0;
        s.add(p);
    }
    return checked(s.get());
}

// what selects the result: 0 is the slope, 1 the intercept, 2 the correlation.
value pair_function(evaluator& ev, const node& y, const node* x, int what)
{
    const pairs_t p = pairs_of(ev, y, x);
    if (p.e != error_code::none)
        return err(p.e);
    const line_fit f = fit(p);
    switch (what) {
    case 0:  // slope
    case 1:  // intercept
        // No pairs, or x values that are all equal (sxx = 0), give #DIV/0!.
        if (f.n < 1 || f.sxx == 0)
            return err(error_code::div0);
        // slope = sxy/sxx and intercept = mean_y - slope*mean_x. For x 1, 2, 3 and y 2, 4, 6: sxy
        // 4 over sxx 2 gives slope 2 and intercept 0.
        return checked(what == 0 ? f.sxy / f.sxx : f.mean_y - f.sxy / f.sxx * f.mean_x);
    default:  // correlation
        if (f.n < 1 || f.sxx == 0 || f.syy == 0)
            return err(error_code::div0);
        // A constant y (syy = 0) also gives #DIV/0!.
        return checked(f.sxy / std::sqrt(f.sxx * f.syy));
    }
}
FN(fn_slope) { return pair_function(ev, a[0], &a[1], 0); }
FN(fn_intercept) { return pair_function(ev, a[0], &a[1], 1); }
FN(fn_correl) { return pair_function(ev, a[0], &a[1], 2); }
FN(fn_rsq)
{
    const value r = pair_function(ev, a[0], &a[1], 2);
    // RSQ squares the correlation and passes its errors through.
    return r.is_error() ? r : value::of(r.num * r.num);
}
// Returns only the slope. Without known x values the positions 1..n are used.
FN(fn_linest) { return pair_function(ev, a[0], present(a, 1) ? &a[1] : nullptr, 0); }

FN(fn_forecast)
{
    double x = 0;
    value out;
    if (!number_arg(ev, a[0], x, out))
        return out;
    // Known y values come first, then known x values, as in the function's argument order.
    const pairs_t p = pairs_of(ev, a[1], &a[2]);
    if (p.e != error_code::none)
        return err(p.e);
    const line_fit f = fit(p);
    if (f.n < 1 || f.sxx == 0)
        return err(error_code::div0);
    const double slope = f.sxy / f.sxx;
    // The fitted line's value at x.
    return checked(f.mean_y - slope * f.mean_x + slope * x);
}

// ---- Logic ----

// A condition's truth; false with the error in out when it has none.
bool truth(const value& v, bool& t, value& out)
{
    switch (v.kind) {
    case value::number:
    // Numbers and logical values are true when nonzero; an empty value is false.
    case value::boolean: t = v.num != 0; return true;
    case value::empty: t = false; return true;
    case value::text:
        // Only the texts TRUE and FALSE (any case) have a truth; any other text is #VALUE!.
        if (v.str.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ||
            v.str.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
            t = v.str.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
            return true;
        }
        out = err(error_code::value);
        return false;
    case value::error: out = v; return false;
    // References and arrays reaching here give #VALUE!.
    default: out = err(error_code::value); return false;
    }
}

FN(fn_if)
{
    bool t = false;
    value out;
    if (!truth(ev.eval(a[0]), t, out))
        return out;
    // Only the chosen branch is evaluated, so an error in the other branch never shows. An empty
    // branch slot gives 0.
    if (t)
        return a.size() > 1 && a[1].op != node::missing ? ev.eval(a[1]) : value::of(0);
    // With no else argument a false condition gives FALSE.
    if (a.size() < 3)
        return value::of_bool(false);
    return a[2].op != node::missing ? ev.eval(a[2]) : value::of(0);
}

value and_or(evaluator& ev, const args_t& a, bool is_and)
{
    bool result = is_and, any = false;
    for (const node& n : a) {
        if (n.op == node::missing)
            continue;
        // Every argument is evaluated even after the result is settled, so a later error still
        // wins.
        const value v = ev.eval_arg(n);
        if (v.kind == value::reference || v.kind == value::array) {
            error_code e = error_code::none;
            ev.for_each_item(v, [&](int, int, const value& c) {
                // Inside areas only numbers and logical values take part; texts and empty cells
                // are skipped.
                if (c.kind == value::number || c.kind == value::boolean) {
                    const bool t = c.num != 0;
                    result = is_and ? result && t : result || t;
                    any = true;
                } else if (c.kind == value::error) {
                    e = c.code;
                    return false;
                }
                return true;
            });
            if (e != error_code::none)
                return err(e);
            continue;
        }
        bool t = false;
        value out;
        if (!truth(v, t, out))
            return out;
        result = is_and ? result && t : result || t;
        any = true;
    }
    // If nothing had a truth value, the result is #VALUE!.
    return any ? value::of_bool(result) : err(error_code::value);
}
FN(fn_and) { return and_or(ev, a, true); }
FN(fn_or) { return and_or(ev, a, false); }

FN(fn_not)
{
    bool t = false;
    value out;
    if (!truth(ev.eval(a[0]), t, out))
        return out;
    return value::of_bool(!t);
}

FN(fn_iferror)
{
    const value v = ev.eval(a[0]);
    if (!v.is_error())
        return v.kind == value::empty ? value::of(0) : v;
    return a[1].op == node::missing ? value::of(0) : ev.eval(a[1]);
}

// eval dereferences, so a one-cell reference tests its cell's value.
FN(fn_isnumber) { return value::of_bool(ev.eval(a[0]).kind == value::number); }
FN(fn_istext) { return value::of_bool(ev.eval(a[0]).kind == value::text); }
FN(fn_iserror) { return value::of_bool(ev.eval(a[0]).kind == value::error); }
FN(fn_isna)
{
    const value v = ev.eval(a[0]);
    return value::of_bool(v.kind == value::error && v.code == error_code::na);
}
FN(fn_isblank)
{
    const value v = ev.eval_arg(a[0]);
    // Only a reference to an empty cell is blank; a direct value, even empty text, is not.
    return value::of_bool(v.kind == value::reference && ev.deref(v).kind == value::empty);
}

// ---- Lookup and reference ----

FN(fn_index)
{
    const value v = ev.eval_arg(a[0]);
    double r = 0, c = 0;
    value out;
    bool ok = true;
    // A row or column of 0, or an absent one, keeps the whole extent. The ok chain keeps the first
    // error.
    r = or_default(ev, a, 1, 0, out, ok);
    c = or_default(ev, a, 2, 0, out, ok);
    if (!ok)
        return out;
    r = std::trunc(r);
    c = std::trunc(c);
    if (r < 0 || c < 0)
        return err(error_code::value);
    if (v.kind != value::reference)
        return r <= 1 && c <= 1 ? v : err(error_code::ref);
    area x = v.ref;
    const int height = x.bottom - x.top + 1, width = x.right - x.left + 1;
    if (a.size() == 2 && height == 1 && width > 1)
        std::swap(r, c);  // one index into a row
    if (r > height || c > width)
        return err(error_code::ref);
    // A row of 0 keeps all rows: INDEX(B2:D5, 0, 2) is C2:C5.
    if (r > 0)
        x.top = x.bottom = x.top + int(r) - 1;
    if (c > 0)
        x.left = x.right = x.left + int(c) - 1;
    return value::of_ref(x);
}

FN(fn_match)
{
    const value x = ev.eval(a[0]);
    if (x.is_error())
        return x;
    // An empty lookup value never matches and gives #N/A.
    if (x.kind == value::empty)
        return err(error_code::na);
    const value where = ev.eval_arg(a[1]);
    if (where.kind != value::reference)
        return err(error_code::na);
    // The lookup area must be one row or one column.
    if (where.ref.left != where.ref.right && where.ref.top != where.ref.bottom)
        return err(error_code::na);
    double type = 1;
    value out;
    bool ok = true;
    type = or_default(ev, a, 2, 1, out, ok);
    if (!ok)
        return out;
    // Only the sign of the type is used. The place is returned counted from 1.
    const long long place = lookup(ev, x, where.ref, type > 0 ? 1 : type < 0 ? -1 : 0);
    return place < 0 ? err(error_code::na) : value::of(double(place + 1));
}

FN(fn_vlookup) { return fn_lookup_table(ev, a, true); }
FN(fn_hlookup) { return fn_lookup_table(ev, a, false); }

value row_column(evaluator& ev, const args_t& a, bool row, bool count)
{
    // With no argument, ROW and COLUMN give the formula's own position; ROWS and COLUMNS need an
    // argument.
    if (!present(a, 0))
        return count ? err(error_code::value) : value::of(row ? ev.current_row : ev.current_column);
    const value v = ev.eval_arg(a[0]);
    if (v.kind != value::reference)
        return count && !v.is_error() ? value::of(1) : err(v.is_error() ? v.code : error_code::value);
    if (count)
        return value::of(row ? v.ref.bottom - v.ref.top + 1 : v.ref.right - v.ref.left + 1);
    // The area's first row or column: ROW(B3:D9) is 3.
    return value::of(row ? v.ref.top : v.ref.left);
}
FN(fn_row) { return row_column(ev, a, true, false); }
FN(fn_column) { return row_column(ev, a, false, false); }
FN(fn_rows) { return row_column(ev, a, true, true); }
FN(fn_columns) { return row_column(ev, a, false, true); }

// ---- Text ----

bool text_arg(evaluator& ev, const node& n, QString& t, value& out)
{
    // Errors stop the function; any other value is turned into its text.
    const value v = ev.eval(n);
    if (v.is_error()) {
        out = v;
        return false;
    }
    t = to_text(v);
    return true;
}

FN(fn_len)
{
    QString t;
    value out;
    if (!text_arg(ev, a[0], t, out))
        return out;
    return value::of(double(t.size()));
}

value left_right(evaluator& ev, const args_t& a, bool left)
{
    QString t;
    value out;
    if (!text_arg(ev, a[0], t, out))
        return out;
    bool ok = true;
    // One character by default. The count is truncated, and a count past the end takes the whole
    // text.
    const double n = std::trunc(or_default(ev, a, 1, 1, out, ok));
    if (!ok)
        return out;
    if (n < 0)
        return err(error_code::value);
    const qsizetype k = qsizetype(std::min(n, double(t.size())));
    return value::of_text(left ? t.left(k) : t.right(k));
}
FN(fn_left) { return left_right(ev, a, true); }
FN(fn_right) { return left_right(ev, a, false); }

FN(fn_mid)
{
    QString t;
    value out;
    if (!text_arg(ev, a[0], t, out))
        return out;
    double start = 0, n = 0;
    if (!number_arg(ev, a[1], start, out) || !number_arg(ev, a[2], n, out))
        return out;
    start = std::trunc(start);
    n = std::trunc(n);
    // start counts from 1. A start past the end gives empty text, not an error.
    if (start < 1 || n < 0)
        return err(error_code::value);
    if (start > double(t.size()))
        return value::of_text({});
    return value::of_text(t.mid(qsizetype(start) - 1, qsizetype(std::min(n, double(t.size())))));
}

FN(fn_concatenate)
{
    QString r;
    for (const node& n : a) {
        QString t;
        value out;
        // Each argument is reduced to one value, so areas are not joined here.
        if (!text_arg(ev, n, t, out))
            return out;
        r += t;
    }
    return value::of_text(r);
}

FN(fn_concat)
{
    QString r;
    for (const node& n : a) {
        const value v = ev.eval_arg(n);
        if (v.kind == value::reference) {
            error_code e = error_code::none;
            // for_each_cell goes column by column, so each row is walked on its own to join in
            // reading order: A1:B2 gives A1, B1, A2, B2.
            for (int row = v.ref.top; row <= v.ref.bottom && e == error_code::none; ++row)
                ev.for_each_cell({v.ref.sheet, row, v.ref.left, row, v.ref.right}, [&](int, int, const value& c) {
                    if (c.is_error()) {
                        e = c.code;
                        return false;
                    }
                    r += to_text(c);
                    return true;
                });
            if (e != error_code::none)
                return err(e);
            continue;
        }
        if (v.kind == value::array && v.items) {
            // Array items are already stored row by row.
            for (const value& c : v.items->at) {
                if (c.is_error())
                    return c;
                r += to_text(c);
            }
            continue;
        }
        if (v.is_error())
            return v;
        r += to_text(v);
    }
    return value::of_text(r);
}

FN(fn_text)
{
    const value v = ev.eval(a[0]);
    if (v.is_error())
        return v;
    QString fmt;
    value out;
    if (!text_arg(ev, a[1], fmt, out))
        return out;
    double x = 0;
    // Values that are not numbers are returned as their text, without the format.
    if (to_number(v, x) != error_code::none)
        return value::of_text(to_text(v));
    return value::of_text(format_number(x, fmt));
}

FN(fn_value)
{
    const value v = ev.eval(a[0]);
    if (v.is_error())
        return v;
    if (v.kind == value::number)
        return v;
    double x = 0;
    // Only text can be converted; logical and empty values give #VALUE!.
    if (v.kind != value::text || to_number(v, x) != error_code::none)
        return err(error_code::value);
    return value::of(x);
}

FN(fn_trim)
{
    QString t;
    value out;
    if (!text_arg(ev, a[0], t, out))
        return out;
    // Spaces only, as the office programs trim: outer ones gone, inner runs made single.
    QString r;
    bool space = false;
    for (QChar ch : t) {
        if (ch == u' ') {
            // A pending space is noted only after a kept character, so leading spaces vanish. It
            // is written only before the next character, so trailing spaces vanish too: "  a   b "
            // gives "a b".
            space = !r.isEmpty();
            continue;
        }
        if (space)
            r += u' ';
        space = false;
        r += ch;
    }
    return value::of_text(r);
}

FN(fn_upper)
{
    QString t;
    value out;
    return text_arg(ev, a[0], t, out) ? value::of_text(t.toUpper()) : out;
}
FN(fn_lower)
{
    QString t;
    value out;
    return text_arg(ev, a[0], t, out) ? value::of_text(t.toLower()) : out;
}

#undef FN

// Entries must stay in strcmp order by name, because find_function searches this table by binary
// search. Each row holds the least and most arguments (-1 for no limit), and the last field marks
// a volatile function.
const function_info functions[] = {
    {"ABS", 1, 1, fn_abs},
    {"ACOS", 1, 1, fn_acos},
    {"ACOSH", 1, 1, fn_acosh},
    {"AND", 1, -1, fn_and},
    {"ASIN", 1, 1, fn_asin},
    {"ASINH", 1, 1, fn_asinh},
    {"ATAN", 1, 1, fn_atan},
    {"ATAN2", 2, 2, fn_atan2},
    {"ATANH", 1, 1, fn_atanh},
    {"AVERAGE", 1, -1, fn_average},
    {"AVERAGEIF", 2, 3, fn_averageif},
    {"CEILING", 1, 2, fn_ceiling},
    {"COLUMN", 0, 1, fn_column},
    {"COLUMNS", 1, 1, fn_columns},
    {"CONCAT", 1, -1, fn_concat},
    {"CONCATENATE", 1, -1, fn_concatenate},
    {"CORREL", 2, 2, fn_correl},
    {"COS", 1, 1, fn_cos},
    {"COSH", 1, 1, fn_cosh},
    {"COUNT", 1, -1, fn_count},
    {"COUNTA", 1, -1, fn_counta},
    {"COUNTBLANK", 1, 1, fn_countblank},
    {"COUNTIF", 2, 2, fn_countif},
    {"DEGREES", 1, 1, fn_degrees},
    {"EXP", 1, 1, fn_exp},
    {"FACT", 1, 1, fn_fact},
    {"FALSE", 0, 0, fn_false},
    {"FLOOR", 1, 2, fn_floor},
    {"FORECAST", 3, 3, fn_forecast},
    {"FORECAST.LINEAR", 3, 3, fn_forecast},
    {"GCD", 1, -1, fn_gcd},
    {"HLOOKUP", 3, 4, fn_hlookup},
    {"IF", 1, 3, fn_if},
    {"IFERROR", 2, 2, fn_iferror},
    {"INDEX", 2, 3, fn_index},
    {"INT", 1, 1, fn_int},
    {"INTERCEPT", 2, 2, fn_intercept},
    {"ISBLANK", 1, 1, fn_isblank},
    {"ISERROR", 1, 1, fn_iserror},
    {"ISNA", 1, 1, fn_isna},
    {"ISNUMBER", 1, 1, fn_isnumber},
    {"ISTEXT", 1, 1, fn_istext},
    {"LARGE", 2, 2, fn_large},
    {"LCM", 1, -1, fn_lcm},
    {"LEFT", 1, 2, fn_left},
    {"LEN", 1, 1, fn_len},
    {"LINEST", 1, 2, fn_linest},
    {"LN", 1, 1, fn_ln},
    {"LOG", 1, 2, fn_log},
    {"LOG10", 1, 1, fn_log10},
    {"LOWER", 1, 1, fn_lower},
    {"MATCH", 2, 3, fn_match},
    {"MAX", 1, -1, fn_max},
    {"MEDIAN", 1, -1, fn_median},
    {"MID", 3, 3, fn_mid},
    {"MIN", 1, -1, fn_min},
    {"MOD", 2, 2, fn_mod},
    {"NA", 0, 0, fn_na},
    {"NOT", 1, 1, fn_not},
    {"OR", 1, -1, fn_or},
    {"PI", 0, 0, fn_pi},
    {"POWER", 2, 2, fn_power},
    {"PRODUCT", 1, -1, fn_product},
    {"RADIANS", 1, 1, fn_radians},
    {"RAND", 0, 0, fn_rand, true},
    {"RIGHT", 1, 2, fn_right},
    {"ROUND", 2, 2, fn_round},
    {"ROUNDDOWN", 2, 2, fn_rounddown},
    {"ROUNDUP", 2, 2, fn_roundup},
    {"ROW", 0, 1, fn_row},
    {"ROWS", 1, 1, fn_rows},
    {"RSQ", 2, 2, fn_rsq},
    {"SIGN", 1, 1, fn_sign},
    {"SIN", 1, 1, fn_sin},
    {"SINH", 1, 1, fn_sinh},
    {"SLOPE", 2, 2, fn_slope},
    {"SMALL", 2, 2, fn_small},
    {"SQRT", 1, 1, fn_sqrt},
    {"STDEV", 1, -1, fn_stdev},
    {"STDEV.P", 1, -1, fn_stdevp},
    {"STDEV.S", 1, -1, fn_stdev},
    {"STDEVP", 1, -1, fn_stdevp},
    {"SUM", 1, -1, fn_sum},
    {"SUMIF", 2, 3, fn_sumif},
    {"SUMPRODUCT", 1, -1, fn_sumproduct},
    {"SUMSQ", 1, -1, fn_sumsq},
    {"TAN", 1, 1, fn_tan},
    {"TANH", 1, 1, fn_tanh},
    {"TEXT", 2, 2, fn_text},
    {"TRIM", 1, 1, fn_trim},
    {"TRUE", 0, 0, fn_true},
    {"TRUNC", 1, 2, fn_trunc},
    {"UPPER", 1, 1, fn_upper},
    {"VALUE", 1, 1, fn_value},
    {"VAR", 1, -1, fn_var},
    {"VAR.P", 1, -1, fn_varp},
    {"VAR.S", 1, -1, fn_var},
    {"VARP", 1, -1, fn_varp},
    {"VLOOKUP", 3, 4, fn_vlookup},
};

}  // namespace

int find_function(const QString& upper_name)
{
    // Names are compared as Latin-1 bytes and must already be upper case.
    const QByteArray n = upper_name.toLatin1();
    // Binary search for the first name not below the key; the test after it accepts only an exact
    // match.
    const auto it = std::lower_bound(std::begin(functions), std::end(functions), n,
                                     [](const function_info& f, const QByteArray& k) { return std::strcmp(f.name, k.constData()) < 0; });
    return it != std::end(functions) && n == it->name ? int(it - std::begin(functions)) : -1;
}

// index is one that find_function returned.
const function_info& function_at(int index) { return functions[index]; }

// Builds the lookup once, on first use, from the names below mapped to table positions; an index
// outside the table is false.
bool takes_arrays(int index)
{
    // Functions whose arguments are ranges: an array formula hands them whole arrays.
    static const std::vector<bool> table = [] {
        static const char* const names[] = {
            "AND", "AVERAGE", "AVERAGEIF", "COLUMN", "COLUMNS", "CONCAT", "CORREL", "COUNT", "COUNTA",
            "COUNTBLANK", "COUNTIF", "FORECAST", "FORECAST.LINEAR", "GCD", "HLOOKUP", "INDEX", "INTERCEPT",
            "LARGE", "LCM", "LINEST", "MATCH", "MAX", "MEDIAN", "MIN", "OR", "PRODUCT", "ROW", "ROWS", "RSQ",
            "SLOPE", "SMALL", "STDEV", "STDEV.P", "STDEV.S", "STDEVP", "SUM", "SUMIF", "SUMPRODUCT", "SUMSQ",
            "VAR", "VAR.P", "VAR.S", "VARP", "VLOOKUP"};
        // One flag per table entry. Names in the list that are not in the table are ignored.
        std::vector<bool> t(std::size(functions), false);
        for (const char* n : names)
            if (const int i = find_function(QString::fromLatin1(n)); i >= 0)
                t[std::size_t(i)] = true;
        return t;
    }();
    return index >= 0 && std::size_t(index) < table.size() && table[std::size_t(index)];
}

}  // namespace workbook::detail
