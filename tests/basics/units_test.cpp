/*
 * Tests spectral unit handling: recognizing a unit code from text, the name and quantity of each
 * code, converting positions to wavenumbers, and parsing a position argument that reports errors
 * through scripted UI services. Text that is not recognized gives code 5. Bit 7 (128) is ignored,
 * so 129 behaves like 1.
 */
#include "basics/units.h"

#include "platform/ui_services.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace basics;

// "nm" is recognized only as written: "NM" and " nm" give 5, while "Nanometers" gives 1. Likewise
// "thz" gives 5 but "THz" gives 4.
TEST(Units, Recognition)
{
    struct row {
        const char* text;
        int code;
    } rows[] = {
        {"Micron", 3},      {"NM", 5},         {"Wave Number", 0}, {" nm", 5},   {"nm", 1},
        {"THz", 4},         {"thz", 5},        {"eV", 2},          {"electron volt", 2},
        {"|m|m", 3},        {"micrometer", 3}, {"Nanometers", 1},  {"cm^-1^", 0}, {"1/cm", 0},
        {"None", 5},        {"", 5},
    };
    for (const row& r : rows)
        EXPECT_EQ(unit_from_text(QString::fromUtf8(r.text)), r.code) << r.text;
}

TEST(Units, NamesIgnoreBit7)
{
    EXPECT_EQ(unit_name(129), QStringLiteral("nm"));
    EXPECT_EQ(unit_quantity(3), QStringLiteral("Wavelength"));
    EXPECT_EQ(unit_name(5), QString());
    EXPECT_EQ(unit_name(17), QString());
}

TEST(Units, ToWavenumber)
{
    // Examples: 500 nm gives 1e7/500 = 20000, 2.5 µm gives 1e4/2.5 = 4000, 1 eV gives 8065, 30 THz
    // gives about 1000.67, and code 5 leaves 42 unchanged.
    EXPECT_EQ(to_wavenumber(1, 500), 20000.0f);
    EXPECT_EQ(to_wavenumber(3, 2.5f), 4000.0f);
    EXPECT_EQ(to_wavenumber(2, 1), 8065.0f);
    EXPECT_NEAR(to_wavenumber(4, 30), 1000.67f, 0.01f);
    EXPECT_EQ(to_wavenumber(129, 500), 20000.0f);
    EXPECT_EQ(to_wavenumber(5, 42), 42.0f);
}

TEST(Units, PositionArgument)
{
    ui::scripted_ui_services s;
    ui::scoped_services use(&s);
    float w = 0;
    EXPECT_TRUE(position_argument(QStringLiteral("500"), QStringLiteral("nm"), w));
    EXPECT_EQ(w, 20000.0f);
    // Each failed parse returns false and posts exactly one message; w is not checked after a
    // failure.
    EXPECT_FALSE(position_argument(QStringLiteral("500"), QStringLiteral("Hz"), w));
    EXPECT_FALSE(position_argument(QStringLiteral("5x"), QStringLiteral("nm"), w));
    ASSERT_EQ(s.messages.size(), 2);
    EXPECT_EQ(s.messages[0], QStringLiteral("Error identifying spectral unit from string \"Hz\" !"));
    EXPECT_EQ(s.messages[1], QStringLiteral("Error in function argument! \"n at\" must be followed by a number!"));
}
