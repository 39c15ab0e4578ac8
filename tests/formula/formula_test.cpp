/*
 * Tests the formula parser and evaluator: precedence and signs, numbers, powers, functions and the
 * error texts they report, tree shape, extended precision, operand order, noise, depth limits, and
 * the grid evaluation against single evaluations. Error texts are caught by swapping the global
 * error hook for the lifetime of an error_log, which puts the previous hook back on destruction.
 * Tests that draw random numbers reseed the program-wide generator before each pass and restore
 * its saved state afterwards, so other tests see an undisturbed sequence.
 */
#include "formula/formula.h"

#include "basics/file_names.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

using namespace formula;

namespace {

constexpr double pi = 3.14159265358979323846;
const QString division_error = QStringLiteral("Fehler ! Division durch Null");
const QString overflow_error = QStringLiteral("Fehler ! Single Overflow");

// Collects the error texts passed to the hook while it lives.
struct error_log {
    std::vector<QString> texts;
    error_hook previous;
    error_log()
    {
        // set_error_hook returns the hook it replaces; that hook is kept so the destructor can
        // reinstall it. The installed lambda refers to this object, so the log must stay where it
        // is while it is installed.
        previous = set_error_hook([this](const QString& t) { texts.push_back(t); });
    }
    // Logs must end in reverse order of creation, or a stale hook would be put back.
    ~error_log() { set_error_hook(std::move(previous)); }
};

// Returns nullopt only when the text does not parse, so a parse failure is told apart from any
// value, including the zero that error cases give.
std::optional<long double> value_of(const QString& text, long double x = 0, long double y = 0)
{
    formula_tree_ptr tree = parse_formula(text);
    if (!tree)
        return std::nullopt;
    // Z, REA and IMA are passed as 0.
    return evaluate_formula(tree, x, y, 0, 0, 0);
}

}  // namespace

// One row per case: the text, X, the expected value (nullopt: does not parse) and the
// error text the evaluation passes to the hook, if any.
TEST(Formula, EdgeCases)
{
    struct row {
        const char* text;
        double x;
        std::optional<double> expected;
        QString error;
    };
    // An empty optional marks rows whose text must not parse.
    const std::optional<double> fails;
    // Worked cases: "2^3^2" gives (2^3)^2 = 64, not 2^9 = 512; "-2^2" gives -(2^2) = -4; "1E-5"
    // fails because the sign splits it into "1E", "-" and "5".
    const row rows[] = {
        // precedence and left associativity
        {"2+3*4", 0, 14, {}},
        {"(2+3)*4", 0, 20, {}},
        {"2^3^2", 0, 64, {}},
        {"10-4-3", 0, 3, {}},
        {"8/4/2", 0, 1, {}},
        {"2*3^2", 0, 18, {}},
        {"(1+2)*(3+4)", 0, 21, {}},
        {"10-X*2", 3, 4, {}},
        {"12/(X+1)", 3, 3, {}},
        {"2^(X+1)", 2, 8, {}},
        // signs: looser than ^, accepted at the start and behind ^, failing behind * and /
        {"-2^2", 0, -4, {}},
        {"-X^2", 3, -9, {}},
        {"-3^2+1", 0, -8, {}},
        {"-2*3", 0, -6, {}},
        {"+X", 5, 5, {}},
        {"2^-1", 0, 0.5, {}},
        {"X^-2", 2, 0.25, {}},
        {"2^+3", 0, 8, {}},
        {"1+2^-3", 0, 1.125, {}},
        {"2*-3", 0, fails, {}},
        {"X/-2", 4, fails, {}},
        {"2+-3", 0, fails, {}},
        {"2*(-3)", 0, -6, {}},
        // numbers: a signed exponent is split at its sign
        {"1E5", 0, 100000, {}},
        {"1.5E3", 0, 1500, {}},
        {".5", 0, 0.5, {}},
        {"1E-5", 0, fails, {}},
        {"1E+5", 0, fails, {}},
        {"PI", 0, pi, {}},
        {"-PI", 0, -pi, {}},
        {"2PI", 0, fails, {}},
        // powers
        {"(-8)^(1/3)", 0, -2, {}},
        {"(-2)^0.5", 0, -1.41421356237, {}},
        {"(-2)^2", 0, 4, {}},
        {"(-2)^3", 0, -8, {}},
        {"(-2)^-1", 0, -0.5, {}},
        {"0^5", 0, 0, {}},
        {"0^0", 0, 1, {}},
        {"0^-1", 0, 0, {}},
        {"10^4000", 0, 0, overflow_error},
        {"10^2000", 0, 0, overflow_error},
        {"0.5^-5000", 0, 0, overflow_error},
        {"2^-2000", 0, 0, {}},
        // division: the undefined result of a zero divisor is 0
        {"1/0", 0, 0, division_error},
        {"0/0", 0, 0, division_error},
        {"X/(X-X)", 7, 0, division_error},
        // functions and their error cases
        {"SI(0)", 0, 1, {}},
        {"SI(PI/2)", 0, 2 / pi, {}},
        {"ABS(-3)", 0, 3, {}},
        {"ATAN(1)", 0, pi / 4, {}},
        {"ASIN(0.5)", 0, pi / 6, {}},
        {"ASIN(1)", 0, 0, "Fehler ! ASIN(X) X < 1  ! "},
        {"ACOS(0)", 0, pi / 2, {}},
        {"ACOS(-1)", 0, 0, "Fehler ! ACOS(X) X < 1  ! "},
        {"COS(PI)", 0, -1, {}},
        {"TAN(PI/4)", 0, 1, {}},
        {"COT(PI/4)", 0, 1, {}},
        {"COT(0)", 0, 0, "Fehler ! COTTANGENS = n*Pi "},
        {"EXP(1)", 0, 2.718281828459045, {}},
        {"EXP(3000)", 0, 0, "Fehler ! Abs(Exp.) > 3000 !"},
        {"EXP(-3000)", 0, 0, "Fehler ! Abs(Exp.) > 3000 !"},
        {"LN(EXP(2))", 0, 2, {}},
        {"LN(0)", 0, 0, "Fehler ! Ln(X) X<=0 !"},
        {"LOG(100)", 0, 2, {}},
        {"LOG(-1)", 0, 0, "Fehler ! LOG(X) X<=0 ! "},
        {"SQR(3)", 0, 9, {}},
        {"SQRT(16)", 0, 4, {}},
        {"SQRT(-1)", 0, 0, QStringLiteral("Fehler ! Wurzel imagin\u201Er !")},
        {"INT(-2.7)", 0, -2, {}},
        {"FRAC(-2.7)", 0, -0.7, {}},
        {"SINH(1)", 0, 1.1752011936438014, {}},
        {"COSH(1)", 0, 1.5430806348152437, {}},
        {"TANH(1)", 0, 0.7615941559557649, {}},
        {"TANH(20000)", 0, 1, {}},
        {"RECT(0.5)", 0, 1, {}},
        {"RECT(-0.51)", 0, 0, {}},
        {"RECTS(0.3)", 0, 0, {}},
        {"RECTS(1.2)", 0, 1, {}},
        {"RECTS(-0.75)", 0, 1, {}},
        {"RECTS(2.5)", 0, 0, {}},
        {"STEP(0)", 0, 0, {}},
        {"STEP(0.001)", 0, 1, {}},
        {"OF(5)+IQ(2)+FP(1)", 0, 0, {}},
        {"RND(0)+GAUSS(0)", 0, 0, {}},
        // blanks, case, parentheses, variables and the zero globals
        {"sin(pi/2)", 0, 1, {}},
        {"S I N ( P I / 2 )", 0, 1, {}},
        {"SIN(X/100)*EXP(-X/2000)+0.1*Y", 1000, -0.32996548328532915, {}},
        {"x*2", 4, 8, {}},
        {"(X)", 7, 7, {}},
        {"((X))", 7, 7, {}},
        {"C1*X", 5, 0, {}},
        {"C6+REFERENCE+MEASUREMENT+TIME+1", 0, 1, {}},
        // texts that do not parse
        {"FOO(X)", 1, fails, {}},
        {"", 0, fails, {}},
        {"   ", 0, fails, {}},
        {"()", 0, fails, {}},
        {"(X", 0, fails, {}},
        {"X)", 0, fails, {}},
        {"SIN(X", 0, fails, {}},
        {"2(3)", 0, fails, {}},
        {"SIN(X)COS(X)", 0, fails, {}},
        {"(1)+(2", 0, fails, {}},
        {"X*", 0, fails, {}},
        {"*X", 0, fails, {}},
        {"W", 0, fails, {}},
        {"SIN", 0, fails, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        // A fresh log per row keeps one row's error texts out of the next row's check.
        error_log log;
        const std::optional<long double> v = value_of(QString::fromUtf8(r.text), r.x, 0);
        // ASSERT ends the whole test on the first row whose parse outcome differs, so later rows
        // are not checked.
        ASSERT_EQ(v.has_value(), r.expected.has_value());
        if (v) {
            // The tolerance is relative above magnitude 1 and absolute below: an expected 1500
            // allows 1.5e-6, an expected 0.5 allows 1e-9.
            EXPECT_NEAR(double(*v), *r.expected, 1e-9 * std::max(1.0, std::fabs(*r.expected)));
            // The streamed message is built only when the expectation fails, that is when the log
            // is not empty, so front() is valid there.
            if (r.error.isEmpty())
                EXPECT_TRUE(log.texts.empty()) << log.texts.front().toStdString();
            else
                EXPECT_EQ(log.texts, std::vector<QString>{r.error});
        }
    }
}

TEST(Formula, VariablesArePassedThrough)
{
    formula_tree_ptr tree = parse_formula(QStringLiteral("X+10*Y+100*Z+1000*REA+10000*IMA"));
    ASSERT_TRUE(tree);
    // Each variable fills its own decimal digit, so 54321 shows X, Y, Z, REA and IMA each landed
    // in its place.
    EXPECT_EQ(evaluate_formula(tree.get(), 1, 2, 3, 4, 5), 54321.0L);
    // With only X and Y given: 1 + 10*2 = 21.
    EXPECT_EQ(evaluate_formula(tree, 1, 2), 21.0L);  // Z, REA and IMA default to 0
}

TEST(Formula, MissingTreeAndFree)
{
    // A missing tree gives the fixed result 1e3000L.
    EXPECT_EQ(evaluate_formula(nullptr, 1, 2, 3, 4, 5), 1e3000L);
    // A sign behind * does not parse, so the tree is empty and evaluating it gives the same fixed
    // result.
    formula_tree_ptr tree = parse_formula(QStringLiteral("2*-X"));
    EXPECT_FALSE(tree);
    EXPECT_EQ(evaluate_formula(tree, 1, 2), 1e3000L);
    tree = parse_formula(QStringLiteral("X"));
    ASSERT_TRUE(tree);
    // free_formula releases the tree and empties the pointer it was handed.
    free_formula(tree);
    EXPECT_FALSE(tree);
    free_formula(tree);  // freeing nothing is harmless
}

TEST(Formula, TreeShape)
{
    // "-X/2000" is a quotient whose dividend is a negation; "2^3^2" leans left.
    formula_tree_ptr tree = parse_formula(QStringLiteral("EXP(-X/2000)"));
    ASSERT_TRUE(tree);
    // A function's single argument hangs on its right branch.
    const formula_node& f = tree->root();
    EXPECT_EQ(f.kind, node_kind::function_call);
    EXPECT_STREQ(f.function_name(), "EXP");
    ASSERT_TRUE(f.right);
    EXPECT_EQ(f.right->kind, node_kind::binary_operator);
    EXPECT_EQ(f.right->op, '/');
    EXPECT_EQ(f.right->left->kind, node_kind::negation);
    EXPECT_EQ(f.right->left->left->kind, node_kind::variable_x);
    EXPECT_EQ(f.right->right->constant, 2000.0L);

    tree = parse_formula(QStringLiteral("2^3^2"));
    ASSERT_TRUE(tree);
    // The root ^ has another ^ on its left and the number on its right, the shape of (2^3)^2.
    EXPECT_EQ(tree->root().op, '^');
    EXPECT_EQ(tree->root().left->op, '^');
    EXPECT_EQ(tree->root().right->kind, node_kind::number);

    tree = parse_formula(QStringLiteral("(X)"));
    ASSERT_TRUE(tree);
    // Parentheses alone become a function call with an empty name.
    EXPECT_EQ(tree->root().kind, node_kind::function_call);
    EXPECT_STREQ(tree->root().function_name(), "");
}

TEST(Formula, ExtendedPrecision)
{
    // 1 + 1e-17 is 1 in double precision but not in extended precision.
    const std::optional<long double> v = value_of(QStringLiteral("1+10^-17-1"));
    ASSERT_TRUE(v);
    EXPECT_NEAR(double(*v), 1e-17, 1e-19);
    // X arrives unrounded.
    const long double x = 1.0L + 0x1p-60L;
    EXPECT_EQ(*value_of(QStringLiteral("X-1"), x), 0x1p-60L);
}

TEST(Formula, DivisorIsEvaluatedFirst)
{
    std::mt19937& g = basics::program_random();
    // A copy of the generator's state, written back at the end.
    const std::mt19937 saved = g;
    g.seed(1234);
    // With seed 1234, evaluating RND(2) first and then RND(1) takes the first and second draws in
    // that order.
    const long double divisor = *value_of(QStringLiteral("RND(2)"));
    const long double dividend = *value_of(QStringLiteral("RND(1)"));
    g.seed(1234);
    // Reproducing dividend/divisor from the same seed shows that the divisor takes the first draw,
    // so the right operand is evaluated before the left.
    EXPECT_EQ(*value_of(QStringLiteral("RND(1)/RND(2)")), dividend / divisor);
    g.seed(1234);
    EXPECT_EQ(*value_of(QStringLiteral("RND(2)-RND(1)")), divisor - dividend);
    g = saved;
}

TEST(Formula, NoiseFunctions)
{
    formula_tree_ptr uniform = parse_formula(QStringLiteral("RND(0.01)"));
    formula_tree_ptr gauss = parse_formula(QStringLiteral("GAUSS(2)"));
    ASSERT_TRUE(uniform && gauss);
    const int n = 20000;
    long double lowest = 1, highest = -1, sum = 0, sum_sq = 0;
    for (int i = 0; i < n; ++i) {
        const long double u = evaluate_formula(uniform, 0, 0);
        lowest = std::min(lowest, u);
        highest = std::max(highest, u);
        const long double v = evaluate_formula(gauss, 0, 0);
        // Each GAUSS result must be exactly representable as a float.
        EXPECT_EQ(v, static_cast<long double>(float(v)));  // rounded to 4 bytes
        sum += v;
        sum_sq += v * v;
    }
    EXPECT_GE(lowest, -0.01L);
    EXPECT_LT(highest, 0.01L);
    // The extremes must come within 1% of both ends, so the draws really cover the whole range
    // [-0.01, 0.01).
    EXPECT_LT(lowest, -0.0099L);
    EXPECT_GT(highest, 0.0099L);
    const double mean = double(sum / n);
    // With 20000 draws of standard deviation 2 the mean's standard error is about 0.014, well
    // inside 0.1.
    EXPECT_NEAR(mean, 0, 0.1);
    // The standard deviation comes from the mean square minus the squared mean and must be near
    // GAUSS's argument of 2.
    EXPECT_NEAR(std::sqrt(double(sum_sq / n) - mean * mean), 2, 0.1);
}

TEST(Formula, DeepFormulas)
{
    // Deeper than 32 values on the stack: "1+(1+(1+...))".
    QString nested = QStringLiteral("1");
    for (int i = 0; i < 100; ++i)
        nested = QStringLiteral("1+(%1)").arg(nested);
    // 100 wrappings around the innermost 1 give 101 ones.
    EXPECT_EQ(*value_of(nested), 101.0L);

    QString sum = QStringLiteral("X");
    for (int i = 0; i < 400; ++i)
        sum += QStringLiteral("+X");
    // 401 copies of X at X = 2 sum to 802.
    EXPECT_EQ(*value_of(sum, 2), 802.0L);

    // Beyond the depth limit a formula fails instead of exhausting the stack.
    EXPECT_FALSE(parse_formula(QStringLiteral("(").repeated(5000) + QStringLiteral("X") +
                               QStringLiteral(")").repeated(5000)));
    // A flat chain of 5000 additions fails just as deep parentheses do, while the 401-term chain
    // above parses.
    EXPECT_FALSE(parse_formula(QStringLiteral("X") + QStringLiteral("+X").repeated(5000)));
    EXPECT_FALSE(parse_formula(QString(5000, QLatin1Char('-')) + QLatin1Char('X')));
}

// The grid loop must give exactly the values of single evaluations, whatever path
// (blocks of points, fused operands, one point at a time) it takes.
TEST(Formula, PointsMatchSingleEvaluations)
{
    QString deep = QStringLiteral("X");
    for (int i = 0; i < 40; ++i)
        deep = QStringLiteral("Y-(%1*0.5)").arg(deep);
    const QString formulas[] = {
        QStringLiteral("SIN(X/100)*EXP(-X/2000)+0.1*Y"),
        QStringLiteral("2-X+(3-Y)"),
        QStringLiteral("2/X+X/3+Y*(2*X)"),
        QStringLiteral("2^X+X^2+Y^X+(X+1)^(Y-1)+(-2)^(X+Y)"),
        QStringLiteral("(X+1)/(Y-1)-X/(Y-Y)+1/X"),
        QStringLiteral("-X-(X*Y)+(-3)+EXP(X*1000)"),
        QStringLiteral("COS(X)+TAN(X)-COT(Y)+ASIN(Y/10)+ACOS(Y/10)+ATAN(X)"),
        QStringLiteral("LN(X)+LOG(Y)+SQRT(X)+SQR(Y)"),
        QStringLiteral("INT(X)+FRAC(Y)+SI(X)+SINH(Y)+COSH(Y)+TANH(X)"),
        QStringLiteral("RECT(X)+RECTS(Y)+STEP(X)+ABS(Y)+OF(X)+(X)"),
        QStringLiteral("Z+REA+IMA+C1+TIME+X"),
        QStringLiteral("Y*2+RND(0.01)+GAUSS(X)"),
        deep,
    };
    const int n = 131;  // two full blocks and a part
    std::vector<float> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        // X runs evenly from -5 to 5; Y is a sine of the index scaled to about plus or minus 12.
        x[std::size_t(i)] = -5.0f + 10.0f * float(i) / float(n - 1);
        y[std::size_t(i)] = float(std::sin(i * 0.37) * 12);
    }
    std::mt19937& g = basics::program_random();
    const std::mt19937 saved = g;
    for (const QString& text : formulas) {
        SCOPED_TRACE(text.toStdString());
        formula_tree_ptr tree = parse_formula(text);
        ASSERT_TRUE(tree);
        // Both passes start from the same seed, so RND and GAUSS match only if the grid draws in
        // the same order as the single evaluations.
        g.seed(99);
        std::vector<float> single(n);
        for (int i = 0; i < n; ++i)
            single[std::size_t(i)] =
                float(evaluate_formula(tree, x[std::size_t(i)], y[std::size_t(i)]));
        g.seed(99);
        std::vector<float> values = y;
        // values is both the Y input and the output, so the grid must read each point's Y before
        // overwriting it.
        evaluate_formula_points(tree, x, values, values);  // in place, as a grid recalculation
        for (int i = 0; i < n; ++i) {
            const float a = single[std::size_t(i)], b = values[std::size_t(i)];
            // NaN never equals NaN, so two NaNs count as agreeing here.
            EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << i << ": " << a << " " << b;
        }
    }
    g = saved;

    // Shorter spans limit the points; nothing is written behind them.
    formula_tree_ptr tree = parse_formula(QStringLiteral("X+1"));
    std::vector<float> out(5, -1.0f);
    // Only three X values are given, so only three points are written; the first is -5 + 1 = -4.
    evaluate_formula_points(tree, std::span(x).first(3), y, out);
    EXPECT_EQ(out, (std::vector<float>{-4.0f, x[1] + 1, x[2] + 1, -1.0f, -1.0f}));
    evaluate_formula_points(nullptr, x, y, out);
    // A missing tree writes infinity, the fixed result 1e3000 rounded to float.
    EXPECT_TRUE(std::isinf(out[0]));
}

TEST(Formula, PointsReportErrorsInPointOrder)
{
    error_log log;
    formula_tree_ptr tree = parse_formula(QStringLiteral("LN(X)+1/Y"));
    const std::vector<float> x{1, -1, 2}, y{0, 1, 0};
    std::vector<float> out(3);
    evaluate_formula_points(tree, x, y, out);
    // Point 0: LN(1) + 1/0 = 0 + 0; point 1: LN(-1) fails to 0, plus 1/1 gives 1; point 2: ln 2 +
    // 1/0 gives ln 2.
    EXPECT_EQ(out, (std::vector<float>{0, 1, float(std::log(2.0L))}));
    // The texts follow point order: point 0's division error, point 1's logarithm error, then
    // point 2's division error.
    EXPECT_EQ(log.texts, (std::vector<QString>{division_error, QStringLiteral("Fehler ! Ln(X) X<=0 !"),
                                               division_error}));
}

// The grid program against single evaluations, bit for bit: every function and
// operator, operands in every position, constants that fold, zeros, infinities and
// NaNs among the points, and error cases, over more points than one block holds.
TEST(Formula, GridProgramMatchesSingleEvaluationsBitForBit)
{
    QString nested = QStringLiteral("X");
    for (int i = 0; i < 12; ++i)
        nested = QStringLiteral("SIN(Y-(%1)*COS(X+%2))").arg(nested).arg(i);
    const QString formulas[] = {
        QStringLiteral("SIN(X/100)*EXP(-X/2000)+0.1*Y"),
        QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("-X"), QStringLiteral("-(-Y)"),
        QStringLiteral("3"), QStringLiteral("-(2*3)+1/4-2^3"), QStringLiteral("2*3+X"),
        QStringLiteral("X+Y"), QStringLiteral("X-Y"), QStringLiteral("X*Y"),
        QStringLiteral("X/Y"), QStringLiteral("X^Y"), QStringLiteral("Y-X"),
        QStringLiteral("Y/X"), QStringLiteral("Y^X"), QStringLiteral("2-X"), QStringLiteral("2/X"),
        QStringLiteral("2^X"), QStringLiteral("X-2"), QStringLiteral("X/2"), QStringLiteral("X^2"),
        QStringLiteral("X/0"), QStringLiteral("X/(1/0)"), QStringLiteral("1/0+X"),
        QStringLiteral("X/(1/1E3000)"), QStringLiteral("X/(Y-Y)"), QStringLiteral("X^4000"),
        QStringLiteral("X^-Y"), QStringLiteral("(-X)^(Y/3)"), QStringLiteral("0^X"),
        QStringLiteral("-(X*Y)"), QStringLiteral("-(X+Y)"), QStringLiteral("-SIN(X)"),
        QStringLiteral("-(-SIN(X)+1)"), QStringLiteral("-(X-Y)*(-1)^2"),
        QStringLiteral("(X+1)*(Y+2)"), QStringLiteral("(X+1)/(Y+2)-(X-1)^(Y-2)"),
        QStringLiteral("SIN(X)*COS(Y)+EXP(X/10)*LN(Y)"), QStringLiteral("EXP(SIN(COS(X)))"),
        QStringLiteral("X*(Y*(X*(Y*(X+1)+2)+3)+4)"), QStringLiteral("((X+1)*(Y+1))/((X-1)*(Y-1))"),
        QStringLiteral("ABS(X)+ATAN(Y)"), QStringLiteral("ASIN(X/10)-ACOS(Y/10)"),
        QStringLiteral("COS(X)*TAN(Y)"), QStringLiteral("COT(X)/SIN(Y)"),
        QStringLiteral("EXP(X)-EXP(Y*1000)"), QStringLiteral("LN(X)+LOG(Y)"),
        QStringLiteral("SQR(X)-SQRT(Y)"), QStringLiteral("INT(X)*FRAC(Y)"),
        QStringLiteral("SI(X)+SINH(Y/10)"), QStringLiteral("COSH(X/10)-TANH(Y)"),
        QStringLiteral("RECT(X/10)+RECTS(Y)*STEP(X)"), QStringLiteral("OF(X)+IQ(Y)-FP(X)+(X)"),
        QStringLiteral("Z+REA*X+IMA+C1+C6*Y+REFERENCE+MEASUREMENT+TIME"),
        QStringLiteral("SIN(X)^COS(Y)"), QStringLiteral("1/SIN(X)-X/COS(Y)"),
        QStringLiteral("PI*X-SIN(PI*Y)"), nested,
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Signed zeros and NaNs, infinities, a value near the float maximum, the smallest subnormal,
    // and values large enough to overflow powers and exponentials.
    const float specials[] = {0.0f, -0.0f, 1, -1, 0.5f, inf, -inf, std::nanf(""),
                              -std::nanf(""), 3e38f, 1e-45f, 7, -700, 4000};
    const int n = 600;  // two blocks and a part
    std::vector<float> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[std::size_t(i)] = -15.0f + 30.0f * float(i) / float(n - 1);
        y[std::size_t(i)] = float(std::cos(i * 0.37) * 12);
    }
    // The specials land in X at 250 to 263 and in Y at 500 to 513, and also every second X and
    // every third Y from 40 on, Y in reverse order, so some points pair two specials.
    for (int i = 0; i < int(std::size(specials)); ++i) {
        x[std::size_t(250 + i)] = specials[i];  // across the first block boundary
        y[std::size_t(500 + i)] = specials[i];
        x[std::size_t(40 + 2 * i)] = specials[i];
        y[std::size_t(40 + 3 * i)] = specials[std::size(specials) - 1 - std::size_t(i)];
    }
    for (const QString& text : formulas) {
        SCOPED_TRACE(text.toStdString());
        formula_tree_ptr tree = parse_formula(text);
        ASSERT_TRUE(tree);
        // Prefilled with -2 so a point the grid leaves unwritten shows up as a difference.
        std::vector<float> values(n, -2.0f);
        evaluate_formula_points(tree, x, y, values);
        int differing = 0;
        for (int i = 0; i < n; ++i) {
            const float single = float(evaluate_formula(tree, x[std::size_t(i)], y[std::size_t(i)]));
            const float grid = values[std::size_t(i)];
            // Comparing bits tells 0 from -0 and requires NaNs to match exactly, stricter than the
            // isnan test used above.
            if (std::bit_cast<std::uint32_t>(single) != std::bit_cast<std::uint32_t>(grid) &&
                ++differing <= 3)
                ADD_FAILURE() << "point " << i << " (" << x[std::size_t(i)] << ", "
                              << y[std::size_t(i)] << "): " << single << " " << grid;
        }
        // Every differing point is counted, though only the first three are reported.
        EXPECT_EQ(differing, 0);
    }
}
