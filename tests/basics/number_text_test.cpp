#include "basics/number_text.h"

#include <gtest/gtest.h>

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
