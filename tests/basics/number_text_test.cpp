#include "basics/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace basics;

TEST(FormatReal, FixedAndExponentForms)
{
    struct row {
        int width, decimals;
        float value;
        const char* expected;
    } rows[] = {
        {8, 4, 1.5f, "  1.5000"},
        {5, 0, 2.5f, "    3"},          // half away from zero, no point
        {8, 1, -0.01f, "0.0"},          // "-0.0" becomes "0.0" without padding
        {8, 2, -0.001f, "   -0.00"},    // any other text keeps its sign and padding
        {12, -1, 12340.0f, " 1.234E+0004"},
        {12, -1, -1234.0f, "-1.234E+0003"},
        {12, -1, 0.001f, " 1.000E-0003"},
        {8, -1, 5.0f, " 5.0E+0000"},    // longer than the width, not cut
        {6, 2, 1.5f, "  1.50"},
        {2, 3, 123.25f, "123.250"},     // never cut
        {256 + 8, 4, 1.5f, "  1.5000"}, // only the low 8 bits of the width count
        {10, -1, 0.0f, " 0.0E+0000"},
        {12, -1, 9.9996f, " 1.000E+0001"},  // rounding carries into the exponent
        {4, 1, 9.96f, "10.0"},
        {8, 0, -0.4f, "      -0"},
        {14, 2, 2e36f, " 2.00000E+0036"},  // too large for fixed form
        {0, 2, 0.125f, "0.13"},
        {0, 1, 0.05f, "0.1"},           // the float nearest 0.05 lies above it
    };
    for (const row& r : rows)
        EXPECT_EQ(format_real(r.width, r.decimals, r.value), QString::fromLatin1(r.expected))
            << r.width << "," << r.decimals << "," << r.value;
}

TEST(FormatReal, NonFiniteValuesAreReadable)
{
    EXPECT_EQ(format_real(6, 2, std::numeric_limits<float>::infinity()), "   INF");
    EXPECT_EQ(format_real(0, 2, -std::numeric_limits<float>::infinity()), "-INF");
}

TEST(FormatInt, RightJustifiedNeverCut)
{
    EXPECT_EQ(format_int(42, 5), "   42");
    EXPECT_EQ(format_int(-42, 2), "-42");
    EXPECT_EQ(format_int(123456, 3), "123456");
}

TEST(TextToReal, StatusAndValue)
{
    struct row {
        const char* text;
        bool ok;
        long double value;
    } rows[] = {
        {"  2.5e3", true, 2500.0L}, {"1,5", false, 0}, {"2.5 ", false, 0}, {"", false, 0},
        {"-.5", true, -0.5L},       {"1.", true, 1.0L}, {"1E", false, 0}, {"1e+2", true, 100.0L},
        {"+7", true, 7.0L},         {".", false, 0},   {"1.2.3", false, 0}, {"abc", false, 0},
    };
    for (const row& r : rows) {
        int status = -1;
        long double v = text_to_real(QString::fromLatin1(r.text), status);
        EXPECT_EQ(status == 0, r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(v, r.value) << r.text;
        }
    }
    int status = 0;
    text_to_real(QStringLiteral("2.5 "), status);
    EXPECT_EQ(status, 4);  // the position of the trailing blank
}

TEST(TextToInt, PartialValuesAndHex)
{
    struct row {
        const char* text;
        int status;
        int value;
    } rows[] = {
        {"12", 0, 12},   {"  -7", 0, -7}, {"12a", 3, 12}, {"abc", 1, 0}, {"", 1, 0},
        {"1 ", 2, 1},    {"$1F", 0, 31},  {"0x10", 0, 16}, {"x0A", 0, 10}, {"-", 2, 0},
        {"2147483647", 0, 2147483647}, {"-2147483648", 0, -2147483647 - 1},
        {"99999999999", 10, 999999999},  // stops before the digit that overflows
    };
    for (const row& r : rows) {
        int status = -1;
        const int v = text_to_int(QString::fromLatin1(r.text), status);
        EXPECT_EQ(status, r.status) << r.text;
        EXPECT_EQ(v, r.value) << r.text;
    }
}

TEST(TextToSingle, FailureGivesZero)
{
    bool ok = true;
    EXPECT_EQ(text_to_single(QStringLiteral("x"), ok), 0.0f);
    EXPECT_FALSE(ok);
    EXPECT_EQ(text_to_single(QStringLiteral("0.1"), ok), 0.1f);
    EXPECT_TRUE(ok);
}

// Texts that are no finite number, or none once kept as a 4-byte float. The status
// points at the number's first character (behind leading blanks), or at the first letter
// of a spelled-out infinity or NaN.
TEST(TextToReal, HostileNumbers)
{
    const QString ten_million_nines(10'000'000, QLatin1Char('9'));
    const QString long_fraction = QStringLiteral("0.") + QString(10'000'000, QLatin1Char('0')) + QStringLiteral("1");
    struct row {
        QString text;
        int real_status;   // text_to_real
        int float_status;  // text_to_float
    } rows[] = {
        {"1e999", 0, 1},          {"-1e999", 0, 1},       {"  1e39", 0, 3},
        {"3.4028235e38", 0, 0},   {"3.4028236e38", 0, 1}, {"-3.4028236e38", 0, 1},
        {"1e5000", 1, 1},         {" -1e5000", 2, 2},     {"1e99999999999999", 1, 1},
        {"1e-999", 0, 0},         {"1e-50", 0, 0},        // too small for a float: zero
        {"inf", 1, 1},            {"INF", 1, 1},          {"-inf", 2, 2},
        {"Infinity", 1, 1},       {"nan", 1, 1},          {"NaN", 1, 1},
        {"+nan", 2, 2},           {"nan(0x1)", 1, 1},     {"1.#INF", 3, 3},
        {"0x1p3", 2, 2},          {ten_million_nines, 1, 1},
        {long_fraction, 0, 0},
    };
    for (const row& r : rows) {
        const std::string shown = r.text.left(20).toStdString();
        int status = -1;
        const long double real = text_to_real(r.text, status);
        EXPECT_EQ(status, r.real_status) << shown;
        EXPECT_TRUE(std::isfinite(real)) << shown;
        const float single = text_to_float(r.text, status);
        EXPECT_EQ(status, r.float_status) << shown;
        EXPECT_TRUE(std::isfinite(single)) << shown;
        if (status != 0) {
            EXPECT_EQ(single, 0.0f) << shown;
        }
        bool ok = r.float_status != 0;
        EXPECT_EQ(text_to_single(r.text, ok), single) << shown;
        EXPECT_EQ(ok, r.float_status == 0) << shown;
    }
    int status = -1;
    EXPECT_EQ(text_to_float(QStringLiteral("3.4028235e38"), status), std::numeric_limits<float>::max());
    EXPECT_EQ(text_to_float(QStringLiteral("-1e-45"), status), -std::numeric_limits<float>::denorm_min());
}
