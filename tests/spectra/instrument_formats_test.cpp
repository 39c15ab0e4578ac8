// The binary instrument readers (JASCO .jws in both layouts, OMNIC .spa/.spg, Renishaw
// .wdf) and the JCAMP-DX NTUPLES pages: small files built here for each layout, the shared
// fixtures against the instrument software's own exports, cut files, detection and speed.
#include "basics/byte_stream.h"
#include "basics/units.h"
#include "cli_test.h"
#include "compound_file_builder.h"
#include "spectra/formats/format_helpers.h"
#include "spectra/formats/spectrum_format_registry.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

using namespace spectra;

namespace {

// Looks up a format by its CLI name and throws on an unknown name, so a typo fails the test with
// that name instead of dereferencing null.
const spectrum_format& row(const char* name)
{
    const spectrum_format* f = format_by_cli_name(QLatin1String(name));
    if (!f)
        throw std::runtime_error(name);
    return *f;
}

// Reads the bytes with a fresh set of preset answers and only the spectrum option set; spectrum
// defaults to 0.
import_data read(const char* format, const QByteArray& bytes, int spectrum = 0)
{
    preset_answers presets;
    import_options o;
    o.spectrum = spectrum;
    return row(format).read(bytes, o, presets);
}

std::string messages(const import_data& d) { return d.messages.join(QLatin1Char('|')).toStdString(); }

// A refused read must give the problem status and exactly one message containing the expected
// text. It must also leave points, x_min and values unset, so nothing partial reaches the caller.
void expect_problem(const import_data& d, const char* contains, const std::string& what)
{
    EXPECT_EQ(d.status, import_result::problem) << what;
    ASSERT_EQ(d.messages.size(), 1) << what << ": " << messages(d);
    EXPECT_TRUE(d.messages[0].contains(QLatin1String(contains))) << what << ": " << messages(d);
    EXPECT_FALSE(d.points) << what;
    EXPECT_FALSE(d.x_min) << what;
    EXPECT_TRUE(d.values.empty()) << what;
}

// An accepted read must set points, both ends and the unit, hold as many values as points, and
// report that the grid went through set_grid. The ends are compared within 1e-3.
void expect_grid(const import_data& d, int n, std::uint8_t unit, float lo, float hi, const std::string& what)
{
    ASSERT_EQ(d.status, import_result::ok) << what << ": " << messages(d);
    ASSERT_TRUE(d.points && d.x_min && d.x_max && d.unit) << what;
    EXPECT_EQ(*d.points, n) << what;
    EXPECT_EQ(d.values.size(), std::size_t(n)) << what;
    EXPECT_EQ(*d.unit, unit) << what;
    EXPECT_NEAR(*d.x_min, lo, 1e-3) << what;
    EXPECT_NEAR(*d.x_max, hi, 1e-3) << what;
    EXPECT_TRUE(d.through_set_grid) << what;
}

// Writes each value as a four-byte float through byte_writer, four bytes per value.
QByteArray floats(const std::vector<float>& v)
{
    basics::byte_writer w;
    for (float f : v)
        w.f32(f);
    return w.data();
}

// ---- Layouts built here ------------------------------------------------------------------

QByteArray jws_flat(int n, double first, double last, std::uint8_t unit, const std::vector<float>& values)
{
    // A zero-filled 0x300-byte header with the signature at 0 and the name at 8. The count, first,
    // last and step start at 0x84, the unit byte is at 0xA0, and the data length is at 0xC8.
    QByteArray h(0x300, '\0');
    h.replace(0, 4, "L~S ");
    h.replace(8, 7, "SPECMAN");
    basics::byte_writer w;
    w.i32(n);
    w.f64(first);
    w.f64(last);
    // The step is derived from the ends, for example (400 - 700) / 3 = -100 for the descending
    // four-point case.
    w.f64((last - first) / (n - 1));
    h.replace(0x84, w.size(), w.data());
    h[0xA0] = char(unit);
    basics::byte_writer len;
    // The length field counts bytes, four per float, so four values give 16; the mismatch case
    // sets those 16 bytes against a count of 5.
    len.u64(std::uint64_t(values.size()) * 4);
    h.replace(0xC8, 8, len.data());
    // Zero padding from 0x300 to 0x740 puts the first value at byte 1856. Two values then end at
    // 1864, which is the range named in the cut-data message.
    return h + QByteArray(0x740 - 0x300, '\0') + floats(values);
}

// Builds a compound file with a 96-byte DataInfo stream and a Y-Data stream, plus an X-Data stream
// only when x values are given.
QByteArray jws_legacy(std::uint32_t n, double first, double last, std::uint8_t unit, const std::vector<float>& y,
                      const std::vector<float>& x = {})
{
    basics::byte_writer info;
    info.u32(3);
    info.zeros(8);
    info.u32(1);  // channels
    info.zeros(4);
    info.u32(n);
    info.f64(first);
    info.f64(last);
    info.f64((last - first) / (n - 1));
    // The unit code is OR'd into the low byte of this word; the other bits are a fixed pattern.
    info.u32(0x10000100u | unit);
    // Pads DataInfo to exactly 96 bytes.
    info.zeros(96 - info.size());
    test_support::compound_file_builder b;
    b.add(QStringLiteral("DataInfo"), info.data());
    b.add(QStringLiteral("Y-Data"), floats(y));
    if (!x.empty())
        b.add(QStringLiteral("X-Data"), floats(x));
    return b.build();
}

// One spectrum for the OMNIC builder: the first and last x as stored, and its values.
struct omnic_spectrum {
    float first, last;
    std::vector<float> values;
};

// Builds a 304-byte header with the signature, then a table of 16-byte records, then the blocks.
// Each record holds a key byte, a zero byte, a four-byte position, a four-byte length and six
// zeros. Each spectrum gets two records: key 2 for a 140-byte header block and key 3 for its
// values.
QByteArray omnic(const std::vector<omnic_spectrum>& spectra, std::uint8_t x_code = 1)
{
    QByteArray head(304, '\0');
    head.replace(0, 18, "Spectral Data File");
    basics::byte_writer table, blocks;
    // Two records per spectrum plus one closing zero record. With one spectrum the blocks start at
    // 304 + 16 * 3 = 352.
    const qsizetype start = 304 + 16 * qsizetype(2 * spectra.size() + 1);
    auto record = [&](std::uint8_t key, qsizetype pos, qsizetype len) {
        table.u8(key);
        table.u8(0);
        table.u32(std::uint32_t(pos));
        table.u32(std::uint32_t(len));
        table.zeros(6);
    };
    for (const omnic_spectrum& s : spectra) {
        basics::byte_writer h;
        h.u32(0);
        h.u32(std::uint32_t(s.values.size()));
        // x_code is the only part of the header that changes between cases. The tests pass 1 for
        // the default, 2 for the interferogram and 0x20 for the Raman axis.
        h.u32(x_code);
        h.u32(0x11);
        h.f32(s.first);
        h.f32(s.last);
        h.zeros(140 - h.size());
        record(2, start + blocks.size(), h.size());
        blocks.bytes(h.data());
        record(3, start + blocks.size(), qsizetype(s.values.size()) * 4);
        blocks.bytes(floats(s.values));
    }
    table.zeros(16);
    basics::byte_writer count;
    count.u16(std::uint16_t(2 * spectra.size()));
    // The record count, two per spectrum, goes at offset 294; the closing zero record is not
    // counted.
    head.replace(294, 2, count.data());
    return head + table.data() + blocks.data();
}

// Builds a 512-byte header with "WDF1" and, from 0x3C, the points per spectrum, the count written
// twice, two ones and the points again. Two blocks follow: DATA holds all spectra's values and
// XLST holds a one, the x unit and the x values.
QByteArray wdf(std::uint32_t points, std::uint64_t count, std::uint32_t x_unit, const std::vector<float>& x,
               const std::vector<float>& all_values)
{
    basics::byte_writer w;
    w.bytes("WDF1");
    w.i32(1);
    w.u64(512);
    w.zeros(0x3C - w.size());
    w.u32(points);
    w.u64(count);
    w.u64(count);
    w.u32(1);
    w.u32(1);
    w.u32(points);
    w.zeros(512 - w.size());
    // Each block is its four-letter name, a zero, and a length that includes its own 16-byte head.
    auto block = [&](const char* name, const QByteArray& body) {
        w.bytes(name);
        w.i32(0);
        w.u64(std::uint64_t(16 + body.size()));
        w.bytes(body);
    };
    block("DATA", floats(all_values));
    basics::byte_writer xl;
    xl.u32(1);
    xl.u32(x_unit);
    xl.bytes(floats(x));
    block("XLST", xl.data());
    return w.data();
}

}  // namespace

TEST(JascoJws, BuiltLayouts)
{
    // Flat, stored from 700 down to 400 nm: reversed.
    const import_data flat = read("jasco-jws", jws_flat(4, 700, 400, 3, {1, 2, 3, 4}));
    // The values are expected in ascending x, so the check after this one sees 4, 3, 2, 1.
    expect_grid(flat, 4, basics::unit_nm, 400, 700, "flat");
    EXPECT_EQ(flat.values, (std::vector<float>{4, 3, 2, 1}));
    EXPECT_EQ(flat.y_axis_text, QStringLiteral("Transmittance"));  // y-mode code 0
    EXPECT_TRUE(flat.messages.isEmpty());

    const import_data legacy = read("jasco-jws", jws_legacy(3, 500, 700, 0, {0.5f, 0.25f, 0.125f}));
    // Here the unit code 0 is expected to give wavenumbers, taken in the stored order.
    expect_grid(legacy, 3, basics::unit_wavenumber, 500, 700, "legacy");
    EXPECT_EQ(legacy.values, (std::vector<float>{0.5f, 0.25f, 0.125f}));

    // An uneven Raman axis in X-Data: resampled, the axis named.
    const import_data raman = read("jasco-jws", jws_legacy(3, 100, 400, 1, {1, 2, 4}, {100, 200, 400}));
    expect_grid(raman, 3, basics::unit_wavenumber, 100, 400, "raman");
    // The resampled grid is 100, 250, 400. At 250, the point lies a quarter of the way from 200
    // (value 2) to 400 (value 4), giving 2.5.
    EXPECT_EQ(raman.values, (std::vector<float>{1, 2.5f, 4}));
    EXPECT_EQ(raman.x_axis_text, QStringLiteral("Raman shift"));

    // A unit code without a spectral unit: the numbers, no unit, one message.
    const import_data other = read("jasco-jws", jws_flat(2, 1, 2, 7, {1, 2}));
    expect_grid(other, 2, basics::unit_none, 1, 2, "unit 7");
    ASSERT_EQ(other.messages.size(), 1);
    EXPECT_TRUE(other.messages[0].contains(QLatin1String("x unit code 7")));

    QByteArray two_channels = jws_legacy(2, 1, 2, 0, {1, 2});
    struct case_t {
        const char* what;
        QByteArray bytes;
        const char* message;
    } const cases[] = {
        {"flat count and length disagree", jws_flat(5, 1, 2, 3, {1, 2, 3, 4}), "5 points but 16 bytes"},
        {"flat header cut", jws_flat(2, 1, 2, 3, {1, 2}).left(500), "ends inside its header"},
        {"flat data cut", jws_flat(2, 1, 2, 3, {1, 2}).left(0x740 + 4), "take bytes 1856 to 1864, but the file is 1860"},
        {"flat data padded", jws_flat(2, 1, 2, 3, {1, 2}) + QByteArray(4, '\0'), "but the file is 1868"},
        {"flat NaN", jws_flat(2, 1, 2, 3, {1, NAN}), "no finite number"},
        {"legacy Y-Data short", jws_legacy(4, 1, 2, 0, {1, 2, 3}), "Y-Data stream holds 12 bytes"},
        {"legacy X-Data short", jws_legacy(3, 1, 2, 1, {1, 2, 3}, {1, 2}), "8 bytes of x values"},
        {"neither layout", QByteArray("PK\3\4 something"), "starts neither"},
        {"compound file without JASCO streams",
         [] {
             test_support::compound_file_builder b;
             b.add(QStringLiteral("Workbook"), QByteArray(100, 'x'));
             return b.build();
         }(),
         "no stream \"DataInfo\""},
    };
    // Each case must be refused with exactly its message and no partial data.
    for (const case_t& c : cases)
        expect_problem(read("jasco-jws", c.bytes), c.message, c.what);
}

TEST(Omnic, BuiltLayouts)
{
    const import_data spa = read("omnic", omnic({{4000, 1000, {1, 2, 3, 4}}}));
    expect_grid(spa, 4, basics::unit_wavenumber, 1000, 4000, "spa");
    // Stored from 4000 down to 1000, then turned to ascend, the same as the flat JASCO layout.
    EXPECT_EQ(spa.values, (std::vector<float>{4, 3, 2, 1}));
    EXPECT_EQ(spa.y_axis_text, QStringLiteral("Absorbance"));

    const QByteArray group = omnic({{10, 20, {1, 2}}, {10, 20, {3, 4}}, {10, 20, {5, 6}}});
    // Spectrum numbers count from 1, so 2 picks the second member of the group.
    EXPECT_EQ(read("omnic", group, 2).values, (std::vector<float>{3, 4}));
    EXPECT_EQ(read("omnic", group, 3).values, (std::vector<float>{5, 6}));
    // Not given: asked, the preset is the first.
    preset_answers presets;
    // With default options the reader asks once and takes the preset's first answer.
    EXPECT_EQ(row("omnic").read(group, {}, presets).values, (std::vector<float>{1, 2}));
    EXPECT_EQ(presets.asked, 1);
    // Asking for spectrum 4 of a 3-spectrum group is refused with a single message.
    expect_problem(read("omnic", group, 4), "holds 3 spectra; there is no spectrum 4", "spectrum 4 of 3");

    // An interferogram: the point index as its own axis, and why.
    const import_data ifg = read("omnic", omnic({{0, 3, {0.1f, 0.9f, -0.5f, 0.2f}}}, 2));
    expect_grid(ifg, 4, basics::unit_none, 0, 3, "interferogram");
    EXPECT_EQ(ifg.x_axis_text, QStringLiteral("Data points"));
    ASSERT_EQ(ifg.messages.size(), 1);
    EXPECT_TRUE(ifg.messages[0].contains(QLatin1String("interferogram")));

    // x_code 0x20 gives wavenumbers with the axis named Raman shift.
    const import_data raman = read("omnic", omnic({{100, 200, {1, 2}}}, 0x20));
    expect_grid(raman, 2, basics::unit_wavenumber, 100, 200, "raman");
    EXPECT_EQ(raman.x_axis_text, QStringLiteral("Raman shift"));

    QByteArray absurd = omnic({{1, 2, {1, 2}}});
    // Overwrites a byte of the record count at 294, so the table claims at least 255 records of 16
    // bytes each, far past the end of the file.
    absurd[294] = char(0xFF);
    QByteArray count_beyond = omnic({{1, 2, {1, 2}}});
    // 304 + 16 is the second table record, the data block's. Its bytes 6 and 7 fall in the length
    // field after the key, the zero byte and the four-byte position.
    count_beyond[304 + 16 + 6] = char(0x00);  // the data block's length: 0x7D00 = 32000
    count_beyond[304 + 16 + 7] = char(0x7D);
    QByteArray points_beyond = omnic({{1, 2, {1, 2}}});
    // 304 + 16 * 3 is where the first header block starts, and byte 4 is its point count after the
    // leading zero word.
    points_beyond[304 + 16 * 3 + 4] = char(0x40);  // the header's point count: 0x1F40 = 8000
    points_beyond[304 + 16 * 3 + 5] = char(0x1F);
    struct case_t {
        const char* what;
        QByteArray bytes;
        const char* message;
    } const cases[] = {
        {"no signature", QByteArray(400, 'x'), "does not begin with"},
        {"table beyond the file", absurd, "ends inside their table"},
        {"points beyond the block", points_beyond, "gives 8000 points for a data block of 8 bytes"},
        {"block beyond the file", [&] {
             // 8000 points of four bytes match the 32000-byte length, so the only fault left is
             // that the block runs past the end of the file.
             QByteArray b = count_beyond;
             b[304 + 16 * 3 + 4] = char(0x40);
             b[304 + 16 * 3 + 5] = char(0x1F);
             return b;
         }(),
         "ends inside the values of spectrum 1"},
        {"no spectrum", omnic({}), "holds no spectrum"},
    };
    // Each case must be refused with exactly its message and no partial data.
    for (const case_t& c : cases)
        expect_problem(read("omnic", c.bytes), c.message, c.what);
}

TEST(RenishawWdf, BuiltLayouts)
{
    // Descending nm, slightly uneven: resampled over the range.
    const import_data single = read("wdf", wdf(3, 1, 3, {330, 329, 327}, {1, 2, 4}));
    expect_grid(single, 3, basics::unit_nm, 327, 330, "single");
    // After reversing, x is 327 (4), 329 (2), 330 (1) and the grid is 327, 328.5, 330. At 328.5,
    // three quarters of the way from 327 to 329, the value is 4 - 0.75 * 2 = 2.5.
    EXPECT_EQ(single.values, (std::vector<float>{4, 2.5f, 1}));
    EXPECT_TRUE(single.messages.isEmpty());

    // Three spectra of two points each, stored one after another in DATA, so spectrum 3 is the
    // last pair.
    const QByteArray series = wdf(2, 3, 1, {100, 200}, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(read("wdf", series, 3).values, (std::vector<float>{5, 6}));
    EXPECT_EQ(read("wdf", series, 3).x_axis_text, QStringLiteral("Raman shift"));
    expect_problem(read("wdf", series, 4), "there is no spectrum 4", "spectrum 4 of 3");

    // An x unit of 16 is expected to leave the numbers without a unit, name the axis pixels and
    // give one message.
    const import_data pixels = read("wdf", wdf(2, 1, 16, {0, 1}, {7, 8}));
    expect_grid(pixels, 2, basics::unit_none, 0, 1, "pixels");
    EXPECT_EQ(pixels.x_axis_text, QStringLiteral("pixels"));
    ASSERT_EQ(pixels.messages.size(), 1);
    EXPECT_TRUE(pixels.messages[0].contains(QLatin1String("in pixels")));

    struct case_t {
        const char* what;
        QByteArray bytes;
        const char* message;
    } const cases[] = {
        {"count beyond the data", wdf(2, 4, 1, {1, 2}, {1}), "ends before the values of spectrum 1"},
        {"no XLST", wdf(2, 1, 1, {1, 2}, {1, 2}).left(512 + 16 + 8), "ends before its XLST block"},
        {"x list short", [] {
             QByteArray b = wdf(2, 1, 1, {1, 2}, {1, 2});
             // 0x58 = 88 is the second copy of the point count: 0x3C plus 4 for the first count,
             // two 8-byte counts and two 4-byte ones.
             b[0x58] = 3;  // three x values named for two points
             return b;
         }(),
         "2 points per spectrum but 3 x values"},
        {"no spectrum", wdf(2, 0, 1, {1, 2}, {}), "holds no spectrum"},
    };
    // Read with spectrum 1 so the missing or short data is reached rather than a question about
    // which spectrum to use.
    for (const case_t& c : cases)
        expect_problem(read("wdf", c.bytes, 1), c.message, c.what);
}

namespace {

// Two JCAMP-DX NTUPLES pages over the same X axis, 40 down to 0 Hz, with an X factor of 10. The
// first page holds the real part (factor 0.5) in ordinary digits and squeezed form; the second
// holds the imaginary part (factor 2) in difference form.
const char* const ntuples_text =
    "##TITLE= two pages\r\n"
    "##JCAMP-DX= 5.01\r\n"
    "##DATA TYPE= NMR SPECTRUM\r\n"
    "##NTUPLES= NMR SPECTRUM\r\n"
    "##VAR_NAME= FREQUENCY, SPECTRUM/REAL, SPECTRUM/IMAG, PAGE NUMBER\r\n"
    "##SYMBOL= X, R, I, N\r\n"
    "##VAR_TYPE= INDEPENDENT, DEPENDENT, DEPENDENT, PAGE\r\n"
    "##VAR_DIM= 5, 5, 5, 2\r\n"
    "##UNITS= HZ, ARBITRARY UNITS, ARBITRARY UNITS,\r\n"
    "##FIRST= 40, 1, 10,\r\n"
    "##LAST= 0, 5, 50,\r\n"
    "##FACTOR= 10, 0.5, 2,\r\n"
    "##PAGE= N=1\r\n"
    "##DATA TABLE= (X++(R..R)), XYDATA $$ real part\r\n"
    "4 2 4 6\r\n"
    "1 8 A0\r\n"
    "##PAGE= N=2\r\n"
    "##DATA TABLE= (X++(I..I)), XYDATA\r\n"
    "4 5NNNN\r\n"
    "##END NTUPLES= NMR SPECTRUM\r\n"
    "##END=\r\n";

}  // namespace

TEST(JcampNtuples, PagesByTheirDataTables)
{
    const QByteArray file(ntuples_text);
    // The first page unless told: 40 down to 0 Hz (no spectral unit), descending.
    for (int page : {0, 1}) {
        const import_data d = read("jcamp", file, page);
        expect_grid(d, 5, basics::unit_none, 0, 40, "page 1");
        // The real page's Y values 2, 4, 6, 8, 10 (A0 is 10 in squeezed form), times 0.5, give 1
        // to 5 at X 40 down to 0. Reversed to ascending x, they read 5, 4, 3, 2, 1.
        EXPECT_EQ(d.values, (std::vector<float>{5, 4, 3, 2, 1})) << page;
        EXPECT_EQ(d.x_axis_text, QStringLiteral("HZ"));
        ASSERT_EQ(d.messages.size(), 1) << messages(d);
        // One message names the unit "HZ" in quotes, since hertz is not a spectral unit here.
        EXPECT_TRUE(d.messages[0].contains(QLatin1String("\"HZ\"")));
    }
    // Page 2 in DIF form with its own factor.
    EXPECT_EQ(read("jcamp", file, 2).values, (std::vector<float>{50, 40, 30, 20, 10}));
    expect_problem(read("jcamp", file, 3), "holds 2 pages; there is no page 3", "page 3");

    // Pairs, a spectral unit, the page's own count.
    const QByteArray pairs("##TITLE= pairs\n##NTUPLES= IR\n##SYMBOL= X, Y, P\n##UNITS= 1/CM, ABSORBANCE,\n"
                           "##FACTOR= 1, 1,\n##PAGE= N=1\n##NPOINTS= 3\n##DATA TABLE= (XY..XY), XYPOINTS\n"
                           "100, 1; 200, 2; 300, 3\n##END NTUPLES= IR\n##END=\n");
    // Pairs separated by semicolons, with a wavenumber unit, and a count taken from the page's own
    // NPOINTS.
    const import_data p = read("jcamp", pairs);
    expect_grid(p, 3, basics::unit_wavenumber, 100, 300, "pairs");
    EXPECT_EQ(p.values, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(p.y_axis_text, QStringLiteral("ABSORBANCE"));
    EXPECT_TRUE(p.messages.isEmpty());

    struct case_t {
        const char* what;
        QByteArray bytes;
        const char* message;
    } const cases[] = {
        {"cut inside the table", file.left(file.indexOf("1 8 A0")), "end after 3 of 5 points"},
        {"no data table", file.left(file.indexOf("##DATA TABLE")), "page 1 has no ##DATA TABLE"},
        {"unknown symbol",
         QByteArray(ntuples_text).replace("(X++(R..R))", "(X++(Q..Q))"), "names no variables"},
        {"absurd count", QByteArray(ntuples_text).replace("##VAR_DIM= 5, 5, 5, 2", "##VAR_DIM= 5, 900000000, 5, 2"),
         "more than the file can hold"},
    };
    // Read with page 1 so each fault is met on the first page.
    for (const case_t& c : cases)
        expect_problem(read("jcamp", c.bytes, 1), c.message, c.what);
}

TEST(InstrumentFormats, DetectedByContentAndExtension)
{
    struct case_t {
        QByteArray head;
        const char* format;
    } const cases[] = {
        {jws_flat(2, 1, 2, 3, {1, 2}), "jasco-jws"},
        {jws_legacy(2, 1, 2, 0, {1, 2}), "jasco-jws"},
        {omnic({{1, 2, {1, 2}}}), "omnic"},
        {wdf(2, 1, 1, {1, 2}, {1, 2}), "wdf"},
        {QByteArray(ntuples_text), "jcamp"},
    };
    // Each built layout must be recognised from its bytes alone and mapped to its CLI name.
    for (const case_t& c : cases) {
        const spectrum_format* f = format_by_content(c.head);
        ASSERT_TRUE(f) << c.format;
        EXPECT_STREQ(f->cli_name, c.format);
    }
    // Another compound file is not taken for a JASCO one.
    test_support::compound_file_builder other;
    other.add(QStringLiteral("Workbook"), QByteArray(100, 'x'));
    const spectrum_format* f = format_by_content(other.build());
    // A compound file without the JASCO streams may be taken for another format or for none, but
    // never for jasco-jws.
    EXPECT_TRUE(!f || QLatin1String(f->cli_name) != QLatin1String("jasco-jws"));
    // The upper-case names check that extensions are matched without regard to case.
    for (const auto& [name, format] : {std::pair{"a.JWS", "jasco-jws"}, {"a.spa", "omnic"}, {"a.SPG", "omnic"},
                                       {"a.wdf", "wdf"}})
        EXPECT_STREQ(format_by_extension(QLatin1String(name))->cli_name, format) << name;
}

// ---- The shared fixtures -----------------------------------------------------------------

namespace {

// Returns empty bytes when the fixture path is empty or the file will not open; the tests then
// skip that fixture.
QByteArray fixture_bytes(const QString& name)
{
    const QString path = test_support::fixture(name);
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The instrument software's text export: the pairs after the XYDATA line, up to the first
// line that is not two numbers.
std::vector<std::pair<double, double>> export_pairs(const QByteArray& text)
{
    std::vector<std::pair<double, double>> out;
    bool table = false;
    // Lines are split on LF and trimmed, so a trailing CR does not spoil the numbers.
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (!table) {
            // The XYDATA line itself is skipped, and pairs are read from the next line on.
            table = line.startsWith("XYDATA");
            continue;
        }
        // Tab-separated when the line has a tab, otherwise comma-separated, covering both export
        // layouts.
        const QList<QByteArray> f = line.contains('\t') ? line.split('\t') : line.split(',');
        bool ok1 = false, ok2 = false;
        if (f.size() != 2)
            break;
        const double x = f[0].trimmed().toDouble(&ok1), y = f[1].trimmed().toDouble(&ok2);
        if (!ok1 || !ok2)
            break;
        out.emplace_back(x, y);
    }
    return out;
}

}  // namespace

TEST(InstrumentFixtures, JascoAgreesWithItsExportAtEveryPoint)
{
    bool any = false;
    struct case_t {
        const char* binary;
        const char* text;
        const char* y_text;  // the export's YUNITS
    } const cases[] = {{"jasco/uvvis_abs.jws", "jasco/uvvis_abs.txt", "Absorbance"},
                       {"jasco/legacy_trans_512.jws", "jasco/legacy_trans_512_pair.csv", "Transmittance"}};
    // A pair of files is compared only when both the binary and its export are present.
    for (const auto& [binary, text, y_text] : cases) {
        const QByteArray b = fixture_bytes(QLatin1String(binary)), t = fixture_bytes(QLatin1String(text));
        if (b.isEmpty() || t.isEmpty())
            continue;
        any = true;
        auto pairs = export_pairs(t);
        // Reversed when the export descends, so it ascends like the imported grid and compares
        // index by index.
        if (pairs.front().first > pairs.back().first)
            std::reverse(pairs.begin(), pairs.end());
        const import_data d = read("jasco-jws", b);
        ASSERT_EQ(d.status, import_result::ok) << binary << ": " << messages(d);
        ASSERT_EQ(d.values.size(), pairs.size()) << binary;
        EXPECT_NEAR(*d.x_min, pairs.front().first, 1e-3) << binary;
        EXPECT_NEAR(*d.x_max, pairs.back().first, 1e-3) << binary;
        EXPECT_EQ(d.y_axis_text, QLatin1String(y_text)) << binary;
        // The export prints six significant digits.
        for (std::size_t i = 0; i < pairs.size(); ++i)
            ASSERT_NEAR(d.values[i], pairs[i].second, std::abs(pairs[i].second) * 6e-6 + 1e-12)
                << binary << " [" << i << "]";
    }
    // Skipped rather than passed when no pair of fixtures was found.
    if (!any)
        GTEST_SKIP() << "no shared JASCO fixtures";
}

// Each row pins one fixture's grid, one value at an index, and optionally a message and the y-axis
// text.
TEST(InstrumentFixtures, KnownValues)
{
    struct case_t {
        const char* file;
        const char* format;
        int spectrum;
        int points;
        std::uint8_t unit;
        float x_min, x_max;
        int index;
        float value;
        const char* message;  // a message that must be given, or empty: none
        const char* y_text;
    } const cases[] = {
        // Stored from 5999.71 down to 649.92 1/cm, absorbance.
        {"omnic/7_CZ0-100_Pd_21.SPA", "omnic", 0, 5549, basics::unit_wavenumber, 649.92072f, 5999.71338f, 5548,
         1.23407209f, "", "Absorbance"},
        {"omnic/interfero.SPA", "omnic", 0, 4160, basics::unit_none, 0, 4159, 0, 0.0341419764f, "interferogram", "Volts"},
        {"omnic/wodger.spg", "omnic", 1, 5549, basics::unit_wavenumber, 649.903564f, 5999.55566f, 5548,
         1.98315263f, "", "Absorbance"},
        {"omnic/wodger.spg", "omnic", 2, 5549, basics::unit_wavenumber, 649.903564f, 5999.55566f, 5548,
         2.00489759f, "", "Absorbance"},
        // 36 points from 328.98 down to 326.02 nm.
        {"renishaw/renishaw_test_spectrum.wdf", "wdf", 0, 36, basics::unit_nm, 326.01633f, 328.980774f, 35,
         68.1028519f, "", "Counts"},
        // Two spectra of 1015 points on an axis without a unit.
        {"renishaw/undefined.wdf", "wdf", 1, 1015, basics::unit_none, 1170.94727f, 2742.58789f, 1014, 262.752014f,
         "arbitrary units", ""},
        {"renishaw/undefined.wdf", "wdf", 2, 1015, basics::unit_none, 1170.94727f, 2742.58789f, -1, 0, "", ""},
    };
    bool any = false;
    for (const case_t& c : cases) {
        const QByteArray b = fixture_bytes(QLatin1String(c.file));
        if (b.isEmpty())
            continue;
        any = true;
        const import_data d = read(c.format, b, c.spectrum);
        expect_grid(d, c.points, c.unit, c.x_min, c.x_max, c.file);
        // An index of -1 turns the value check off for that row.
        if (c.index >= 0 && std::size_t(c.index) < d.values.size()) {
            EXPECT_FLOAT_EQ(d.values[std::size_t(c.index)], c.value) << c.file << " spectrum " << c.spectrum;
        }
        // An empty y_text or message means that check is skipped for the row.
        if (*c.y_text) {
            EXPECT_EQ(d.y_axis_text, QLatin1String(c.y_text)) << c.file;
        }
        if (*c.message) {
            EXPECT_TRUE(d.messages.join(QLatin1Char('|')).contains(QLatin1String(c.message))) << messages(d);
        }
    }
    if (!any)
        GTEST_SKIP() << "no shared instrument fixtures";
}

TEST(InstrumentFixtures, CutFilesGiveTheWholeSpectrumOrOneMessage)
{
    bool any = false;
    for (const auto& [file, format] :
         {std::pair{"jasco/uvvis_abs.jws", "jasco-jws"}, {"jasco/legacy_trans_512.jws", "jasco-jws"},
          {"omnic/7_CZ0-100_Pd_21.SPA", "omnic"}, {"omnic/interfero.SPA", "omnic"}, {"omnic/wodger.spg", "omnic"},
          {"renishaw/renishaw_test_spectrum.wdf", "wdf"}, {"renishaw/undefined.wdf", "wdf"}}) {
        // Missing fixtures are skipped, and the test is skipped only when none was read.
        const QByteArray b = fixture_bytes(QLatin1String(file));
        if (b.isEmpty())
            continue;
        any = true;
        // The whole file must read with spectrum 1, which gives the reference for every cut.
        const import_data whole = read(format, b, 1);
        ASSERT_EQ(whole.status, import_result::ok) << file;
        const qsizetype n = b.size();
        // Cuts fall at fixed small offsets, which reach into headers and tables, and at fractions
        // of the file and near its end.
        for (qsizetype cut : {qsizetype(0), qsizetype(5), qsizetype(100), qsizetype(303), qsizetype(520),
                              qsizetype(1100), n / 4, n / 2, n - 100, n - 1}) {
            const import_data d = read(format, b.left(cut), 1);
            const std::string what = std::string(file) + " cut at " + std::to_string(cut);
            // A cut read must either give the whole spectrum unchanged, because the bytes it needs
            // are all there, or refuse with exactly one message and no values or points.
            if (d.status == import_result::ok) {
                EXPECT_EQ(d.points, whole.points) << what;
                EXPECT_EQ(d.x_min, whole.x_min) << what;
                EXPECT_EQ(d.values, whole.values) << what;
            } else {
                EXPECT_EQ(d.messages.size(), 1) << what << ": " << messages(d);
                EXPECT_TRUE(d.values.empty()) << what;
                EXPECT_FALSE(d.points) << what;
            }
        }
    }
    if (!any)
        GTEST_SKIP() << "no shared instrument fixtures";
}

TEST(InstrumentFixtures, ReadTime)
{
    double slowest = 0;
    QString which;
    for (const auto& [file, format] :
         {std::pair{"jasco/uvvis_abs.jws", "jasco-jws"}, {"jasco/legacy_trans_512.jws", "jasco-jws"},
          {"omnic/7_CZ0-100_Pd_21.SPA", "omnic"}, {"omnic/interfero.SPA", "omnic"}, {"omnic/wodger.spg", "omnic"},
          {"renishaw/renishaw_test_spectrum.wdf", "wdf"}, {"renishaw/undefined.wdf", "wdf"}}) {
        const QByteArray b = fixture_bytes(QLatin1String(file));
        if (b.isEmpty())
            continue;
        // Each fixture is read 20 times and the mean time per read is kept.
        constexpr int runs = 20;
        QElapsedTimer t;
        t.start();
        for (int k = 0; k < runs; ++k)
            ASSERT_EQ(read(format, b, 1).status, import_result::ok) << file;
        // nsecsElapsed is in nanoseconds, so dividing by 1e6 gives milliseconds, and by runs gives
        // the time per read.
        const double ms = double(t.nsecsElapsed()) / 1e6 / runs;
        if (ms > slowest) {
            slowest = ms;
            which = QLatin1String(file);
        }
    }
    if (which.isEmpty())
        GTEST_SKIP() << "no shared instrument fixtures";
    std::printf("slowest instrument fixture: %s, %.3f ms per read\n", qPrintable(which), slowest);
    // The slowest fixture must average under 50 ms per read.
    EXPECT_LT(slowest, 50.0);
}

// ---- tracto-cli ----------------------------------------------------------------------------

namespace {
class InstrumentFileCli : public test_support::cli_test {};
}  // namespace

// Writes a group file, an NTUPLES file and a three-spectrum WDF file, then converts each with
// --spectrum. The output must hold the picked member or page.
TEST_F(InstrumentFileCli, SpectrumPicksTheGroupMemberAndThePage)
{
    write(QStringLiteral("g.spg"), omnic({{10, 20, {1, 2}}, {10, 20, {3, 4}}, {10, 20, {5, 6}}}));
    write(QStringLiteral("n.dx"), ntuples_text);
    write(QStringLiteral("s.wdf"), wdf(2, 3, 1, {100, 200}, {1, 2, 3, 4, 5, 6}));
    struct case_t {
        QStringList arguments;
        const char* output;
        QByteArray content;
    } const cases[] = {
        {{"g.spg", "g.xy", "--spectrum", "2"}, "g.xy", "10  3\r\n20  4\r\n"},
        {{"n.dx", "n.xy", "--spectrum", "2"}, "n.xy", " 0 50\r\n10 40\r\n20 30\r\n30 20\r\n40 10\r\n"},
        {{"s.wdf", "s.xy", "--spectrum", "3"}, "s.xy", "100  5\r\n200  6\r\n"},
    };
    for (const case_t& c : cases) {
        QStringList arguments{QStringLiteral("convert")};
        arguments << c.arguments << QStringLiteral("--x-format") << QStringLiteral("2,0") << QStringLiteral("--y-format")
                  << QStringLiteral("3,0");
        const test_support::run_result r = run(arguments);
        ASSERT_EQ(r.exit_code, 0) << c.output << ": " << r.err.toStdString();
        EXPECT_EQ(read(QLatin1String(c.output)), c.content) << c.output;
    }
    // A spectrum beyond the group makes the command exit with 1 and name the missing spectrum on
    // the error output.
    const test_support::run_result beyond = run({"convert", "g.spg", "x.xy", "--spectrum", "4"});
    EXPECT_EQ(beyond.exit_code, 1);
    EXPECT_TRUE(beyond.err.contains(QLatin1String("there is no spectrum 4"))) << beyond.err.toStdString();

    // The formats listing must name each of the three binary readers.
    const test_support::run_result formats = run({"formats"});
    for (const char* name : {"jasco-jws", "omnic", "wdf"})
        EXPECT_TRUE(formats.out.contains(QLatin1String(name))) << name;
}
