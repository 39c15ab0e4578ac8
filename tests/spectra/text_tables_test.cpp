// Number reading and writing of the text tables, the line parsers and the
// refining resampling, each against its rules.
#include "basics/number_text.h"
#include "spectra/formats/format_helpers.h"
#include "spectra/formats/spectrum_format_registry.h"
#include "spectra/text_tables.h"
#include "spectra/xy_resampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>

using namespace spectra;

namespace {

// Reference reading through the general number parser; a nonzero status is taken as refusal.
std::optional<long double> via_basics(const QByteArray& text)
{
    int status = 0;
    const long double v = basics::text_to_real(QString::fromLatin1(text), status);
    if (status != 0)
        return std::nullopt;
    return v;
}

// The byte-level reader under test, with false taken as refusal.
std::optional<long double> via_bytes(const QByteArray& text)
{
    long double v = 0;
    if (!read_real(text, v))
        return std::nullopt;
    return v;
}

// Compares only the first ten bytes of each long double, so any bytes after them do not affect the
// result.
bool same_bits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

// The pairs of a text as the line-by-line reader takes them.
xy_pairs xy_pairs_line_by_line(const QByteArray& text)
{
    xy_pairs pairs;
    line_cursor cursor(text);
    QByteArrayView line;
    while (cursor.next(line)) {
        float x = 0, y = 0;
        if (parse_xy_line(line, x, y))
            pairs.add(x, y);
    }
    return pairs;
}

}  // namespace

TEST(TextTables, ReadRealMatchesTextToReal)
{
    // Hand-picked edge cases: blanks, signs, lone dots and exponents, huge and tiny magnitudes, a
    // non-breaking space, hex, inf and nan; 40000 random texts follow.
    std::vector<QByteArray> texts = {
        "0", "-0", "+0.0", "1", "1.", ".5", "-.5", ".", "", " ", "  2.5e3", "2.5 ", "1,5", "1e", "1e+",
        "1E-5", "0.1", "0.3", "123456789012345678901234567890", "0.000000000000000000000000000001",
        "1e4932", "1e5000", "-1e-5000", "4.9406564584124654e-324", "9999999999999999999", "18446744073709551616",
        "3.4028235e38", "1e27", "1e28", "1e-27", "1e-28", "00000000000000000000000012.5", "1..2", "--1", "+-1",
        "1e99999999999999", "0e99999999999999", "\xA0" "1", "1\t", "\t1", "12a", "0x10", "1.0E+0003",
        "1e39", "-1e39", "3.4028236e38", "1e-50", "1e-45", "inf", "nan",
    };
    // Fixed seed 7, so any failing text reappears on every run.
    std::mt19937 random(7);
    const char alphabet[] = "0123456789.eE+- ";
    for (int i = 0; i < 20000; ++i) {
        QByteArray t;
        // 1 to 14 characters drawn from the 16-character alphabet; sizeof minus one leaves out the
        // terminating nul.
        const int length = int(random() % 14) + 1;
        for (int k = 0; k < length; ++k)
            t += alphabet[random() % (sizeof alphabet - 1)];
        texts.push_back(t);
        // Well-formed numbers of every size, too.
        texts.push_back(QByteArray::number(double(std::ldexp(double(random()) / 4294967296.0, int(random() % 200) - 100)), 'g',
                                           int(random() % 25) + 1));
    }
    for (const QByteArray& t : texts) {
        const auto expected = via_basics(t);
        const auto got = via_bytes(t);
        // Both readers must first agree on accepting or refusing, and only then on the exact bits.
        ASSERT_EQ(expected.has_value(), got.has_value()) << t.constData();
        if (expected) {
            EXPECT_TRUE(same_bits(*expected, *got)) << t.constData();
        }
        // The float forms agree too: both refuse what a float cannot hold.
        int status = 0;
        const float expected_float = basics::text_to_float(QString::fromLatin1(t), status);
        float got_float = 0;
        ASSERT_EQ(status == 0, read_float(t, got_float)) << t.constData();
        if (status == 0) {
            // Comparing bytes rather than values tells −0 from +0.
            EXPECT_EQ(std::memcmp(&expected_float, &got_float, sizeof got_float), 0) << t.constData();
        }
    }
}

TEST(TextTables, ExportNumbersKeepTheMinusOfAZero)
{
    struct case_t {
        int width, decimals;
        float value;
        const char* text;
    } cases[] = {
        {8, 1, -0.01f, "    -0.0"}, {0, 1, -0.01f, "-0.0"},   {8, 2, -0.001f, "   -0.00"},
        {8, 1, 0.01f, "     0.0"},  {8, 4, 1.5f, "  1.5000"}, {12, -1, -0.0001f, "-1.000E-0004"},
        {3, 1, -0.0f, "0.0"},       {23, -1, 1000.0f, " 1.00000000000000E+0003"},
        // Rounded up, these would lie beyond the float range and read back as nothing.
        {12, -1, 3.4028235e38f, " 3.402E+0038"}, {12, 2, -3.4028235e38f, "-3.402E+0038"},
        {12, -1, 3.4025e38f, " 3.402E+0038"},    {10, -1, 3.4028235e38f, " 3.4E+0038"},
        {23, -1, 3.4028235e38f, " 3.40282346638529E+0038"},
    };
    // Width pads on the left, and a negative decimal count switches to the exponent form with four
    // exponent digits. The cases show a small negative value keeping its minus as "-0.0", while
    // −0.0f itself prints as "0.0".
    for (const case_t& c : cases)
        EXPECT_EQ(format_real_signed(c.width, c.decimals, c.value), QString::fromLatin1(c.text))
            << c.width << ' ' << c.decimals << ' ' << c.value;
}

TEST(TextTables, XyLines)
{
    struct case_t {
        QByteArray line;
        bool pair;
        float x, y;
    } cases[] = {
        {"1,5;2,5", true, 1.5f, 2.5f},
        {"1,5 2,5", false, 0, 0},        // y "5 2" does not convert
        {"1.5, 2.5", true, 1.5f, 2.5f},
        {"1.5\t2.5\t9", true, 1.5f, 2.5f},
        {"  1.5 2.5 junk  ", true, 1.5f, 2.5f},
        {"\xA0\xA0" "1.5\xA0" "2.5", true, 1.5f, 2.5f},
        {"1 2", false, 0, 0},            // shorter than 4 characters
        {"1.0 ,2.0", false, 0, 0},       // x keeps its blank
        {"1.0;2.0;3.0", false, 0, 0},    // y "2.0;3.0"
        {"12345", false, 0, 0},          // no separator
        {"wavelength value", false, 0, 0},
        {"1e3 -4E-2", true, 1000.0f, -0.04f},
    };
    for (const case_t& c : cases) {
        float x = 0, y = 0;
        ASSERT_EQ(parse_xy_line(c.line, x, y), c.pair) << c.line.constData();
        if (c.pair) {
            EXPECT_EQ(x, c.x) << c.line.constData();
            EXPECT_EQ(y, c.y) << c.line.constData();
        }
    }
    // Only the first 255 characters of a line count.
    float x = 0, y = 0;
    // "1 2" is found within the first 255 characters, and the trailing x lies beyond them; in the
    // second line the "2" lies beyond them, so no y is found.
    EXPECT_TRUE(parse_xy_line(QByteArray("1 2") + QByteArray(300, ' ') + "x", x, y));
    EXPECT_FALSE(parse_xy_line(QByteArray("1") + QByteArray(300, ' ') + "2", x, y));
}

// The xy import reads its common lines on a fast path; any table, of common lines or
// not, gives what the line-by-line reading gives.
TEST(TextTables, XyImportReadsAsLineByLine)
{
    const spectrum_format* xy = format_by_cli_name(QStringLiteral("xy"));
    ASSERT_NE(xy, nullptr);
    const char* pieces[] = {"1",  "23", "0.5", "-7.25", "+3", "400.123456", "1e2", "2E-1", ".", "-", "1.2.3",
                            " ",  "  ", "\t", ",",     ";",  "\xA0",       "\r",  "\n", "\r\n", "x", "0000000000000000000012.5",
                            "99999999999999999999", "-0.0", "0.000001", "12345678", "123456789012345678",
                            "1234567.1234567", "9999999999999999999", ":", "/"};
    // Fixed seed 27. Each text has 3 to 8 lines; about two in three are "number separator number"
    // lines, where one in five swaps the space for a random piece, and the rest are strings of
    // random pieces. Three lines in four end with "\r\n", and a quarter of the texts lose their
    // last one or two bytes.
    std::mt19937 random(27);
    preset_answers answers;
    for (int trial = 0; trial < 3000; ++trial) {
        QByteArray text;
        const int lines = 3 + int(random() % 6);
        for (int l = 0; l < lines; ++l) {
            if (random() % 3) {
                // A common line, sometimes with another piece in it.
                text += QByteArray::number(double(random() % 100000) / 1000, 'f', int(random() % 7));
                text += random() % 5 ? " " : pieces[random() % std::size(pieces)];
                text += QByteArray::number(-double(random() % 100000) / 100, 'f', int(random() % 4));
            } else {
                for (int k = int(random() % 6); k > 0; --k)
                    text += pieces[random() % std::size(pieces)];
            }
            text += random() % 4 ? "\r\n" : "\n";
        }
        if (random() % 4 == 0)
            text.chop(1 + int(random() % 2));
        xy_pairs pairs = xy_pairs_line_by_line(text);
        const import_data fast = xy->read(text, {}, answers);
        // Fewer than three readable pairs must be refused.
        if (pairs.size() < 3) {
            EXPECT_EQ(fast.status, import_result::problem) << text.toPercentEncoding().constData();
            continue;
        }
        import_data expected;
        // The expected result runs the line-by-line pairs through the same refining step; values
        // are compared bit for bit so −0 and rounding differences show.
        take_refined(expected, pairs, true);
        ASSERT_EQ(fast.points, expected.points) << text.toPercentEncoding().constData();
        ASSERT_EQ(fast.x_min, expected.x_min) << text.toPercentEncoding().constData();
        ASSERT_EQ(fast.x_max, expected.x_max) << text.toPercentEncoding().constData();
        ASSERT_EQ(fast.values.size(), expected.values.size());
        ASSERT_EQ(std::memcmp(fast.values.data(), expected.values.data(), fast.values.size() * sizeof(float)), 0)
            << text.toPercentEncoding().constData();
    }
}

// The fast path's numbers round as the line reader's extended quotient does, also
// where a double quotient lands exactly halfway between two floats.
TEST(TextTables, XyImportRoundsAsLineByLine)
{
    const spectrum_format* xy = format_by_cli_name(QStringLiteral("xy"));
    ASSERT_NE(xy, nullptr);
    preset_answers answers;
    auto line_by_line = [](const QByteArray& text) {
        xy_pairs pairs = xy_pairs_line_by_line(text);
        import_data expected;
        take_refined(expected, pairs, true);
        return expected;
    };
    auto expect_same = [](const import_data& fast, const import_data& expected, const char* what) {
        ASSERT_EQ(fast.status, expected.status) << what;
        ASSERT_EQ(fast.points, expected.points) << what;
        EXPECT_EQ(fast.x_min, expected.x_min) << what;
        EXPECT_EQ(fast.x_max, expected.x_max) << what;
        ASSERT_EQ(fast.values.size(), expected.values.size()) << what;
        EXPECT_EQ(std::memcmp(fast.values.data(), expected.values.data(), fast.values.size() * sizeof(float)), 0)
            << what;
    };
    struct case_t {
        const char* token;
        float value;
    } cases[] = {
        {"16777217", 16777216.0f},             // exactly halfway: to even
        {"16777219", 16777220.0f},             // exactly halfway: to even, upwards
        {"16777217.0000001", 16777218.0f},     // just above halfway
        {"87.37742233276367", 87.3774185180664f},     // the double quotient is halfway, the exact one not
        {"-6.344921827316284", -6.344921588897705f},  // likewise, the other way
        {"1.0000000596046448", 1.00000012f},          // just above halfway (beyond a double's digits)
        {"1.0000000596046446", 1.0f},                 // just below halfway
        {"0.0000000000000000001", 1e-19f},
        {"0.1", 0.1f},
        {"-0.000000", -0.0f},
        {"340282356779733661", 340282356779733661.0f},
    };
    for (const case_t& c : cases) {
        // Three lines with the same token give the minimum three pairs, and grid point 0 sits at x
        // 1, so values[0] is the token's float.
        const QByteArray text = QByteArray("1 ") + c.token + "\n2 " + c.token + "\n3 " + c.token + "\n";
        const import_data fast = xy->read(text, {}, answers);
        ASSERT_EQ(fast.status, import_result::ok) << c.token;
        ASSERT_EQ(fast.values.size(), 3u) << c.token;
        EXPECT_EQ(std::memcmp(&fast.values[0], &c.value, sizeof(float)), 0) << c.token << " " << fast.values[0];
        expect_same(fast, line_by_line(text), c.token);
    }
}

TEST(TextTables, ColumnMemoAndWindowLines)
{
    // In column lines x is field 0 and y is field column, counting from 0: "1\t2\t3\t4" with
    // column 3 gives y 4. Window lines also multiply x by 1000, so 0.5 becomes 500.
    struct case_t {
        const char* kind;
        QString line;
        int column;
        column_line result;
        float x, y;
    } cases[] = {
        {"column", "1,2,3", 2, column_line::pair, 1, 3},
        {"column", "  1 2 3", 2, column_line::pair, 1, 3},
        {"column", "1 2  3", 2, column_line::not_a_pair, 0, 0},  // runs are not merged
        {"column", "1;2,5;3", 1, column_line::not_a_pair, 0, 0},
        {"column", "1;2,5", 1, column_line::pair, 1, 2.5f},
        {"column", "1\t2\t3\t4", 3, column_line::pair, 1, 4},
        {"column", "1,2", 3, column_line::not_a_pair, 0, 0},
        {"column", "header", 1, column_line::no_separator, 0, 0},
        {"column", "", 1, column_line::ignored, 0, 0},
        {"memo", "1.5 2.5", 0, column_line::pair, 1.5f, 2.5f},
        {"memo", QStringLiteral("1.5 \u00A0 2.5\u00A0"), 0, column_line::pair, 1.5f, 2.5f},
        {"memo", "12345", 0, column_line::no_separator, 0, 0},
        {"memo", "1,2", 0, column_line::ignored, 0, 0},
        {"memo", "1, 2 3", 0, column_line::not_a_pair, 0, 0},
        {"window", "0.5 0.1 0.2 0.3", 2, column_line::pair, 500, 0.2f},
        {"window", "2.5 0.1 0.2 0.3", 3, column_line::pair, 2500, 0.3f},
        {"window", "{ header 1 2", 1, column_line::ignored, 0, 0},
        {"window", "", 1, column_line::ignored, 0, 0},
        {"window", "0.5 0.1", 2, column_line::not_a_pair, 0, 0},
    };
    for (const case_t& c : cases) {
        float x = 0, y = 0;
        const QString kind = QString::fromLatin1(c.kind);
        const column_line r = kind == "column" ? parse_column_line(c.line, c.column, x, y)
                              : kind == "memo" ? parse_memo_line(c.line, x, y)
                                               : parse_window_line(c.line, c.column, x, y);
        ASSERT_EQ(int(r), int(c.result)) << c.kind << ' ' << c.line.toStdString();
        if (r == column_line::pair) {
            EXPECT_EQ(x, c.x) << c.line.toStdString();
            EXPECT_EQ(y, c.y) << c.line.toStdString();
        }
    }
}

TEST(TextTables, TokenReaderCrossesLineEnds)
{
    // skip_line drops the rest of the current line, " junk\r\n". The reads then pass the blank
    // line and the tab to reach 2 and 3. After the next skip, two lines are left: "rest of line"
    // and "last".
    token_reader r(QByteArrayView("  1.5 junk\r\n\r\n\t2 3\nrest of line\nlast"));
    long double v = 0;
    ASSERT_TRUE(r.read_real(v));
    EXPECT_EQ(v, 1.5L);
    r.skip_line();
    int a = 0, b = 0;
    ASSERT_TRUE(r.read_int(a));
    ASSERT_TRUE(r.read_int(b));
    EXPECT_EQ(a + b, 5);
    r.skip_line();
    EXPECT_EQ(r.lines_left(), 2);
    EXPECT_EQ(r.read_line(), QByteArrayView("rest of line"));
    EXPECT_FALSE(r.read_real(v));  // "last"
    EXPECT_FALSE(r.read_real(v));  // end of text
}

TEST(Resampling, GridFollowsTheSmallestStep)
{
    // The count is the x range divided by the smallest step, plus one; {1, 2, 4} has step 1 over
    // range 3 and gives 4 points. The count is capped at max_refined_points. zero is set where
    // equal or falling x give no positive step.
    struct case_t {
        const char* name;
        std::vector<float> x;
        int points;
        bool zero;
    } cases[] = {
        {"steps 1 and 2", {1, 2, 4}, 4, false},
        {"even", {0, 0.5f, 1, 1.5f}, 4, false},
        {"cap", {0, 0.001f, 1000}, max_refined_points, false},
        {"equal x", {3, 3, 3}, 3, true},
        {"a repeated x", {1, 2, 2, 3}, 4, true},
        {"falling (table form, unsorted)", {1, 3, 2}, 3, true},
        {"infinite x", {0, 1, std::numeric_limits<float>::infinity()}, max_refined_points, false},
        // 1 - 2^-60 needs 61 bits: in doubles the smallest step would be 1 and the grid 2 points.
        {"steps beyond a double's digits", {0x1p-60f, 1, 2}, 3, false},
        {"steps across zero", {-0x1p-60f, 1, 2}, 3, false},
        {"negative values", {-2, -1, -0x1p-60f}, 3, false},
    };
    for (const case_t& c : cases) {
        bool zero = false;
        EXPECT_EQ(refined_point_count(c.x, zero), c.points) << c.name;
        EXPECT_EQ(zero, c.zero) << c.name;
    }
}

TEST(Resampling, InterpolatesForwardAndNeverDividesByZero)
{
    std::vector<float> values(4);
    // A grid of 4 from 1 to 4 has step 1; x 3 lies between (2, 20) and (4, 40) and gives 30.
    interpolate_onto_grid({1, 2, 4}, {10, 20, 40}, 1, 4, 4, values.data());
    EXPECT_EQ(values, (std::vector<float>{10, 20, 30, 40}));

    // All x equal: a zero-width range, every value finite.
    std::vector<float> same(3);
    interpolate_onto_grid({5, 5, 5}, {1, 2, 3}, 5, 5, 3, same.data());
    EXPECT_EQ(same, (std::vector<float>{1, 1, 1}));

    // A repeated x inside the data: a step, the point at the step from the first of the pair.
    std::vector<float> repeated(5);
    // The grid is 1, 1.5, 2, 2.5, 3. At x 2 the value comes from the first of the repeated pair
    // (2); at 2.5 it is interpolated between (2, 4) and (3, 5), giving 4.5.
    interpolate_onto_grid({1, 2, 2, 3}, {1, 2, 4, 5}, 1, 3, 5, repeated.data());
    EXPECT_EQ(repeated, (std::vector<float>{1, 1.5f, 2, 4.5f, 5}));

    // Unordered pairs make grid points fall outside their pair interval; an overflowing
    // extrapolation takes the nearer pair's value.
    std::vector<float> outside(5);
    // The 1e33 value over a width of 5e-7 makes extrapolation overflow, yet every grid value must
    // stay finite, with grid point 1 (x 2.5) giving 0.
    interpolate_onto_grid({5, 5.0000005f, 0, 10}, {0, 1e33f, 7, 8}, 0, 10, 5, outside.data());
    for (float v : outside)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(outside[1], 0.0f);

    std::vector<float> one(1);
    // A one-point grid takes the first pair's value, 7.
    interpolate_onto_grid({1, 2, 3}, {7, 8, 9}, 1, 3, 1, one.data());
    EXPECT_EQ(one[0], 7.0f);
}
