// The SPC and Zeiss readers: small files built here for each layout, the instrument files
// of the shared fixture folder, truncated files, the SPC export read back, tracto-cli.
#include "basics/byte_stream.h"
#include "spectra/formats/format_helpers.h"
#include "spectra/formats/spectrum_format_registry.h"
#include "spectra/spectrum_binary_exports.h"
#include "test_support.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <map>

using namespace spectra;

namespace {

// Answers from a script (the preset once the script is used up), recording what was asked.
class scripted_answers : public import_questions {
public:
    // The script is consumed front first; once it is empty, or when none was given, every input
    // call returns the preset it was offered, so `scripted_answers{}` behaves like the reader's
    // default answer while still counting calls.
    explicit scripted_answers(QStringList a = {}) : answers(std::move(a)) {}
    // Each call overwrites the recorded caption, prompt and preset and bumps `asked`, so a test
    // sees how often the reader re-asked and what it showed last. Script {"0", "4", "two", "2"}
    // gives four calls before an answer is accepted.
    QString input(const QString& caption, const QString& prompt, const QString& preset) override
    {
        ++asked;
        last_caption = caption;
        last_prompt = prompt;
        last_preset = preset;
        return answers.isEmpty() ? preset : answers.takeFirst();
    }
    // The selection question keeps the preselected entry and is not recorded; only the free-text
    // question is scripted.
    int choose(const QString&, const QString&, const QStringList&, int current) override { return current; }
    QStringList answers;
    int asked = 0;
    QString last_caption, last_prompt, last_preset;
};

// Both accessors dereference the registry lookup as returned, so they presuppose that the names
// "spc" and "zeiss" are registered.
const spectrum_format& spc() { return *format_by_cli_name(QStringLiteral("spc")); }
const spectrum_format& zeiss() { return *format_by_cli_name(QStringLiteral("zeiss")); }

// Without a questions object, a local `preset_answers` answers for the reader; it lives only for
// this call, and the result is returned by value.
import_data read(const spectrum_format& f, const QByteArray& bytes, import_options o = {},
                 import_questions* q = nullptr)
{
    preset_answers presets;
    return f.read(bytes, o, q ? *q : presets);
}

// ---- SPC files built here --------------------------------------------------------------

struct sub_t {
    // Written as byte 1 of the 32-byte subfile header; the cases below use 0 for "take the main
    // header's exponent" and 0x80 for float values.
    std::uint8_t exponent = 0;
    std::vector<float> x;             // own x values (x per subfile)
    std::vector<std::int32_t> ints;   // integer values (16 or 32 bit by the flags)
    std::vector<float> floats;        // or float values
};

// Lets the case tables write `sub(exponent, x, ints)` for integer subfiles, leaving `floats`
// empty.
sub_t sub(std::uint8_t exponent, std::vector<float> x, std::vector<std::int32_t> ints,
          std::vector<float> floats = {})
{
    sub_t s;
    s.exponent = exponent;
    s.x = std::move(x);
    s.ints = std::move(ints);
    s.floats = std::move(floats);
    return s;
}

// The new-form main header that `build` writes: 30 bytes of fields, then zeros up to 512 bytes.
// Flags go to byte 0, version to 1, exponent to 3, n to 4, first/last as doubles to 8 and 16, the
// subfile count to 24, and x/y type to bytes 28 and 29.
struct spc_t {
    // Bits as these tests use them: 0x01 writes integers as 16 bits, 0x04 marks several subfiles,
    // 0x80 stores x values, and 0x40 with 0x80 stores them per subfile with a point count in each
    // subfile header.
    std::uint8_t flags = 0;
    std::uint8_t version = 0x4B;
    std::uint8_t exponent = 0;
    std::int32_t n = 0;               // -1: the points of the first subfile
    // Written as doubles; the tests show that a file with an x table ignores them in favour of the
    // table's own range.
    double first = 0, last = 0;
    std::int32_t subfiles = -1;       // -1: as many as given
    // Written directly after the 512-byte header and before the first subfile.
    std::vector<float> x_table;
    std::vector<sub_t> subs;
    bool directory = false;           // x per subfile: subfiles stored in reverse, a directory at n
    // The reader maps these to unit and axis texts; an unknown value gives unit 5 and "x-axis".
    std::uint8_t x_type = 0, y_type = 0;
};

// Each subfile is a 32-byte header followed by its x values, then floats, then integers. The
// header holds a zero byte, the exponent, 14 zeros, a 32-bit count at bytes 16–19 and 12 zeros. A
// subfile given both floats and ints would store the floats first.
QByteArray sub_bytes(const spc_t& f, const sub_t& s)
{
    basics::byte_writer w;
    w.u8(0);
    w.u8(s.exponent);
    w.zeros(14);
    // The count is the number of y values only (x values excluded), and it is written only under
    // 0x40, where each subfile carries its own length; otherwise it is 0 and the header's n
    // applies.
    w.i32((f.flags & 0x40) ? std::int32_t(s.ints.size() + s.floats.size()) : 0);
    w.zeros(12);
    for (float v : s.x)
        w.f32(v);
    for (float v : s.floats)
        w.f32(v);
    for (std::int32_t v : s.ints) {
        // Flag 0x01 narrows each integer by a cast to 16 bits, so only values within the int16
        // range survive, e.g. -32768 and 4096.
        if (f.flags & 0x01)
            w.i16(std::int16_t(v));
        else
            w.i32(v);
    }
    return w.data();
}

QByteArray build(const spc_t& f)
{
    basics::byte_writer w;
    w.u8(f.flags);
    w.u8(f.version);
    w.u8(0);
    w.u8(f.exponent);
    // With n = -1 the header gives the first subfile's y count, e.g. 1 for a subfile holding {1 <<
    // 30}; any n ≥ 0, including 0, is written as given.
    const std::int32_t n = f.n >= 0 ? f.n : std::int32_t(f.subs.front().ints.size() + f.subs.front().floats.size());
    w.i32(n);
    w.f64(f.first);
    w.f64(f.last);
    // A count of 0 is written as 0, not replaced by the number of subfiles, which the "count 0"
    // case depends on.
    w.i32(f.subfiles >= 0 ? f.subfiles : std::int32_t(f.subs.size()));
    w.u8(f.x_type);
    w.u8(f.y_type);
    // 30 header bytes are written above, so 482 zeros bring the main header to exactly 512 bytes.
    w.zeros(482);
    for (float v : f.x_table)
        w.f32(v);
    if (!f.directory) {
        for (const sub_t& s : f.subs)
            w.bytes(sub_bytes(f, s));
        return w.data();
    }
    // Subfiles are written last to first, but each one's offset is stored at its own index, so
    // directory entry i still points at `subs[i]`. With two subfiles, `subs[1]` starts at 512 and
    // `subs[0]` follows it.
    std::vector<std::int32_t> at(f.subs.size());
    for (std::size_t i = f.subs.size(); i-- > 0;) {
        at[i] = std::int32_t(w.size());
        w.bytes(sub_bytes(f, f.subs[i]));
    }
    // The directory follows the last subfile written, as 12-byte entries of offset, zero and zero
    // float; the final entry's offset therefore sits 12 bytes before the end.
    const std::int32_t directory = std::int32_t(w.size());
    for (std::size_t i = 0; i < f.subs.size(); ++i) {
        w.i32(at[i]);
        w.i32(0);
        w.f32(0);
    }
    // The directory offset is known only now, so it is patched into bytes 4–7, replacing the n
    // written above.
    QByteArray b = w.data();
    basics::byte_writer offset;
    offset.i32(directory);
    b.replace(4, 4, offset.data());
    return b;
}

// The old 256-byte form: a zero flags byte, 0x4D, a 16-bit exponent word, then point count, first
// and last x as floats, padded with 240 zeros. Each value follows as two 16-bit words. The tests
// expect a count of 2.6 to read as 3 points and 0.2 as none.
QByteArray old_form(std::uint16_t exponent_word, float count, float from, float to,
                    const std::vector<std::int32_t>& values)
{
    basics::byte_writer w;
    w.u8(0);
    w.u8(0x4D);
    w.u16(exponent_word);
    w.f32(count);
    w.f32(from);
    w.f32(to);
    w.zeros(240);
    for (std::int32_t v : values) {  // high word first
        // E.g. -(3 << 16) = 0xFFFD0000 goes out as the word 0xFFFD and then 0x0000.
        w.u16(std::uint16_t(std::uint32_t(v) >> 16));
        w.u16(std::uint16_t(std::uint32_t(v) & 0xFFFF));
    }
    return w.data();
}

// A failed ASSERT returns from this helper only, so in a loop over cases the remaining cases still
// run; the joined reader messages explain a failed status.
void expect_values(const import_data& d, const std::vector<float>& expected, const char* what)
{
    ASSERT_EQ(d.status, import_result::ok) << what << ": " << d.messages.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(d.points) << what;
    ASSERT_EQ(*d.points, int(expected.size())) << what;
    ASSERT_EQ(d.values.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(d.values[i], expected[i]) << what << " [" << i << "]";
}

// The fields checked here are status, messages, points, x_min and values: a failed read must
// report a problem with at least one message and leave these unset or empty.
void expect_nothing_set(const import_data& d, const char* what)
{
    EXPECT_EQ(d.status, import_result::problem) << what;
    EXPECT_FALSE(d.messages.isEmpty()) << what;
    EXPECT_FALSE(d.points) << what;
    EXPECT_FALSE(d.x_min) << what;
    EXPECT_TRUE(d.values.empty()) << what;
}

// With exponent 2, an integer v stands for v / 2^30, so subfile k holds k·2^28 → k/4 and k·2^29 →
// k/2, over x 10…20. Subfile 2 is thus {0.5, 1}.
spc_t three_subfiles()
{
    spc_t f;
    f.exponent = 2;  // 2^30 stands for 1
    f.n = 2;
    f.first = 10;
    f.last = 20;
    for (int k = 1; k <= 3; ++k)
        f.subs.push_back(sub(0, {}, {k * (1 << 28), k * (1 << 29)}));  // k/4, k/2
    return f;
}

}  // namespace

// "0" and "4" lie outside 1…3 and "two" is no integer, so the reader asks again each time; "2" is
// accepted on the fourth call. The prompt and preset pad the count to three characters.
TEST(SpcRead, SubfileQuestionAsksUntilAnIntegerInRange)
{
    const QByteArray b = build(three_subfiles());
    scripted_answers q({"0", "4", "two", "2"});
    const import_data d = read(spc(), b, {}, &q);
    expect_values(d, {0.5f, 1.0f}, "answered 2");
    EXPECT_EQ(q.asked, 4);
    EXPECT_EQ(q.last_caption, QStringLiteral("Select subfile"));
    EXPECT_EQ(q.last_prompt, QStringLiteral("There are   3 subfiles. Read from "));
    EXPECT_EQ(q.last_preset, QStringLiteral("  3"));
    EXPECT_FLOAT_EQ(*d.x_min, 10);
    EXPECT_FLOAT_EQ(*d.x_max, 20);

    // An empty script returns the preset "  3", the last subfile: 3/4 and 3/2.
    scripted_answers presets;
    expect_values(read(spc(), b, {}, &presets), {0.75f, 1.5f}, "default: the last");

    // A subfile given in the options is taken without any question.
    import_options given;
    given.subfile = 1;
    scripted_answers none;
    expect_values(read(spc(), b, given, &none), {0.25f, 0.5f}, "given");
    EXPECT_EQ(none.asked, 0);
    // A given subfile beyond the count fails outright, even with presets available to answer.
    given.subfile = 4;
    expect_nothing_set(read(spc(), b, given), "subfile 4 of 3");

    // One subfile (or a count of 0): nothing is asked.
    spc_t one = three_subfiles();
    // A header count of 0 is read like a single subfile: the first one, with no question.
    one.subfiles = 0;
    scripted_answers unasked;
    expect_values(read(spc(), build(one), {}, &unasked), {0.25f, 0.5f}, "count 0");
    EXPECT_EQ(unasked.asked, 0);
}

// For 32-bit integers with exponent E, a value v reads as v·2^(E-32); E is a signed byte, so 0xFE
// is -2 and 2^30·2^-34 = 1/16. With 16-bit values the factor is 2^(E-16), so 4096·2^-12 = 1. 0x80
// means the values are floats.
TEST(SpcRead, ExponentsAndValueWidths)
{
    struct case_t {
        const char* name;
        std::uint8_t flags, exponent, sub_exponent;
        std::vector<std::int32_t> ints;
        std::vector<float> floats;
        std::vector<float> expected;
    } const cases[] = {
        {"0xFE scales by 2^-34", 0, 0xFE, 0, {1 << 30, -(1 << 28)}, {}, {1.0f / 16, -1.0f / 64}},
        {"0xFF scales by 2^-33", 0, 0xFF, 0, {1 << 30}, {}, {0.125f}},
        {"0x80: floats as they are", 0, 0x80, 0, {}, {1.5f, -2.25e-7f}, {1.5f, -2.25e-7f}},
        {"positive exponent", 0, 10, 0, {1 << 22, 3}, {}, {1.0f, 3.0f / (1 << 22)}},
        {"16-bit values scale by 2^(E-16)", 0x01, 4, 0, {-32768, 4096}, {}, {-8.0f, 1.0f}},
        {"16-bit flag with float data: 4-byte floats", 0x01, 0x80, 0, {}, {2.5f}, {2.5f}},
        {"multifile: the subfile's own exponent", 0x04, 4, 0x80, {}, {0.25f}, {0.25f}},
        {"multifile, integer subfile", 0x04, 0x80, 2, {1 << 30}, {}, {1.0f}},
        {"single file: the main exponent", 0x00, 2, 0x80, {1 << 30}, {}, {1.0f}},
        {"multifile, subfile exponent 0: the main header's", 0x04, 0x80, 0, {}, {4, 5, 6}, {4, 5, 6}},
        {"multifile, integer subfile exponent 0: the main header's", 0x04, 2, 0, {1 << 30}, {}, {1.0f}},
    };
    // Each case is one subfile with n taken from its value count, read with preset answers.
    for (const case_t& c : cases) {
        spc_t f;
        f.flags = c.flags;
        f.exponent = c.exponent;
        f.n = -1;
        f.first = 1;
        f.last = 2;
        f.subs.push_back(sub(c.sub_exponent, {}, c.ints, c.floats));
        expect_values(read(spc(), build(f)), c.expected, c.name);
    }
}

// Exponent byte 0 reads as the main exponent 2, giving 2^30 → 1 and -2^29 → -0.5. Byte 3 gives
// 2^30·2^-29 = 2 and -1, and 0xFF (-1) gives 2^30·2^-33 = 0.125 and -0.0625.
TEST(SpcRead, OldFormSubfilesEachWithTheirExponent)
{
    // Subfile 1's header closes the 256-byte main header; each further subfile is a
    // 32-byte header and its values. Exponent byte 0 stands for the main header's.
    const std::uint8_t exponents[] = {0, 3, 0xFF, 0};
    basics::byte_writer w;
    w.u8(0x04);  // several subfiles
    w.u8(0x4D);
    w.u16(2);    // main exponent: 2^30 stands for 1
    w.f32(2);
    w.f32(10);
    w.f32(20);
    w.u8(1);     // x type: wavenumber
    w.u8(2);     // y type: absorbance
    // Padding to 224 bytes makes subfile 1's 32-byte header fill bytes 224–255 of the main header.
    w.zeros(224 - 18);
    // Each subfile: a zero byte, its exponent byte and 30 zeros (a 32-byte header), then the
    // values 2^30 and -2^29, high word first.
    for (int k = 0; k < 4; ++k) {
        w.u8(0);
        w.u8(exponents[k]);
        w.zeros(30);
        for (std::int32_t v : {1 << 30, -(1 << 29)}) {
            w.u16(std::uint16_t(std::uint32_t(v) >> 16));
            w.u16(std::uint16_t(std::uint32_t(v) & 0xFFFF));
        }
    }
    QByteArray b = w.data();
    b.append("partial subfile");  // bytes short of a whole subfile are no subfile
    const struct {
        int subfile;
        std::vector<float> expected;
    } cases[] = {{1, {1, -0.5f}}, {2, {2, -1}}, {3, {0.125f, -0.0625f}}, {4, {1, -0.5f}}};
    for (const auto& c : cases) {
        import_options o;
        o.subfile = c.subfile;
        const import_data d = read(spc(), b, o);
        expect_values(d, c.expected, "old form");
        // X type 1 gives unit 0 and y type 2 gives "Absorbance", as in TypesGiveUnitAndQuantity.
        EXPECT_EQ(d.unit, std::optional<std::uint8_t>(0)) << c.subfile;
        EXPECT_EQ(d.y_axis_text, std::optional<QString>(QStringLiteral("Absorbance"))) << c.subfile;
    }
    import_options beyond;
    beyond.subfile = 5;
    expect_nothing_set(read(spc(), b, beyond), "old form subfile 5 of 4");
    // With nothing given, the single question's preset is the last subfile, whose exponent byte 0
    // gives {1, -0.5}.
    scripted_answers presets;
    expect_values(read(spc(), b, {}, &presets), {1, -0.5f}, "old form, asked: the last");
    EXPECT_EQ(presets.asked, 1);
}

// A table from type bytes to a unit code and axis texts; an x type of 0 leaves the spectrum's unit
// untouched.
TEST(SpcRead, TypesGiveUnitAndQuantity)
{
    struct case_t {
        std::uint8_t x_type, y_type;
        std::optional<std::uint8_t> unit;  // unset: the spectrum keeps its own
        const char* x_text;                // nullptr: from the unit
        const char* y_text;
    } const cases[] = {
        {0, 0, std::nullopt, nullptr, "Intensity"},
        {1, 128, 0, nullptr, "Transmittance"},
        {2, 2, 3, nullptr, "Absorbance"},
        {3, 129, 1, nullptr, "Reflectance"},
        {13, 4, 0, "Raman shift", "Counts"},
        {14, 3, 2, nullptr, "Kubelka-Munk"},
        {4, 0, 5, "Time", "Intensity"},     // no spectral unit: the numbers stay seconds
        {9, 0, 5, "Mass", "Intensity"},
        {200, 200, 5, "x-axis", nullptr},   // unknown types
    };
    for (const case_t& c : cases) {
        spc_t f;
        f.exponent = 0x80;
        f.n = -1;
        f.first = 1;
        f.last = 2;
        f.x_type = c.x_type;
        f.y_type = c.y_type;
        f.subs.push_back(sub(0, {}, {}, {1, 2}));
        const import_data d = read(spc(), build(f));
        ASSERT_EQ(d.status, import_result::ok) << int(c.x_type);
        EXPECT_EQ(d.unit, c.unit) << int(c.x_type);
        EXPECT_EQ(d.x_axis_text, c.x_text ? std::optional<QString>(QLatin1String(c.x_text)) : std::nullopt)
            << int(c.x_type);
        EXPECT_EQ(d.y_axis_text, c.y_text ? std::optional<QString>(QLatin1String(c.y_text)) : std::nullopt)
            << int(c.y_type);
    }
    // A failed reading sets no unit.
    spc_t cut;
    cut.exponent = 0x80;
    cut.n = 100;
    cut.x_type = 1;
    cut.subs.push_back(sub(0, {}, {}, {1, 2}));
    EXPECT_FALSE(read(spc(), build(cut)).unit);
}

// The header runs from 4000 down to 400: the values are reversed and the range is reported low to
// high.
TEST(SpcRead, DescendingFileIsReversed)
{
    spc_t f;
    f.exponent = 0x80;
    f.n = 3;
    f.first = 4000;
    f.last = 400;
    f.subs.push_back(sub(0, {}, {}, {1, 2, 3}));
    const import_data d = read(spc(), build(f));
    expect_values(d, {3, 2, 1}, "descending");
    EXPECT_FLOAT_EQ(*d.x_min, 400);
    EXPECT_FLOAT_EQ(*d.x_max, 4000);
}

TEST(SpcRead, OldFormIsSignedWithTheHighWordFirst)
{
    // Exponent 15 in the low byte; 2^17 stands for 1.
    const QByteArray b = old_form(0x000F, 2.6f, 1800, 100, {1 << 17, -(3 << 16), 0});
    // 2^(15-32) = 2^-17, so the values read as 1, -1.5 and 0; since x falls from 1800 to 100, they
    // come back reversed as {0, -1.5, 1}. A count of 2.6 yields 3 points.
    const import_data d = read(spc(), b);
    expect_values(d, {0, -1.5f, 1}, "old form, descending");
    EXPECT_FLOAT_EQ(*d.x_min, 100);
    EXPECT_FLOAT_EQ(*d.x_max, 1800);
    // Five points announced but only two stored, and a count too small to give a point: both must
    // fail.
    expect_nothing_set(read(spc(), old_form(0x000F, 5, 1, 2, {1, 2})), "old form, values missing");
    expect_nothing_set(read(spc(), old_form(0x000F, 0.2f, 1, 2, {1})), "old form, no points");
}

// Reversed, the pairs are (10, 1), (30, 3), (40, 4). Three points spread evenly over 10…40 fall at
// x 10, 25 and 40; at 25 the value interpolates to 1 + (15/20)·2 = 2.5.
TEST(SpcRead, XValuesAreResampled)
{
    // One x table, descending and uneven: reversed, sorted, resampled over its range.
    spc_t table;
    table.flags = 0x80;
    table.exponent = 0x80;
    table.n = 3;
    table.first = 99;  // the header's range is not the table's
    table.last = 98;
    table.x_table = {40, 30, 10};
    table.subs.push_back(sub(0, {}, {}, {4, 3, 1}));
    import_data d = read(spc(), build(table));
    expect_values(d, {1, 2.5f, 4}, "x table");
    EXPECT_FLOAT_EQ(*d.x_min, 10);
    EXPECT_FLOAT_EQ(*d.x_max, 40);

    // x per subfile with a directory whose order is not the file's.
    spc_t xy;
    // X per subfile with a point count in each header, several subfiles and 16-bit integers; the x
    // values themselves are still 4-byte floats.
    xy.flags = 0x80 | 0x40 | 0x04 | 0x01;
    xy.exponent = 0;
    xy.directory = true;
    // Exponent 16 gives 2^0, so the values stay 30, 20, 10 over x 3, 2, 1; sorted by x they read
    // {10, 20, 30} over 1…3. Subfile 2's exponent 15 halves {2, 4} to {1, 2}.
    xy.subs.push_back(sub(16, {3, 2, 1}, {30, 20, 10}));
    xy.subs.push_back(sub(15, {0, 10}, {2, 4}));
    import_options o;
    o.subfile = 1;
    d = read(spc(), build(xy), o);
    expect_values(d, {10, 20, 30}, "directory, subfile 1");
    EXPECT_FLOAT_EQ(*d.x_min, 1);
    EXPECT_FLOAT_EQ(*d.x_max, 3);
    o.subfile = 2;
    d = read(spc(), build(xy), o);
    expect_values(d, {1, 2}, "directory, subfile 2");
    EXPECT_FLOAT_EQ(*d.x_max, 10);

    // x per subfile without a directory: the subfiles follow each other.
    xy.directory = false;
    xy.n = 0;
    d = read(spc(), build(xy), o);
    expect_values(d, {1, 2}, "sequential, subfile 2");
}

TEST(SpcRead, DamagedAndForeignFilesImportNothingWithAMessage)
{
    const QByteArray good = build(three_subfiles());
    // Overwrites one 32-bit field of a copy of the good file: offset 4 is n, and offset 24 is the
    // subfile count.
    auto patched = [&](qsizetype at, std::int32_t v) {
        QByteArray b = good;
        basics::byte_writer w;
        w.i32(v);
        b.replace(at, 4, w.data());
        return b;
    };
    QByteArray big_count = good;
    QByteArray unknown = good;
    // 0x4E is a version byte the reader does not know; for 0x4C its message names the
    // most-significant-byte-first form.
    unknown[1] = char(0x4E);
    QByteArray msb = good;
    msb[1] = char(0x4C);
    // 0xC0 stores x per subfile with a directory; it is built twice, once with a directory offset
    // far past the file's end and once with a directory entry pointing past the end.
    spc_t xy;
    xy.flags = 0xC0;
    xy.directory = true;
    xy.exponent = 0x80;
    xy.subs.push_back(sub(0, {1, 2}, {}, {1, 2}));
    QByteArray directory_outside = build(xy);
    directory_outside.replace(4, 4, QByteArray::fromHex("ffffff7f"));
    QByteArray entry_outside = build(xy);
    // The last directory entry's offset field begins 12 bytes before the end; here it is
    // overwritten with an offset beyond this small file.
    entry_outside.replace(entry_outside.size() - 12, 4, QByteArray::fromHex("00000010"));
    spc_t nan_file;
    nan_file.exponent = 0x80;
    nan_file.n = 1;
    nan_file.subs.push_back(sub(0, {}, {}, {std::nanf("")}));
    spc_t huge_range = nan_file;
    huge_range.subs[0].floats = {1};
    // 1e300 is finite as the header's double but does not fit a float, so the x range must be
    // rejected.
    huge_range.last = 1e300;

    struct case_t {
        const char* name;
        QByteArray bytes;
        const char* message;  // a part of the message
    } const cases[] = {
        {"empty", QByteArray(), "too short"},
        {"unknown version byte", unknown, "version byte 0x4E"},
        {"bytes the other way round", msb, "most significant byte first"},
        {"header cut", good.left(300), "shorter than its header"},
        {"no points", patched(4, 0), "gives 0 points"},
        {"negative points", patched(4, -5), "gives -5 points"},
        {"points beyond the file", patched(4, 0x7FFFFFFF), "ends inside subfile 1"},
        {"last subfile cut", good.left(good.size() - 1), "ends inside subfile 3"},
        {"subfile count beyond the file", patched(24, 0x7FFFFFFF), "ends inside subfile 4"},
        {"directory beyond the file", directory_outside, "directory"},
        {"directory entry beyond the file", entry_outside, "ends inside subfile 1"},
        {"value not finite", build(nan_file), "no finite number"},
        {"range not finite as a float", build(huge_range), "x range"},
    };
    // Each damaged file must fail with nothing set, and some message must contain the case's text.
    for (const case_t& c : cases) {
        const import_data d = read(spc(), c.bytes);
        expect_nothing_set(d, c.name);
        EXPECT_TRUE(d.messages.join(QLatin1Char('|')).contains(QLatin1String(c.message)))
            << c.name << ": " << d.messages.join(QLatin1Char('|')).toStdString();
    }
}

// The export stores integers with the exponent from `spc_exponent(high, low)`, so one step is
// 2^(E-32) and reading back may differ by up to half a step, 2^(E-33). The factor 1.001 leaves
// room for float rounding. The cases include all zeros, very large magnitudes and a single point
// over a zero-width range.
TEST(SpcRead, ExportedFileReadsBackTheSameSpectrum)
{
    struct case_t {
        std::vector<float> values;
        float from, to;
    } const cases[] = {
        {{1.0f, -0.5f, 0.25f, 3.0f}, 400.5f, 4000.25f},
        {{0, 0, 0}, 1, 2},
        {{1e-3f, 2.5e-3f, -7.75e-4f, 9.9e-3f, 0}, 0.2f, 2.5f},
        {{3e30f, -1e30f}, 10, 20},
        {{42}, 5, 5},
    };
    QTemporaryDir dir;
    for (const case_t& c : cases) {
        nv_generic_y_field out(QStringLiteral("out"));
        out.set_grid(int(c.values.size()), 0, c.from, c.to);
        out.values = c.values;
        // Every case writes the same path, so each export replaces the previous one.
        const QString path = dir.filePath(QStringLiteral("x.spc"));
        ASSERT_TRUE(out.export_spc(path));
        nv_generic_y_field in(QStringLiteral("in"));
        ASSERT_EQ(in.import_spc(path), import_result::ok);
        EXPECT_EQ(in.number_of_points, out.number_of_points);
        EXPECT_EQ(in.x_min, c.from);
        EXPECT_EQ(in.x_max, c.to);
        // Within half the step of the stored integers.
        const auto [low, high] = std::minmax_element(c.values.begin(), c.values.end());
        const double half_step = std::ldexp(1.0, spc_exponent(*high, *low) - 33);
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_NEAR(in.values[i], c.values[i], half_step * 1.001) << i;
    }
}

// ---- The instrument files ----------------------------------------------------------------

namespace {

// Returns an empty array when the fixture cannot be located or opened; callers treat empty as "not
// present" and skip.
QByteArray fixture_bytes(const char* name)
{
    const QString path = test_support::fixture(QStringLiteral("spc/") + QLatin1String(name));
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

}  // namespace

// A `points` of -1 leaves the count unchecked, and a zero range leaves x_min and x_max unchecked;
// the listed values are compared with a relative tolerance of 1e-6.
TEST(SpcFixtures, KnownValues)
{
    struct point {
        int index;
        float value;
    };
    struct case_t {
        const char* file;
        int subfile;  // 0: the default answer
        int points;
        float x_min, x_max;
        std::vector<point> values;
    } const cases[] = {
        // Stored from 4000 down to 450: reversed.
        {"Ft-ir.spc", 0, 1776, 450, 4000, {{1775, 95.1374969482f}, {1774, 95.3182220459f}, {0, 94.8834915161f}}},
        {"test_input.spc", 0, 3839, 399.644207803f, 6367.87171576f, {{0, 28821.09375f}, {1, 28287.2246094f}, {3838, 1703.62194824f}}},
        {"DOERNER.spc", 0, 1602, 100, 1800, {{0, 0}, {1, -295.106811523f}, {1601, 0}}},
        // The first subfile's own exponent is an integer one, the second's says float.
        {"nir.spc", 1, 700, 1100, 2498, {{0, 0.000200483947992f}}},
        {"nir.spc", 2, 700, 1100, 2498, {{0, 0.000176690620719f}}},
        {"nir.spc", 0, 700, 1100, 2498, {}},
        // Directory entry 0; x 43.9 ... 25.85, 16-bit values.
        {"m_xyxy.spc", 1, 8, 25.85f, 43.9f, {{0, 3144}, {7, 6823}}},
        {"m_xyxy.spc", 2, 6, 0, 0, {}},
        {"m_xyxy.spc", 0, -1, 0, 0, {}},
        // One x table.
        {"XYTRACE.SPC", 0, 3469, 317.234985352f, 870.333984375f, {{0, 0}}},
        {"BENZENE.SPC", 0, 1842, 449.42996f, 4000.5f, {}},
        {"HOLMIUM.SPC", 0, 901, 250, 700, {}},
        {"TOLUENE.SPC", 0, 801, 500, 3700, {}},
        {"IG_MULTI.SPC", 0, 4096, 0, 7900.41175f, {}},
    };
    // Skipped only when none of the listed fixtures was found.
    bool any = false;
    for (const case_t& c : cases) {
        const QByteArray b = fixture_bytes(c.file);
        if (b.isEmpty())
            continue;
        any = true;
        import_options o;
        o.subfile = c.subfile;
        const import_data d = read(spc(), b, o);
        ASSERT_EQ(d.status, import_result::ok) << c.file << ": " << d.messages.join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(d.points && d.x_min && d.x_max) << c.file;
        if (c.points >= 0) {
            EXPECT_EQ(*d.points, c.points) << c.file;
        }
        EXPECT_EQ(d.values.size(), std::size_t(*d.points)) << c.file;
        EXPECT_LT(*d.x_min, *d.x_max) << c.file;
        if (c.x_min != 0 || c.x_max != 0) {
            EXPECT_NEAR(*d.x_min, c.x_min, 1e-3) << c.file;
            EXPECT_NEAR(*d.x_max, c.x_max, 1e-3) << c.file;
        }
        for (const point& p : c.values)
            EXPECT_NEAR(d.values[std::size_t(p.index)], p.value, std::abs(p.value) * 1e-6 + 1e-12)
                << c.file << " [" << p.index << "]";
        // Whatever is checked above, every value read must be finite.
        for (float v : d.values)
            ASSERT_TRUE(std::isfinite(v)) << c.file;
    }
    if (!any)
        GTEST_SKIP() << "no shared SPC fixtures";
}

// After the header row, each row has nine tab-separated fields: file, subfile, points, first x,
// last x, then y first, middle, last and sum.
TEST(SpcFixtures, EverySubfileAgreesWithAnIndependentReader)
{
    // tests/data/spc_oracle/spc_parser.tsv: what npm spc-parser reads (make_table.sh).
    QFile table(test_support::data_file(QStringLiteral("spc_oracle/spc_parser.tsv")));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly | QIODevice::Text));
    table.readLine();
    std::map<QString, QByteArray> files;
    int compared = 0;
    // Relative tolerance of 1e-6 against the larger of both magnitudes and the given scale; the
    // 1e-30 lets two zeros compare equal.
    const auto near = [](double ours, double theirs, double scale) {
        return std::abs(ours - theirs) <= 1e-6 * std::max({std::abs(ours), std::abs(theirs), scale}) + 1e-30;
    };
    while (!table.atEnd()) {
        const QList<QByteArray> f = table.readLine().trimmed().split('\t');
        ASSERT_EQ(f.size(), 9);
        const QString name = QString::fromLatin1(f[0]);
        // Each file is loaded once and reused for all of its subfile rows.
        if (!files.count(name))
            files[name] = fixture_bytes(f[0].constData());
        const QByteArray& b = files[name];
        if (b.isEmpty())
            continue;
        const int subfile = f[1].toInt(), points = f[2].toInt();
        const double first_x = f[3].toDouble(), last_x = f[4].toDouble();
        const double y_first = f[5].toDouble(), y_mid = f[6].toDouble(), y_last = f[7].toDouble(), y_sum = f[8].toDouble();
        import_options o;
        o.subfile = subfile;
        const import_data d = read(spc(), b, o);
        const std::string what = name.toStdString() + " subfile " + std::to_string(subfile);
        ASSERT_EQ(d.status, import_result::ok) << what << ": " << d.messages.join(QLatin1Char('|')).toStdString();
        ASSERT_FALSE(d.values.empty()) << what;
        ++compared;
        // The reader reports ascending ranges, so first and last x are compared by minimum and
        // maximum, within 1e-4 of the range width.
        EXPECT_NEAR(*d.x_min, std::min(first_x, last_x), 1e-4 * std::abs(last_x - first_x)) << what;
        EXPECT_NEAR(*d.x_max, std::max(first_x, last_x), 1e-4 * std::abs(last_x - first_x)) << what;
        // The largest magnitude in the spectrum is used as the scale, so values near zero are
        // judged against the spectrum's size rather than their own.
        double scale = 0;
        for (float v : d.values)
            scale = std::max(scale, double(std::abs(v)));
        EXPECT_TRUE(near(d.values.front(), y_first, 1e-6 * scale)) << what << ": " << d.values.front() << " " << y_first;
        EXPECT_TRUE(near(d.values.back(), y_last, 1e-6 * scale)) << what << ": " << d.values.back() << " " << y_last;
        // Evenly spaced subfiles keep their points: every value counts through the sum.
        const bool uneven = b[1] == 0x4B && (std::uint8_t(b[0]) & 0xC0);
        if (uneven)
            continue;
        ASSERT_EQ(d.values.size(), std::size_t(points)) << what;
        // The middle is index (points - 1) / 2, e.g. 349 for 700 points.
        EXPECT_TRUE(near(d.values[std::size_t(points - 1) / 2], y_mid, 1e-6 * scale)) << what;
        double sum = 0, magnitude = 0;
        for (float v : d.values) {
            sum += v;
            magnitude += std::abs(v);
        }
        EXPECT_NEAR(sum, y_sum, 1e-6 * magnitude + 1e-30) << what;
    }
    if (compared == 0)
        GTEST_SKIP() << "no shared SPC fixtures";
    // With fixtures present, more than 1300 rows must actually have been compared.
    EXPECT_GT(compared, 1300);
}

TEST(SpcFixtures, TruncatedFilesEndWithAMessage)
{
    bool any = false;
    for (const char* name : {"Ft-ir.spc", "test_input.spc", "DOERNER.spc", "nir.spc", "m_xyxy.spc", "XYTRACE.SPC",
                             "BENZENE.SPC", "IG_MULTI.SPC"}) {
        const QByteArray b = fixture_bytes(name);
        if (b.isEmpty())
            continue;
        any = true;
        for (qsizetype cut : {qsizetype(0), qsizetype(1), qsizetype(2), qsizetype(100), qsizetype(255),
                              qsizetype(300), qsizetype(511), qsizetype(512), qsizetype(600), b.size() / 3,
                              b.size() / 2, b.size() - 700, b.size() - 1}) {
            // A cut at or beyond the file's end is no truncation; `b.size() - 700` is negative for
            // files under 700 bytes.
            if (cut < 0 || cut >= b.size())
                continue;
            const import_data d = read(spc(), b.left(cut));
            // A successful read of a cut file is allowed only when the cut falls within the last
            // 1200 bytes, and it must still be self-consistent.
            if (d.status == import_result::ok) {
                // Only the trailing log block was cut.
                EXPECT_GT(cut, b.size() - 1200) << name << " cut at " << cut;
                EXPECT_EQ(d.values.size(), std::size_t(*d.points)) << name << " cut at " << cut;
            } else {
                expect_nothing_set(d, name);
            }
        }
    }
    if (!any)
        GTEST_SKIP() << "no shared SPC fixtures";
}

// ---- Zeiss -------------------------------------------------------------------------------

namespace {

// The text header, then the x table as floats, 10 filler bytes only when there is an x table, then
// the y values as floats.
QByteArray zeiss_file(const QByteArray& header, const std::vector<float>& x, const std::vector<float>& y)
{
    basics::byte_writer w;
    w.bytes(header);
    for (float v : x)
        w.f32(v);
    if (!x.empty())
        w.bytes("0123456789");  // the 10 bytes after the x table
    for (float v : y)
        w.f32(v);
    return w.data();
}

}  // namespace

// Sorted by x, the pairs give 300…600 with y 3, 4, 5, 6. Four points spread evenly over that range
// land on the table's own x values, so the resampling changes nothing; FIRSTX and LASTX (999, 998)
// are ignored.
TEST(ZeissRead, XTableIsReversedSortedAndResampled)
{
    const QByteArray header = "TYP=4\r\nNCYCL=1\r\nFIRSTX=999\r\nLASTX=998\r\nNPOINTS=4\r\nXUNITS=nm\r\n"
                              "YUNITS= %T\r\nXYDATA=(X++(Y..Y))\r\n";
    const import_data d = read(zeiss(), zeiss_file(header, {600, 400, 300, 500}, {6, 4, 3, 5}));
    expect_values(d, {3, 4, 5, 6}, "TYP 4");
    EXPECT_FLOAT_EQ(*d.x_min, 300);
    EXPECT_FLOAT_EQ(*d.x_max, 600);
    EXPECT_EQ(d.unit, std::optional<std::uint8_t>(1));  // XUNITS=nm: the spectrum takes nm and its texts
    EXPECT_FALSE(d.x_axis_text);
    // The YUNITS value keeps its leading space.
    EXPECT_EQ(d.y_axis_text, QStringLiteral(" %T"));
}

TEST(ZeissRead, WithoutXTableValuesAreEvenlySpaced)
{
    // The test expects spaces around "=", the key NPOINT and an "XDATA=" line to be read: three
    // values over 1.5…3.5.
    import_data d = read(zeiss(), zeiss_file("FIRSTX = 1.5\r\nLASTX=3.5\r\nNPOINT=3\r\nXDATA=\r\n", {}, {1, 2, 3}));
    expect_values(d, {1, 2, 3}, "ascending");
    EXPECT_FLOAT_EQ(*d.x_min, 1.5f);
    EXPECT_FLOAT_EQ(*d.x_max, 3.5f);
    // A falling range, 800 down to 400, reverses the values.
    d = read(zeiss(), zeiss_file("TYP=1\r\nFIRSTX=800\r\nLASTX=400\r\nNPOINTS=3\r\nXYDATA\r\n", {}, {1, 2, 3}));
    expect_values(d, {3, 2, 1}, "descending");
    EXPECT_FLOAT_EQ(*d.x_min, 400);
    // Data that begin with CR LF are data: the header ends with the XYDATA line.
    const float line_end_bytes = std::bit_cast<float>(0x3F0A0D0Au);  // 0D 0A 0A 3F
    d = read(zeiss(), zeiss_file("FIRSTX=1\r\nLASTX=2\r\nNPOINTS=2\r\nXYDATA\r\n", {}, {line_end_bytes, 2}));
    expect_values(d, {line_end_bytes, 2}, "line end bytes in the data");
}

// Fewer than two points, a missing or unparsable count, a non-numeric FIRSTX, missing XYDATA or
// range, short data and a non-finite value must all fail with a matching message.
TEST(ZeissRead, DamagedHeadersAndDataImportNothingWithAMessage)
{
    struct case_t {
        const char* name;
        QByteArray bytes;
        const char* message;
    } const cases[] = {
        {"one point", zeiss_file("FIRSTX=1\r\nLASTX=2\r\nNPOINTS=1\r\nXYDATA\r\n", {}, {1}), "gives 1 points"},
        {"no count", zeiss_file("FIRSTX=1\r\nLASTX=2\r\nXYDATA\r\n", {}, {1, 2}), "gives 0 points"},
        {"count not a number", zeiss_file("FIRSTX=1\r\nNPOINTS=two\r\nXYDATA\r\n", {}, {1, 2}), "NPOINTS=two"},
        {"FIRSTX not a number", zeiss_file("FIRSTX=1e99\r\nNPOINTS=2\r\nXYDATA\r\n", {}, {1, 2}), "FIRSTX=1e99"},
        {"no XYDATA line", "FIRSTX=1\r\nLASTX=2\r\nNPOINTS=2\r\n", "no XYDATA"},
        {"no range", zeiss_file("NPOINTS=2\r\nXYDATA\r\n", {}, {1, 2}), "FIRSTX"},
        {"values cut", zeiss_file("FIRSTX=1\r\nLASTX=2\r\nNPOINTS=3\r\nXYDATA\r\n", {}, {1, 2}), "ends before its 3"},
        {"huge count", zeiss_file("FIRSTX=1\r\nLASTX=2\r\nNPOINTS=2147483647\r\nXYDATA\r\n", {}, {1, 2}), "ends before"},
        {"x table cut", zeiss_file("TYP=4\r\nNPOINTS=2\r\nXYDATA\r\n", {1, 2}, {1}), "ends before"},
        {"value not finite", zeiss_file("FIRSTX=1\r\nLASTX=2\r\nNPOINTS=2\r\nXYDATA\r\n", {}, {1, INFINITY}), "no finite"},
    };
    for (const case_t& c : cases) {
        const import_data d = read(zeiss(), c.bytes);
        expect_nothing_set(d, c.name);
        EXPECT_TRUE(d.messages.join(QLatin1Char('|')).contains(QLatin1String(c.message)))
            << c.name << ": " << d.messages.join(QLatin1Char('|')).toStdString();
    }
}

TEST(SpcZeissContent, ChecksClaimTheirOwnFiles)
{
    // Both SPC forms and a Zeiss file must be claimed by their own format.
    const QByteArray spc_new = spc_bytes({1, 2, 3}, 400, 4000);
    const QByteArray spc_old = old_form(15, 3, 1, 2, {1, 2, 3});
    const QByteArray zeiss_bytes = zeiss_file("TYP=4\r\nFIRSTX=1\r\nLASTX=2\r\nNPOINTS=2\r\nXYDATA\r\n", {1, 2}, {3, 4});
    EXPECT_EQ(format_by_content(spc_new), &spc());
    EXPECT_EQ(format_by_content(spc_old), &spc());
    EXPECT_EQ(format_by_content(zeiss_bytes), &zeiss());
    // 600 bytes of text whose second byte is 'K' (0x4B) or 'M' (0x4D) match the SPC version bytes;
    // neither format may claim them.
    QByteArray text_k(600, 'a');
    text_k[1] = 'K';
    QByteArray text_m(600, 'a');
    text_m[1] = 'M';
    // Tab-separated text and a "##"-keyed header share Zeiss keywords but must not be claimed
    // either.
    for (const QByteArray& other :
         {text_k, text_m, QByteArray("XUNITS\tNANOMETERS\r\nFIRSTX\t200\r\nNPOINTS\t3\r\nXYDATA\r\n200\t1\r\n"),
          QByteArray("##TITLE=x\r\n##FIRSTX=1\r\n##NPOINTS=2\r\n##XYDATA=(X++(Y..Y))\r\n")}) {
        EXPECT_FALSE(spc().looks_like(other)) << other.left(40).toStdString();
        EXPECT_FALSE(zeiss().looks_like(other)) << other.left(40).toStdString();
    }
    EXPECT_FALSE(zeiss().looks_like(spc_new));
    EXPECT_FALSE(spc().looks_like(zeiss_bytes));
    bool any = false;
    for (const char* name : {"Ft-ir.spc", "test_input.spc", "DOERNER.spc", "nir.spc", "m_xyxy.spc", "XYTRACE.SPC"}) {
        const QByteArray b = fixture_bytes(name);
        if (b.isEmpty())
            continue;
        any = true;
        // Detection must work from the first `format_head_size` bytes alone.
        EXPECT_EQ(format_by_content(b.left(format_head_size)), &spc()) << name;
    }
    if (!any)
        std::puts("(no shared SPC fixtures: only the files built here were checked)");
}

// ---- tracto-cli ---------------------------------------------------------------------------

TEST(SpcZeissCli, ConvertsWithTheSubfileOption)
{
    QTemporaryDir dir;
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // Returns -1 if the process does not finish within 60 s, otherwise its exit code; stderr is
    // captured only when asked for.
    auto run = [&](const QStringList& arguments, QString* err = nullptr) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(TRACTO_CLI), arguments);
        if (!p.waitForFinished(60000))
            return -1;
        if (err)
            *err = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitCode();
    };
    auto read_out = [&](const char* name) {
        QFile f(dir.filePath(QLatin1String(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    write("three.dat", build(three_subfiles()));
    write("z.bin", zeiss_file("FIRSTX=1\r\nLASTX=2\r\nNPOINTS=2\r\nXYDATA\r\n", {}, {5, 6}));
    // The expected output shows x with no decimals and y with two, one line per point ending in CR
    // LF; subfile 1 gives 0.25 and 0.50.
    ASSERT_EQ(run({"convert", "three.dat", "a.xy", "--from", "spc", "--subfile", "1", "--x-format", "3,0",
                   "--y-format", "5,2"}),
              0);
    EXPECT_EQ(read_out("a.xy"), QByteArray(" 10 0.25\r\n 20 0.50\r\n"));
    // Without --subfile: the question's default answer, the last subfile. Content decides the format.
    ASSERT_EQ(run({"convert", "three.dat", "b.xy", "--x-format", "3,0", "--y-format", "5,2"}), 0);
    EXPECT_EQ(read_out("b.xy"), QByteArray(" 10 0.75\r\n 20 1.50\r\n"));
    QString err;
    EXPECT_EQ(run({"convert", "three.dat", "c.xy", "--from", "spc", "--subfile", "4"}, &err), 1);
    EXPECT_TRUE(err.contains(QLatin1String("there is no subfile 4"))) << err.toStdString();
    // Subfile 0 exits with 2, not the 1 of a subfile the file lacks.
    EXPECT_EQ(run({"convert", "three.dat", "c.xy", "--subfile", "0"}), 2);
    // No --from: the Zeiss file is recognised by its content.
    ASSERT_EQ(run({"convert", "z.bin", "z.xy", "--x-format", "3,0", "--y-format", "3,0"}), 0);
    EXPECT_EQ(read_out("z.xy"), QByteArray("  1  5\r\n  2  6\r\n"));
}

// Unit codes 0–3 map to x type bytes 1, 3, 14 and 2; units 4 and 5 write 0.
TEST(SpcWrite, TheUnitGoesOutAndComesBack)
{
    // x type byte (offset 28) per unit code; none writes 0 (arbitrary) and reads back unchanged.
    const struct {
        std::uint8_t unit;
        std::uint8_t x_type;
    } cases[] = {{0, 1}, {1, 3}, {2, 14}, {3, 2}, {4, 0}, {5, 0}};
    for (const auto& c : cases) {
        nv_generic_y_field out(QStringLiteral("out"));
        out.set_grid(3, c.unit, 400, 800);
        out.values = {1, 2, 3};
        const QByteArray b = format_by_cli_name(QStringLiteral("spc"))->write(out);
        EXPECT_EQ(std::uint8_t(b[28]), c.x_type) << int(c.unit);
        nv_generic_y_field in(QStringLiteral("in"));
        // The reading spectrum starts with unit 4, so an x type of 0, which sets no unit, leaves
        // that 4 in place.
        in.set_grid(3, 4, 1, 2);
        preset_answers q;
        ASSERT_EQ(import_from_bytes(in, spc(), b, {}, q), import_result::ok);
        EXPECT_EQ(in.spectral_unit, c.x_type ? c.unit : 4) << int(c.unit);
    }
}
