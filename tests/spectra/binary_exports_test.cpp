// The SPC and Perkin-Elmer exports, field by field.
#include "basics/byte_stream.h"
#include "spectra/nv_generic_y_field.h"
#include "spectra/spectrum_binary_exports.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace spectra;

namespace {

// Returns an empty array when the file cannot be opened, so the size assertions that follow fail
// cleanly instead of reading nothing.
QByteArray read_all(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Checks bytes from through from + count - 1 and does no bounds check of its own, so callers must
// keep that range inside b; an empty range (count 0) yields true.
bool all_zero(const QByteArray& b, qsizetype from, qsizetype count)
{
    for (qsizetype i = from; i < from + count; ++i)
        if (b[i] != 0)
            return false;
    return true;
}

}  // namespace

// The expected exponents follow from the larger magnitude m of the two bounds. E is the smallest
// value of at least 0 with m < 2^(E-1): 0.25 gives 0, 0.5 gives 1, 1 gives 2, and 2 gives 3. Both
// 1000 and -1000 give 11 because 1000 < 2^10. Magnitudes near the float maximum give 126.
TEST(BinaryExports, SpcExponent)
{
    struct case_t {
        float mx, mn;
        int e;
    } cases[] = {
        {0, 0, 0},       {0.25f, 0.1f, 0}, {0.5f, 0, 1},       {1, 0, 2},        {1, -1, 2},
        {-0.25f, -0.5f, 1}, {-1, -2, 3},   {1000, 2, 11},      {1, -1000, 11},   {3e38f, 1, 126},
        {-1, -3e38f, 126},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(spc_exponent(c.mx, c.mn), c.e) << c.mx << ' ' << c.mn;
}

TEST(BinaryExports, SpcLayout)
{
    QTemporaryDir dir;
    nv_generic_y_field f(QStringLiteral("s"));
    f.set_grid(4, 0, 400.5f, 4000.25f);
    f.values = {1.0f, -0.5f, 0.25f, 3.0f};  // largest 3: E = 3 (2^29 * 3 fits, 2^30 * 3 does not)
    const QString path = dir.filePath("out.spc");
    ASSERT_TRUE(f.export_spc(path));
    const QByteArray b = read_all(path);
    // 544 header bytes followed by one 4-byte integer for each of the 4 points.
    ASSERT_EQ(b.size(), 544 + 16);
    basics::byte_reader r(b);
    EXPECT_EQ(r.u8(), 0);
    EXPECT_EQ(r.u8(), 0x4B);
    EXPECT_EQ(r.u8(), 0);
    // The fourth header byte holds the exponent that spc_exponent gives for the largest magnitude,
    // 3.
    EXPECT_EQ(r.u8(), 3);
    EXPECT_EQ(r.i32(), 4);
    // First and last x as little-endian IEEE doubles, byte for byte.
    EXPECT_EQ(b.mid(8, 8), QByteArray::fromHex("0000000000087940"));   // 400.5
    EXPECT_EQ(b.mid(16, 8), QByteArray::fromHex("000000008040AF40"));  // 4000.25
    r.seek(24);
    EXPECT_EQ(r.i32(), 1);
    EXPECT_EQ(std::uint8_t(b[28]), 1);  // x type: wavenumber, the spectrum's unit
    // Bytes 29 through 543 are all zero: 29 + 483 + 32 = 544, which is where the data starts.
    EXPECT_TRUE(all_zero(b, 29, 483 + 32));
    r.seek(544);
    // Each point is stored as its value times 2^(32 - 3) = 2^29, truncated toward zero. For
    // example, 3 becomes 1610612736 and -0.5 becomes -268435456.
    for (float v : f.values)
        EXPECT_EQ(r.i32(), std::int32_t(std::ldexp(double(v), 29)));
}

TEST(BinaryExports, RoundingHalvesToEvenAndStopsAtTheIntegerRange)
{
    EXPECT_EQ(round_to_int32(2.5L), 2);
    EXPECT_EQ(round_to_int32(3.5L), 4);
    EXPECT_EQ(round_to_int32(-2.5L), -2);
    // Magnitudes beyond the int32 range clamp to its limits instead of wrapping, and NaN maps to
    // 0.
    EXPECT_EQ(round_to_int32(1e12L), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(round_to_int32(-1e12L), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(round_to_int32(std::numeric_limits<long double>::quiet_NaN()), 0);
}

TEST(BinaryExports, PerkinElmerLayout)
{
    QTemporaryDir dir;
    nv_generic_y_field f(QStringLiteral("s"));
    // Three points from 400 to 700 give a step of (700 - 400) / 2 = 150.
    f.set_grid(3, 1, 400.0f, 700.0f);
    f.values = {0.5f, -1.25f, 100.0f};
    f.comment = QStringLiteral("Glass sample \u00E9\u20AC");  // e-acute stays one byte; the euro's low byte
    const QString path = dir.filePath("out.sp");
    ASSERT_TRUE(f.export_perkin_elmer(path));
    const QByteArray b = read_all(path);
    ASSERT_EQ(b.size(), 512 + 12);

    // Each entry gives the offset, the width in bytes and the expected value. Widths of 2 are read
    // as signed 16-bit and widths of 4 as signed 32-bit. The x values appear multiplied by 100:
    // 700 becomes 70000, 400 becomes 40000, and the step of 150 becomes 15000. The 4194304 at
    // offset 28 is 2^22, the factor the data words use below.
    struct field_t {
        int offset, width;
        std::int64_t value;
    } fields[] = {
        {8, 1, 0},       {9, 1, 4},      {10, 4, 3},    {14, 4, 70000}, {18, 4, 40000}, {22, 2, 15000},
        {24, 1, 0},      {25, 1, 2},     {28, 4, 4194304}, {32, 4, 0},   {36, 4, 100},   {40, 2, 1},
        {42, 4, 1},      {46, 1, 1},     {58, 2, 19},   {60, 1, 0},     {61, 1, 1},     {62, 2, 5},
        {64, 2, 1},      {66, 2, 8200},  {68, 1, 1},    {69, 2, 1},     {71, 1, 2},     {72, 2, 1},
        {74, 2, 0},      {76, 4, 1},     {80, 2, 502},  {250, 2, 256},  {252, 4, 10000},
    };
    for (const field_t& fld : fields) {
        basics::byte_reader r(b);
        r.seek(fld.offset);
        const std::int64_t v = fld.width == 1 ? r.u8() : fld.width == 2 ? r.i16() : r.i32();
        EXPECT_EQ(v, fld.value) << "offset " << fld.offset;
    }
    // Every gap between the checked fields must be zero, including bytes 256 through 511 at the
    // end of the 512-byte header.
    for (const auto& [offset, count] : std::initializer_list<std::pair<int, int>>{
             {0, 8}, {26, 2}, {47, 11}, {82, 64}, {148, 2}, {152, 24}, {246, 4}, {256, 256}})
        EXPECT_TRUE(all_zero(b, offset, count)) << "offset " << offset;
    EXPECT_EQ(b.mid(146, 2), QByteArray("%T"));
    EXPECT_EQ(b.mid(150, 2), QByteArray("NM"));
    // The 15 characters become 15 bytes, and the rest of the 70-byte field at offset 176 is filled
    // with blanks.
    QByteArray comment = QByteArray("Glass sample \xE9\xAC");
    comment += QByteArray(70 - comment.size(), ' ');
    EXPECT_EQ(b.mid(176, 70), comment);
    basics::byte_reader r(b);
    r.seek(512);
    // Data words are y times 2^22: 0.5 becomes 2097152, -1.25 becomes -5242880, and 100 becomes
    // 419430400.
    EXPECT_EQ(r.i32(), 2097152);
    EXPECT_EQ(r.i32(), -5242880);
    EXPECT_EQ(r.i32(), 419430400);

    // A comment longer than 70 characters is cut; one point has no step.
    f.comment = QString(100, QLatin1Char('c'));
    // With a single point, both the step field at offset 22 and the four bytes at offset 246 stay
    // zero.
    f.set_grid(1, 1, 500.0f, 500.0f);
    ASSERT_TRUE(f.export_perkin_elmer(path));
    const QByteArray one = read_all(path);
    EXPECT_EQ(one.mid(176, 70), QByteArray(70, 'c'));
    EXPECT_EQ(one.mid(246, 4), QByteArray(4, '\0'));
    EXPECT_EQ(one.mid(22, 2), QByteArray(2, '\0'));
}
