// The Bruker OPUS and Perkin-Elmer binary imports: small files built here for each
// layout, the real files of the shared fixture folder, and truncated copies of them.
#include "basics/byte_stream.h"
#include "platform/ui_services.h"
#include "spectra/formats/spectrum_format_registry.h"
#include "spectra/nv_generic_y_field.h"
#include "spectra/spectrum_binary_exports.h"
#include "test_support.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using spectra::import_result;
using spectra::nv_generic_y_field;

namespace {

// Each failing read in this file is expected to produce exactly one of these texts, compared
// whole.
const QString no_valid_data = QStringLiteral("This OPUS-File contains no valid data!");
const QString old_structure = QStringLiteral("This OPUS-File has an old structure - at the moment not readable !");
const QString opus_truncated =
    QStringLiteral("This OPUS-File is truncated - its data block ends beyond the end of the file!");
const QString opus_not_a_number = QStringLiteral("This OPUS-File holds a data value that is not a number!");
const QString unknown_error = QStringLiteral(
    " An unknown error during reading the OPUS-File occured / please contact Veltrik Hard- and Software");
const QString pe_truncated = QStringLiteral("This Perkin-Elmer file ends before its data - no data imported!");
const QString pe_damaged = QStringLiteral("This Perkin-Elmer file is damaged - no data imported!");

// ---- OPUS files --------------------------------------------------------------------

// Parameter lists: 3-character name and a zero, type, size in 16-bit words, value.
struct opus_parameters {
    // w collects the entries. Every builder returns *this so entries chain, and end() appends END
    // and returns the bytes.
    basics::byte_writer w;
    // Writes the name's first 3 bytes, a zero, the type and the value size in 16-bit words, but no
    // value bytes. text() and the "ODD" entry in OpusTexts depend on the caller deciding what
    // follows.
    opus_parameters& header(const char* name, int type, int words)
    {
        w.bytes(QByteArray(name, 3));
        w.u8(0);
        w.i16(std::int16_t(type));
        w.u16(std::uint16_t(words));
        return *this;
    }
    opus_parameters& integer(const char* name, std::int32_t v)
    {
        // Type 0 with 2 words: a 4-byte integer follows.
        header(name, 0, 2).w.i32(v);
        return *this;
    }
    opus_parameters& real(const char* name, double v)
    {
        // Type 1 with 4 words: an 8-byte double follows.
        header(name, 1, 4).w.f64(v);
        return *this;
    }
    opus_parameters& text(const char* name, const QByteArray& t)
    {
        // The text gets a terminating zero, then a pad zero when the length is odd, so the byte
        // count is even and the word count exact. "WN" becomes four bytes and 2 words; an empty
        // text becomes two zeros and 1 word.
        QByteArray v = t + '\0';
        if (v.size() % 2)
            v += '\0';
        header(name, 2, int(v.size() / 2)).w.bytes(v);
        return *this;
    }
    QByteArray end()
    {
        // END with type 0 and size 0 closes the list; nothing written after it belongs to the
        // list.
        header("END", 0, 0);
        return w.data();
    }
};

// Builds the parameter block paired with a data block. Passing {} for csf leaves CSF out, which
// the reader treats as factor 1; the default writes CSF 1.0.
QByteArray spectrum_parameters(int npt, double fxv, double lxv, std::optional<double> csf = 1.0)
{
    opus_parameters p;
    p.integer("DPF", 1).integer("NPT", npt).real("FXV", fxv).real("LXV", lxv);
    if (csf)
        p.real("CSF", *csf);
    p.real("MXY", 1.0).real("MNY", 0.0).text("DXU", "WN");
    return p.end();
}

// Raw 32-bit floats, the content of a data block.
QByteArray floats(std::vector<float> v)
{
    basics::byte_writer w;
    for (float f : v)
        w.f32(f);
    return w.data();
}

struct opus_block {
    std::uint32_t type;
    QByteArray content;
};

// Header, directory at 24, the blocks behind it. count: the header's entry count
// (default: the number of blocks).
QByteArray opus_file(const std::vector<opus_block>& blocks, std::optional<std::uint32_t> count = {})
{
    // The 24-byte header holds a magic number, a double, the directory offset 24, the number of
    // directory slots and the entry count the reader uses. Passing count declares more or fewer
    // entries than the blocks written.
    basics::byte_writer w;
    w.u32(0xFEFE0A0Au);
    w.f64(920622.0);
    w.i32(24);
    w.i32(std::int32_t(blocks.size()));
    w.u32(count.value_or(std::uint32_t(blocks.size())));
    // Directory entries are 12 bytes each (type, length in 4-byte units, offset), so the first
    // block starts after all of them. With two blocks that is 24 + 24 = 48, where the NaN case
    // writes its first value.
    std::int32_t offset = 24 + 12 * std::int32_t(blocks.size());
    for (const opus_block& b : blocks) {
        w.u32(b.type);
        w.i32(std::int32_t(b.content.size() / 4));
        w.i32(offset);
        // Offsets accumulate in block order, the same order in which the contents are appended
        // below.
        offset += std::int32_t(b.content.size());
    }
    for (const opus_block& b : blocks)
        w.bytes(b.content);
    return w.data();
}

constexpr std::uint32_t text_type = 0xA0;
// The two absorbance codes form the pair the reader takes when present; the other codes test which
// data block and parameter block it pairs when these are missing or joined by others.
constexpr std::uint32_t ab_data = 0x100F, ab_parameters = 0x101F;
constexpr std::uint32_t sample_data = 0x407, sample_parameters = 0x417;    // single channel, kind 1
constexpr std::uint32_t reference_data = 0x40B, reference_parameters = 0x41B;
constexpr std::uint32_t phase_parameters = 0xC17;
constexpr std::uint32_t report_block = 0x0070300F;                         // bits 19-20 = 2, bit 22
constexpr std::uint32_t transmittance_data = 0x200F;

QByteArray text_block(const QByteArray& snm, const QByteArray& cnm, const QByteArray& sfm)
{
    // SNM becomes the sample name, CNM the chemist name and SFM the sample form, as OpusTexts
    // checks; the BLD and EXP entries must be passed over by the reader.
    return opus_parameters().text("BLD", "").text("CNM", cnm).text("EXP", "x.xpm").text("SFM", sfm).text("SNM", snm).end();
}

// ---- Perkin-Elmer files ------------------------------------------------------------

// The newer generation: "PE " header, a "#GR" block of 12 lines, binary integers.
QByteArray pe_new_file(const QStringList& lines, const std::vector<std::int32_t>& values)
{
    // A fixed first line, then "#HDR", a header line and "#GR", then the caller's lines with CRLF.
    // The integers follow directly after the last line.
    QByteArray b = "PE IR       SUBTECH     SPECTRUM    BINARY\r\n#HDR\r\nsample\r\n#GR\r\n";
    for (const QString& l : lines)
        b += l.toLatin1() + "\r\n";
    basics::byte_writer w;
    for (std::int32_t v : values)
        w.i32(v);
    return b + w.data();
}

QStringList gr_lines(const char* factor, const char* offset, const char* first_x, const char* step, const char* n,
                     const char* data = "#DATA")
{
    // Twelve #GR lines: unit, y name, one line, factor A, offset B, first x, step, point count,
    // three fixed lines, and the line that must read "#DATA" for the integers to be read. The
    // reader's messages call factor to count G4 to G8.
    return {"nm", "A", "x", factor, offset, first_x, step, n, "8", "1.0", "0.0", data};
}

// The "PEPE" block form: magic, description, the data set block of members.
struct pepe_members {
    // w holds the members; file() wraps them into a complete file.
    basics::byte_writer w;
    pepe_members& member(std::int16_t id, const QByteArray& payload)
    {
        // A member is a 16-bit id, a 32-bit payload size and the payload, so a reader can skip a
        // member it does not know.
        w.i16(id);
        w.i32(std::int32_t(payload.size()));
        w.bytes(payload);
        return *this;
    }
    pepe_members& range(double first, double last)
    {
        basics::byte_writer p;
        p.i16(29981);
        // First and last x as doubles; first may be above last, as in the descending case.
        p.f64(first);
        p.f64(last);
        return member(-29838, p.data());
    }
    pepe_members& count(std::int32_t n)
    {
        basics::byte_writer p;
        p.i16(29995);
        p.i32(n);
        return member(-29835, p.data());
    }
    // The descending case passes the unit text under -29833 and the quantity under -29832.
    pepe_members& label(std::int16_t id, const QByteArray& text)
    {
        basics::byte_writer p;
        p.i16(29987);
        p.u16(std::uint16_t(text.size()));
        p.bytes(text);
        return member(id, p.data());
    }
    pepe_members& values(const std::vector<double>& v)
    {
        basics::byte_writer p;
        p.i16(29974);
        // The size field counts bytes, 8 per double.
        p.u32(std::uint32_t(v.size() * 8));
        for (double d : v)
            p.f64(d);
        return member(-29828, p.data());
    }
    QByteArray file() const
    {
        // "PEPE", the description padded with zeros to 40 bytes, then the data set block (id 120,
        // size, members) and a trailing empty block. Members therefore start at byte 4 + 40 + 6 =
        // 50, which the oversized_member case relies on.
        basics::byte_writer f;
        f.bytes("PEPE");
        QByteArray description("2D constant interval DataSet file");
        description.resize(40, '\0');
        f.bytes(description);
        f.i16(120);
        f.i32(std::int32_t(w.size()));
        f.bytes(w.data());
        f.i16(-29820);
        f.i32(0);
        return f.data();
    }
};

// ---- Running the readers -----------------------------------------------------------

class BinaryImports : public testing::Test {
protected:
    import_result read(const char* format, const QByteArray& bytes)
    {
        // Messages are cleared first so each call's list stands alone. The preset answers keep any
        // box from opening, and format_by_cli_name must know the name because its result is
        // dereferenced.
        services.messages.clear();
        spectra::preset_answers questions;
        return spectra::import_from_bytes(s, *spectra::format_by_cli_name(QLatin1String(format)), bytes, {},
                                          questions);
    }
    void expect_values(const std::vector<float>& expected, float tolerance = 0.0f)
    {
        // The size is ASSERTed before indexing. The default tolerance 0 turns EXPECT_NEAR into an
        // exact comparison.
        ASSERT_EQ(s.values.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(s.values[i], expected[i], tolerance) << "at " << i;
    }
    static QByteArray fixture_bytes(const QString& relative)
    {
        QFile f(test_support::fixture(relative));
        // Empty when the fixture is absent, because an empty path cannot be opened.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // One spectrum serves the whole test; cases reset its grid with set_grid before each read to
    // show what a failed read leaves.
    nv_generic_y_field s{QStringLiteral("s")};
    ui::scripted_ui_services services;
    ui::scoped_services scope{&services};
};

// String literal concatenation needs relative to be a literal. The macro expands to a bare if, so
// it must stand as a statement of its own at the top of a test.
#define SKIP_WITHOUT_FIXTURE(relative)                                                                   \
    if (test_support::fixture(QStringLiteral(relative)).isEmpty())                                        \
    GTEST_SKIP() << "fixture " relative " not present"

}  // namespace

// ---- OPUS: layouts and block selection -----------------------------------------------

TEST_F(BinaryImports, OpusBlockSelectionAndValues)
{
    // Three points with FXV 4000 and LXV 400, shared by the cases with a descending range.
    const QByteArray ab = spectrum_parameters(3, 4000, 400);
    struct case_t {
        const char* name;
        std::vector<opus_block> blocks;
        float x_min, x_max;
        std::vector<float> values;
    } const cases[] = {
        // The first value of the data block belongs to FXV, the upper end.
        {"descending range", {{ab_data, floats({1, 2, 3})}, {ab_parameters, ab}}, 400, 4000, {3, 2, 1}},
        {"ascending range", {{ab_data, floats({1, 2, 3})}, {ab_parameters, spectrum_parameters(3, 400, 4000)}}, 400,
         4000, {1, 2, 3}},
        // Blocks of NPT + 1 values: the NPT first are the spectrum.
        {"NPT + 1 values", {{ab_data, floats({1, 2, 3, 0})}, {ab_parameters, ab}}, 400, 4000, {3, 2, 1}},
        {"scaled by CSF", {{ab_data, floats({1, 2, 3})}, {ab_parameters, spectrum_parameters(3, 4000, 400, 0.5)}},
         400, 4000, {1.5f, 1, 0.5f}},
        {"no CSF: factor 1", {{ab_data, floats({1, 2, 3})}, {ab_parameters, spectrum_parameters(3, 4000, 400, {})}},
         400, 4000, {3, 2, 1}},
        // Without processed blocks the single channel blocks (kinds 1 and 2) are taken.
        {"single channel",
         {{sample_data, floats({4, 5})}, {sample_parameters, spectrum_parameters(2, 100, 200)}}, 100, 200, {4, 5}},
        // A report block behind the spectrum is not data.
        {"report block after",
         {{ab_data, floats({1, 2, 3})}, {ab_parameters, ab}, {report_block, floats({9, 9, 9, 9, 9})}}, 400, 4000,
         {3, 2, 1}},
        // The last matching entry wins: the second absorbance block.
        {"last of two",
         {{ab_data | 0x40000000u, floats({7, 7, 7})}, {ab_parameters | 0x40000000u, ab}, {ab_data, floats({1, 2, 3})},
          {ab_parameters, ab}},
         400, 4000, {3, 2, 1}},
        // A later data block without parameters of its own does not take the absorbance
        // block's count and range.
        {"data block without its parameters",
         {{ab_data, floats({1, 2, 3})}, {ab_parameters, ab}, {transmittance_data, floats({8, 8, 8, 8, 8, 8})}}, 400,
         4000, {3, 2, 1}},
        // The last parameter block (the phase's) belongs to another data block.
        {"parameters of another block last",
         {{reference_data, floats({1, 2, 3, 4})},
          {reference_parameters, spectrum_parameters(4, 10, 40)},
          {phase_parameters, spectrum_parameters(2, 5000, 0)}},
         10, 40, {1, 2, 3, 4}},
    };
    for (const case_t& c : cases) {
        // The grid is set to 5 points with unit 1 before each case, so a passing case proves the
        // import replaced the count, the range and the unit (0 after every read here). Worked
        // example: FXV 4000 takes the first value 1, so the ascending grid 400 to 4000 reads 3, 2,
        // 1, and CSF 0.5 makes this 1.5, 1, 0.5.
        s.set_grid(5, 1, 1, 2);
        EXPECT_EQ(read("opus", opus_file(c.blocks)), import_result::ok) << c.name;
        // Messages are joined with "|" so any stray text shows in the failure.
        EXPECT_TRUE(services.messages.isEmpty()) << c.name << ": " << services.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(s.number_of_points, int(c.values.size())) << c.name;
        EXPECT_FLOAT_EQ(s.x_min, c.x_min) << c.name;
        EXPECT_FLOAT_EQ(s.x_max, c.x_max) << c.name;
        EXPECT_EQ(s.spectral_unit, 0) << c.name;
        // The trace is set only here; the checks above append the case name themselves.
        SCOPED_TRACE(c.name);
        expect_values(c.values);
    }
}

TEST_F(BinaryImports, OpusTexts)
{
    const std::vector<opus_block> data{{ab_data, floats({1, 2})}, {ab_parameters, spectrum_parameters(2, 1, 2)}};
    // Without a text block: empty texts, a comment of four blanks.
    s.sample_name = QStringLiteral("old");
    ASSERT_EQ(read("opus", opus_file(data)), import_result::ok);
    // Four blanks: three empty texts joined by two blanks each ("" + "  " + "" + "  " + "").
    EXPECT_EQ(s.comment, QStringLiteral("    "));
    EXPECT_EQ(s.sample_name, QString());
    EXPECT_EQ(s.chemist_name, QString());
    EXPECT_EQ(s.sample_form, QString());

    // The texts as read; the comment of the trimmed texts.
    std::vector<opus_block> with_text = data;
    // The text block is inserted first, so its directory entry precedes the data entries.
    with_text.insert(with_text.begin(), {text_type, text_block(" Soil 1 ", "Admin", "KBr\xB2")});
    ASSERT_EQ(read("opus", opus_file(with_text)), import_result::ok);
    // The sample name keeps its blanks; only the comment uses the trimmed text.
    EXPECT_EQ(s.sample_name, QStringLiteral(" Soil 1 "));
    EXPECT_EQ(s.chemist_name, QStringLiteral("Admin"));
    // The byte 0xB2 is read as Latin-1 and becomes the superscript two.
    EXPECT_EQ(s.sample_form, QString::fromUtf8("KBr\u00B2"));
    // The comment joins sample name, sample form and chemist name, in that order, with two blanks.
    EXPECT_EQ(s.comment, QString::fromUtf8("Soil 1  KBr\u00B2  Admin"));

    // 43 other parameters end the search; a size with bit 14 set skips no value.
    opus_parameters many;
    // 43 integer entries come before SNM, so the search stops before reaching it and sample_name
    // stays empty.
    for (int i = 0; i < 43; ++i)
        many.integer("XXX", i);
    many.text("SNM", "late");
    std::vector<opus_block> late = data;
    // CNM, then ODD declaring type 2 and size 0x4003 with no value bytes, then SFM; SFM is still
    // found, so that size skipped nothing. The first list has no END, so many's entries follow
    // directly and many.end() closes the whole list.
    late.push_back({text_type, opus_parameters().text("CNM", "c").header("ODD", 2, 0x4003).text("SFM", "f").w.data()
                                   + many.end()});
    ASSERT_EQ(read("opus", opus_file(late)), import_result::ok);
    EXPECT_EQ(s.chemist_name, QStringLiteral("c"));
    EXPECT_EQ(s.sample_form, QStringLiteral("f"));
    EXPECT_EQ(s.sample_name, QString());
    // Not part of the stored configuration.
    basics::byte_writer stored;
    s.store_config(stored);
    // The chemist name must not appear in store_config's bytes.
    EXPECT_FALSE(stored.data().contains("Admin"));
}

TEST_F(BinaryImports, OpusDamagedFiles)
{
    const QByteArray ab = spectrum_parameters(3, 4000, 400);
    const QByteArray good = opus_file({{ab_data, floats({1, 2, 3})}, {ab_parameters, ab}});
    QByteArray far_entry = good;  // the last entry's block lies beyond the end
    // The second directory entry's offset field is bytes 44 to 47. Setting byte 45 to 0x7F makes
    // the offset at least 0x7F00, far past the end of this file.
    far_entry[24 + 12 + 9] = char(0x7F);
    QByteArray far_directory = good;
    // Bytes 12 to 15 hold the directory offset; 0x70 in byte 13 makes it at least 0x7000, beyond
    // the file.
    far_directory[13] = char(0x70);
    QByteArray nan_value = good;
    const float nan = std::nanf("");
    // With two directory entries the first block starts at 24 + 24, so this replaces its first
    // float with NaN.
    std::memcpy(nan_value.data() + 24 + 24, &nan, 4);
    opus_parameters without_npt;
    without_npt.real("FXV", 1).real("LXV", 2);
    // 60 entries declared; the data block is the 51st.
    std::vector<opus_block> many(50, opus_block{0x20, QByteArray(4, '\0')});
    many.push_back({ab_data, floats({1, 2, 3})});
    many.push_back({ab_parameters, ab});
    struct case_t {
        const char* name;
        QByteArray bytes;
        QString message;
        bool texts_set;  // the comment and sample texts were set before the failure
    } const cases[] = {
        {"no parameter block", opus_file({{ab_data, floats({1, 2, 3})}}), no_valid_data, false},
        {"no data block", opus_file({{ab_parameters, ab}}), no_valid_data, false},
        {"no entries", opus_file({{ab_data, floats({1})}, {ab_parameters, ab}}, 0), no_valid_data, false},
        {"negative count", opus_file({{ab_data, floats({1})}, {ab_parameters, ab}}, 0x0001FFFFu), no_valid_data, false},
        {"entries beyond 50 are not read", opus_file(many, 60), no_valid_data, false},
        {"header cut", good.first(20), old_structure, false},
        {"directory beyond the end", far_directory, old_structure, false},
        {"file shorter than the last block offset", far_entry, old_structure, false},
        {"no point count", opus_file({{ab_data, floats({1, 2, 3})}, {ab_parameters, without_npt.end()}}), no_valid_data,
         true},
        {"point count beyond the file", opus_file({{ab_parameters, ab}, {ab_data, floats({1, 2})}}), opus_truncated,
         true},
        {"value not a number", nan_value, opus_not_a_number, true},
    };
    // Every failure must leave the grid exactly as set. The comment shows how far the read got:
    // "kept" when it failed before the text search, four blanks when it failed after. In "point
    // count beyond the file", NPT asks for 3 values but the data block, last in the file, holds 2.
    for (const case_t& c : cases) {
        s.set_grid(5, 1, 1, 2);
        s.comment = QStringLiteral("kept");
        EXPECT_EQ(read("opus", c.bytes), import_result::problem) << c.name;
        EXPECT_EQ(services.messages, QStringList{c.message}) << c.name;
        EXPECT_EQ(s.number_of_points, 5) << c.name;
        EXPECT_EQ(s.x_min, 1.0f) << c.name;
        EXPECT_EQ(s.spectral_unit, 1) << c.name;
        EXPECT_EQ(s.comment, c.texts_set ? QStringLiteral("    ") : QStringLiteral("kept")) << c.name;
    }
    // The low 16 bits of the count: 0x00010002 is two entries.
    EXPECT_EQ(read("opus", opus_file({{ab_data, floats({1, 2, 3})}, {ab_parameters, ab}}, 0x00010002u)),
              import_result::ok);
}

TEST_F(BinaryImports, OpusFileThatCannotBeReadIsReportedByTheImport)
{
    s.set_grid(5, 1, 1, 2);
    // A path that cannot be opened gives the general unknown-error text and leaves the grid.
    EXPECT_EQ(s.import_opus(QStringLiteral("/nonexistent/file.0")), import_result::problem);
    EXPECT_EQ(services.messages, QStringList{unknown_error});
    EXPECT_EQ(s.number_of_points, 5);
}

// ---- Perkin-Elmer: the three forms ---------------------------------------------------

TEST_F(BinaryImports, PerkinElmerOldGenerationRoundTrip)
{
    nv_generic_y_field out(QStringLiteral("out"));
    // 400.25 and 800.5 are exact in float, so the range is compared with EXPECT_EQ after the round
    // trip.
    out.set_grid(6, 1, 400.25f, 800.5f);
    out.values = {0.5f, -1.25f, 100.0f, 3.1415926f, 0.0f, -511.0f};
    out.comment = QStringLiteral("round trip");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.sp"));
    // The export writes the older generation with its 512-byte header; reading it back goes
    // through import_perkin_elmer by path.
    ASSERT_TRUE(out.export_perkin_elmer(file));
    s.set_grid(3, 1, 1, 2);
    ASSERT_EQ(s.import_perkin_elmer(file), import_result::ok);
    EXPECT_TRUE(services.messages.isEmpty());
    EXPECT_EQ(s.number_of_points, 6);
    EXPECT_EQ(s.x_min, 400.25f);
    EXPECT_EQ(s.x_max, 800.5f);
    // Stored as integers of 2^-22.
    expect_values(out.values, 1.0f / (1 << 22));
    // The export keeps its layout: 512 header bytes, four per value.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), 512 + 4 * 6);
}

TEST_F(BinaryImports, PerkinElmerOldGenerationEdges)
{
    // Two values over 10 to 20 in the older layout; the damaged copies below change single bytes
    // of it or cut it short.
    const QByteArray two = spectra::perkin_elmer_bytes({1, 2}, 10, 20, {});
    QByteArray one = two;
    one[10] = 1;  // n = 1
    QByteArray no_divisor = two;
    // Bytes 28 to 31 are zeroed, which the case calls the divisor.
    std::memset(no_divisor.data() + 28, 0, 4);
    struct case_t {
        const char* name;
        QByteArray bytes;
        import_result result;
        QStringList messages;
    } const cases[] = {
        // Nothing to read is said: a reading that reads nothing is no success.
        {"n = 1 changes nothing", one, import_result::problem,
         {QStringLiteral("This Perkin-Elmer file holds fewer than two points - no data imported!")}},
        {"values cut", two.first(two.size() - 1), import_result::problem, {pe_truncated}},
        {"header cut", two.first(300), import_result::problem, {pe_truncated}},
        {"no point count", two.first(12), import_result::problem, {pe_truncated}},
        {"divisor 0", no_divisor, import_result::problem, {pe_damaged}},
    };
    for (const case_t& c : cases) {
        // The grid (3 points, x_max 2) is set before each read, and every case must leave it as it
        // was.
        s.set_grid(3, 1, 1, 2);
        EXPECT_EQ(read("pe", c.bytes), c.result) << c.name;
        EXPECT_EQ(services.messages, c.messages) << c.name;
        EXPECT_EQ(s.number_of_points, 3) << c.name;
        EXPECT_EQ(s.x_max, 2.0f) << c.name;
    }
}

TEST_F(BinaryImports, PerkinElmerNewGeneration)
{
    struct case_t {
        const char* name;
        QByteArray bytes;
        import_result result;
        QStringList messages;
        int points;
        float x_min, x_max;
        std::vector<float> values;  // empty: not read
    } const cases[] = {
        // The first integer belongs to the last point; y = value * A + B.
        {"negative step", pe_new_file(gr_lines("0.5", "1", "1000", "-10", "3"), {10, 20, 30}), import_result::ok, {},
         3, 980, 1000, {16, 11, 6}},
        {"positive step, same range", pe_new_file(gr_lines("0.5", "1", "1000", "10", "3"), {10, 20, 30}),
         import_result::ok, {}, 3, 980, 1000, {16, 11, 6}},
        {"no #DATA line: range only", pe_new_file(gr_lines("1", "0", "1000", "-10", "3", "#END"), {1, 2, 3}),
         import_result::ok, {}, 3, 980, 1000, {}},
        {"factor does not convert",
         pe_new_file(gr_lines("x1", "1", "1000", "-10", "2"), {10, 20}), import_result::ok,
         {"Error converting string G4 to floating point number! Error code:1"}, 2, 990, 1000, {1, 1}},
        {"offset, first x and step do not convert",
         pe_new_file(gr_lines("2", "b", "f", "s", "2"), {10, 20}), import_result::ok,
         {"Error converting string G5 to floating point number!",
          "Error converting string G6 to floating point number!",
          "Error converting string G7 to floating point number!"},
         2, 0, 0, {40, 20}},
        {"count does not convert", pe_new_file(gr_lines("1", "0", "1000", "-10", "n"), {1, 2}),
         import_result::problem, {"Error converting string G8 to integer!"}, 5, 1, 2, {}},
        {"values cut", pe_new_file(gr_lines("1", "0", "1000", "-10", "4"), {1, 2, 3}), import_result::problem,
         {pe_truncated}, 5, 1, 2, {}},
        {"block cut", pe_new_file(gr_lines("1", "0", "1000", "-10", "4"), {}).first(80), import_result::problem,
         {pe_truncated}, 5, 1, 2, {}},
        {"count 0", pe_new_file(gr_lines("1", "0", "1000", "-10", "0"), {}), import_result::problem, {pe_damaged}, 5,
         1, 2, {}},
    };
    for (const case_t& c : cases) {
        s.set_grid(5, 1, 1, 2);
        // The -1 fill shows which values a read left alone.
        std::fill(s.values.begin(), s.values.end(), -1.0f);
        // Negative step: x 1000, 990, 980 gives 980 to 1000. y = v * 0.5 + 1 maps 10, 20, 30 to 6,
        // 11, 16, and since the first integer belongs to the last point the ascending list is 16,
        // 11, 6. A positive step gives the same range.
        EXPECT_EQ(read("pe", c.bytes), c.result) << c.name;
        EXPECT_EQ(services.messages, c.messages) << c.name;
        // An unconvertible factor still yields ok, with each value equal to the offset 1, as with
        // a factor of 0. Unconvertible offset, first x and step give range 0 to 0 and values 40,
        // 20 from factor 2 on 10, 20, reversed.
        EXPECT_EQ(s.number_of_points, c.points) << c.name;
        EXPECT_FLOAT_EQ(s.x_min, c.x_min) << c.name;
        EXPECT_FLOAT_EQ(s.x_max, c.x_max) << c.name;
        EXPECT_EQ(s.spectral_unit, 1) << c.name;  // unchanged
        SCOPED_TRACE(c.name);
        // An empty expected list means the reader read no values, so the -1 fill over the expected
        // count must remain.
        if (!c.values.empty())
            expect_values(c.values);
        else
            expect_values(std::vector<float>(std::size_t(c.points), -1.0f));
    }
}

TEST_F(BinaryImports, PerkinElmerBlockForm)
{
    pepe_members descending;
    // The range runs 900 down to 800, so the stored 41.5, 45.25, 50.75 come out ascending as
    // 50.75, 45.25, 41.5.
    descending.range(900, 800).count(3).label(-29833, "nm").label(-29832, "%T").values({41.5, 45.25, 50.75});
    pepe_members ascending;
    ascending.range(700, 4000).values({1, 2, 3, 4});
    pepe_members unknown_member_first;
    // The unknown 30-byte member first must be skipped by its size; count 2 then takes the first
    // two of the three stored values.
    unknown_member_first.member(-29825, QByteArray(30, 'h')).range(1, 2).count(2).values({5, 6, 7});
    struct case_t {
        const char* name;
        QByteArray bytes;
        int points;
        float x_min, x_max;
        std::vector<float> values;
        QString x_text, y_text;
    } const cases[] = {
        // The labels name the unit and the quantity; without them the x text stays and the
        // y text is the default, not an earlier file's.
        {"descending", descending.file(), 3, 800, 900, {50.75f, 45.25f, 41.5f}, "Wavelength", "Transmittance"},
        {"no count, no labels", ascending.file(), 4, 700, 4000, {1, 2, 3, 4}, "x", "y-axis"},
        {"count below the stored values", unknown_member_first.file(), 2, 1, 2, {5, 6}, "x", "y-axis"},
    };
    for (const case_t& c : cases) {
        s.set_grid(5, 1, 1, 2);
        // Both axis texts are set before each read, so the checks show which text the import wrote
        // and which it left.
        s.plot_parameters.x_axis.axis_text = QStringLiteral("x");
        s.plot_parameters.y_axis.axis_text = QStringLiteral("y");
        EXPECT_EQ(read("pe", c.bytes), import_result::ok) << c.name;
        EXPECT_TRUE(services.messages.isEmpty()) << c.name;
        EXPECT_EQ(s.number_of_points, c.points) << c.name;
        EXPECT_EQ(s.x_min, c.x_min) << c.name;
        EXPECT_EQ(s.x_max, c.x_max) << c.name;
        EXPECT_EQ(s.spectral_unit, 1) << c.name;
        EXPECT_EQ(s.plot_parameters.x_axis.axis_text, c.x_text) << c.name;
        EXPECT_EQ(s.plot_parameters.y_axis.axis_text, c.y_text) << c.name;
        SCOPED_TRACE(c.name);
        expect_values(c.values);
    }

    pepe_members too_many;
    // Count 4 with only 3 values stored is reported as a cut file.
    too_many.range(1, 2).count(4).values({1, 2, 3});
    pepe_members no_range;
    no_range.count(2).values({1, 2});
    pepe_members infinite;
    // 1e300 does not fit a float, so the file is reported as damaged.
    infinite.range(1, 2).values({1, 1e300});
    pepe_members empty_values;
    empty_values.range(1, 2).values({});
    QByteArray oversized_member = descending.file();
    // Members start at byte 50, and the range member's id takes bytes 50 and 51, so byte 52 opens
    // its 4-byte size field.
    oversized_member[44 + 6 + 2] = char(0x7F);  // the range member's size
    struct bad_t {
        const char* name;
        QByteArray bytes;
        QString message;
    } const bad[] = {
        {"count above the stored values", too_many.file(), pe_truncated},
        {"no range", no_range.file(), pe_damaged},
        {"value beyond a float", infinite.file(), pe_damaged},
        {"no values", empty_values.file(), pe_damaged},
        {"member beyond its block", oversized_member, pe_truncated},
        {"data set cut", descending.file().first(100), pe_truncated},
        {"description cut", QByteArray("PEPE2D"), pe_truncated},
    };
    // Each bad file must produce exactly its one message and leave the grid set just before.
    for (const bad_t& c : bad) {
        s.set_grid(5, 1, 1, 2);
        EXPECT_EQ(read("pe", c.bytes), import_result::problem) << c.name;
        EXPECT_EQ(services.messages, QStringList{c.message}) << c.name;
        EXPECT_EQ(s.number_of_points, 5) << c.name;
        EXPECT_EQ(s.x_min, 1.0f) << c.name;
    }
}

TEST_F(BinaryImports, ContentChecks)
{
    // Returns the claiming format's cli name, or an empty string when no format claims the bytes.
    const auto claimed = [](const QByteArray& head) {
        const spectra::spectrum_format* f = spectra::format_by_content(head);
        return f ? QString::fromLatin1(f->cli_name) : QString();
    };
    EXPECT_EQ(claimed(opus_file({{ab_data, floats({1})}})), QStringLiteral("opus"));
    EXPECT_EQ(claimed(pepe_members().range(1, 2).file()), QStringLiteral("pe"));
    // The binary newer generation is claimed as "pe", while the ASCII header below goes to
    // "pe-ascii".
    EXPECT_EQ(claimed(pe_new_file(gr_lines("1", "0", "1", "1", "1"), {0})), QStringLiteral("pe"));
    // The ASCII form shares "PE " and "#GR" but names itself on its first line.
    EXPECT_EQ(claimed("PE UV       SUBTECH     SPECTRUM    ASCII       PEDS        4.00\n#GR\nnm\n"),
              QStringLiteral("pe-ascii"));
    // The older generation has no signature; its extension names it.
    EXPECT_EQ(claimed(spectra::perkin_elmer_bytes({1, 2}, 1, 2, {})), QString());
    // Extension matching ignores case: "a.SP" maps to pe.
    EXPECT_EQ(QString::fromLatin1(spectra::format_by_extension(QStringLiteral("a.SP"))->cli_name), QStringLiteral("pe"));
    EXPECT_EQ(QString::fromLatin1(spectra::format_by_extension(QStringLiteral("a.0"))->cli_name),
              QStringLiteral("opus"));
}

// ---- Real files ----------------------------------------------------------------------

TEST_F(BinaryImports, OpusFixtures)
{
    // The whole test is skipped without the main fixture; the other files are checked one by one
    // in the loop.
    SKIP_WITHOUT_FIXTURE("opus/test.0000");
    struct case_t {
        const char* file;
        int points;
        float x_min, x_max;
        std::vector<std::pair<int, float>> values;  // index, value
        const char* sample_name;
        const char* chemist_name;
        const char* sample_form;
    } const cases[] = {
        // The absorbance block; 2.72740 at 2303.8694 1/cm (index 1318 from FXV on; 2.727407).
        {"opus/test.0000", 2567, 699.38895f, 3998.34494f, {{2566 - 1318, 2.727407f}},
         "MCT D317 1mm\u00B2 [8500 - 700 Cm-1]", "Administrator", "Energie=9700"},
        // The reflectance block, not the report block of the same kind; the first values
        // belong to the upper end.
        {"opus/test_spectra.0", 4819, 599.9206f, 7498.2917f,
         {{4818, 0.524343f}, {4817, 0.52738f}, {4816, 0.53204f}, {0, 0.0338489f}}, "SB9742A;Marmar;;SMAP QUICK;Soil",
         "Default", ""},
        // Single channel reference only: 4096 points.
        {"opus/background.0", 4096, 0.0f, 5264.7018f, {{4095, 0.0124167f}, {0, 0.0126084f}},
         "MCT D317 1mm\u00B2 [8500 - 700 Cm-1]", "Administrator", "Energie=9700"},
        // Two absorbance blocks: the atmosphere-compensated (last) one.
        {"opus/BF_lo_01_soil_cal.1", 1716, 499.67460f, 3997.39681f, {{1715, 0.1239785f}, {0, 0.5517660f}},
         "BF_lo_01_soil_cal", "Default", "Instrument type and / or accessory"},
    };
    for (const case_t& c : cases) {
        if (test_support::fixture(QLatin1String(c.file)).isEmpty())
            continue;
        s.set_grid(5, 1, 1, 2);
        ASSERT_EQ(s.import_opus(test_support::fixture(QLatin1String(c.file))), import_result::ok) << c.file;
        EXPECT_TRUE(services.messages.isEmpty()) << c.file;
        EXPECT_EQ(s.number_of_points, c.points) << c.file;
        // The range is compared within 1e-3 and the values within 5e-6, enough for float rounding
        // of the stored doubles.
        EXPECT_NEAR(s.x_min, c.x_min, 1e-3) << c.file;
        EXPECT_NEAR(s.x_max, c.x_max, 1e-3) << c.file;
        EXPECT_EQ(s.spectral_unit, 0) << c.file;
        for (auto [i, v] : c.values)
            EXPECT_NEAR(s.values[std::size_t(i)], v, 5e-6) << c.file << " at " << i;
        EXPECT_EQ(s.sample_name, QString::fromUtf8(c.sample_name)) << c.file;
        EXPECT_EQ(s.chemist_name, QString::fromUtf8(c.chemist_name)) << c.file;
        EXPECT_EQ(s.sample_form, QString::fromUtf8(c.sample_form)) << c.file;
    }
    // The spectrum point of test.0000's known value.
    s.import_opus(test_support::fixture(QStringLiteral("opus/test.0000")));
    EXPECT_NEAR(s.x_at_index(1248), 2303.8694f, 1e-3);
}

TEST_F(BinaryImports, OpusFixtureWithoutProcessedBlocksPairsDataAndParameters)
{
    SKIP_WITHOUT_FIXTURE("opus/test.0000");
    // The file with its absorbance blocks made plain blocks: the single channel blocks
    // remain, and the last parameter block belongs to the phase, not to the last data
    // block (the reference channel, 2573 points).
    QByteArray bytes = fixture_bytes(QStringLiteral("opus/test.0000"));
    // 24 + 12 * (entry - 1) is the first byte of the type field of directory entry number entry;
    // zeroing it changes the type of entries 10 and 20.
    for (int entry : {10, 20})
        bytes[24 + 12 * (entry - 1)] = char(0);
    ASSERT_EQ(read("opus", bytes), import_result::ok);
    // 2573 is the reference channel's count, not the 2567 of the absorbance block.
    EXPECT_EQ(s.number_of_points, 2573);
    EXPECT_NEAR(s.x_max, 4003.4875f, 1e-3);
    EXPECT_NEAR(s.x_min, 696.81767f, 1e-3);
}

TEST_F(BinaryImports, PerkinElmerFixtures)
{
    SKIP_WITHOUT_FIXTURE("pe_sp/spectra.sp");
    struct case_t {
        const char* file;
        int points;
        float x_min, x_max;
        std::vector<std::pair<int, float>> values;
        const char* x_text;
        const char* y_text;
    } const cases[] = {
        {"pe_sp/spectra.sp", 3301, 700, 4000,
         {{3300, 0.03723936f}, {3299, 0.03718614f}, {3298, 0.03713289f}, {3297, 0.037079f}, {3296, 0.037026f},
          {2, 0.00313506f}, {1, 0.00368404f}, {0, 0.00417556f}},
         "Wavenumber", "Absorbance"},  // labels "cm-1", "A"
        // Stored descending (900 to 800); the ascending table of the same measurement.
        {"pe_sp/Transmission1.sp", 101, 800, 900,
         {{0, 50.6035959692721f}, {1, 50.5139454745256f}, {2, 50.4047943419985f}, {100, 41.8874230776793f}},
         "Wavelength", "Transmittance"},  // labels "nm", "%T"
        {"pe_sp/BG20.mod0.sp", 1581, 220, 1800, {{1580, 54.841637f}}, "Wavelength", "Transmittance"},
        {"pe_sp/BG20.mod1.sp", 1581, 220, 1800, {{1580, 0.2608896f}}, "Wavelength", "Absorbance"},
    };
    for (const case_t& c : cases) {
        if (test_support::fixture(QLatin1String(c.file)).isEmpty())
            continue;
        s.set_grid(5, 1, 1, 2);
        ASSERT_EQ(s.import_perkin_elmer(test_support::fixture(QLatin1String(c.file))), import_result::ok) << c.file;
        EXPECT_TRUE(services.messages.isEmpty()) << c.file;
        EXPECT_EQ(s.number_of_points, c.points) << c.file;
        EXPECT_EQ(s.x_min, c.x_min) << c.file;
        EXPECT_EQ(s.x_max, c.x_max) << c.file;
        // The x label states the unit.
        EXPECT_EQ(s.spectral_unit, QLatin1String(c.x_text) == QLatin1String("Wavenumber") ? 0 : 1) << c.file;
        for (auto [i, v] : c.values)
            EXPECT_NEAR(s.values[std::size_t(i)], v, 1e-6 * std::max(1.0f, std::fabs(v))) << c.file << " at " << i;
        EXPECT_EQ(s.plot_parameters.x_axis.axis_text, QLatin1String(c.x_text)) << c.file;
        EXPECT_EQ(s.plot_parameters.y_axis.axis_text, QLatin1String(c.y_text)) << c.file;
    }
    // The same sample as %T and as A: A = -log10(T / 100) at every point.
    if (test_support::fixture(QStringLiteral("pe_sp/BG20.mod1.sp")).isEmpty())
        return;
    nv_generic_y_field t(QStringLiteral("t"));
    ASSERT_EQ(t.import_perkin_elmer(test_support::fixture(QStringLiteral("pe_sp/BG20.mod0.sp"))), import_result::ok);
    // Every 97th point is checked with A = -log10(T / 100). At the last point, T 54.841637 % gives
    // 0.2609, matching the absorbance 0.2608896.
    for (std::size_t i = 0; i < s.values.size(); i += 97)
        EXPECT_NEAR(s.values[i], -std::log10(t.values[i] / 100.0), 2e-3) << i;
}

TEST_F(BinaryImports, TruncatedFixturesFailCleanly)
{
    SKIP_WITHOUT_FIXTURE("opus/test.0000");
    struct case_t {
        const char* format;
        const char* file;
    } const cases[] = {
        {"opus", "opus/test.0000"},       {"opus", "opus/test_spectra.0"},  {"opus", "opus/background.0"},
        {"opus", "opus/BF_lo_01_soil_cal.1"}, {"pe", "pe_sp/spectra.sp"},   {"pe", "pe_sp/Transmission1.sp"},
        {"pe", "pe_sp/BG20.mod0.sp"},     {"pe", "pe_sp/BG20.mod1.sp"},
    };
    for (const case_t& c : cases) {
        const QByteArray whole = fixture_bytes(QLatin1String(c.file));
        if (whole.isEmpty())
            continue;
        // The whole file must read; its values and range are the reference for every cut.
        ASSERT_EQ(read(c.format, whole), import_result::ok) << c.file;
        const std::vector<float> full = s.values;
        const float full_min = s.x_min, full_max = s.x_max;
        // Cuts run from nothing through small sizes inside the headers and fractions of the file
        // to one byte short.
        for (qsizetype length : {qsizetype(0), qsizetype(3), qsizetype(23), qsizetype(50), qsizetype(200),
                                 whole.size() / 4, whole.size() / 2, whole.size() * 3 / 4, whole.size() - 9,
                                 whole.size() - 1}) {
            s.set_grid(5, 1, 1, 2);
            const import_result r = read(c.format, whole.first(length));
            const std::string where = std::string(c.file) + " cut to " + std::to_string(length);
            // A cut may read or fail, but never partly: ok must give the whole spectrum with no
            // message, and problem must give exactly one message and leave the grid set just
            // before.
            if (r == import_result::ok) {
                // Only a cut behind the spectrum's data leaves it readable, and then whole.
                EXPECT_TRUE(services.messages.isEmpty()) << where;
                EXPECT_EQ(s.values, full) << where;
                EXPECT_EQ(s.x_min, full_min) << where;
                EXPECT_EQ(s.x_max, full_max) << where;
            } else {
                EXPECT_EQ(r, import_result::problem) << where;
                EXPECT_EQ(services.messages.size(), 1) << where;
                EXPECT_EQ(s.number_of_points, 5) << where;
                EXPECT_EQ(s.x_min, 1.0f) << where;
                EXPECT_EQ(s.x_max, 2.0f) << where;
            }
        }
    }
}

// ---- tracto-cli ----------------------------------------------------------------------

TEST_F(BinaryImports, CliConvertsOpusAndPerkinElmer)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The ASSERT inside the lambda returns only from the lambda, so the caller goes on after a
    // failed open.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // Returns -1 on timeout. It reads out.xy and deletes it so the next run starts without it; the
    // working directory is the temporary folder, so the bare file names resolve there.
    const auto run = [&](const QStringList& arguments, QByteArray& output) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(TRACTO_CLI), QStringList{QStringLiteral("convert")} + arguments);
        if (!p.waitForFinished(60000))
            return -1;
        QFile f(dir.filePath(QStringLiteral("out.xy")));
        output = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        f.close();
        f.remove();
        return p.exitCode();
    };
    // a.bin has no extension that names a format, so without --from only content detection can
    // pick opus.
    write(QStringLiteral("a.bin"),
          opus_file({{ab_data, floats({1, 2, 3})}, {ab_parameters, spectrum_parameters(3, 3000, 1000)}}));
    write(QStringLiteral("b.sp"), pepe_members().range(20, 10).values({5, 6}).file());
    write(QStringLiteral("c.0"), opus_file({{ab_data, floats({1})}}));
    // "--y-format 4,1" gives a value four characters wide with one decimal, e.g. " 3.0".
    const QStringList format{QStringLiteral("--x-format"), QStringLiteral("6,0"), QStringLiteral("--y-format"),
                             QStringLiteral("4,1")};
    QByteArray out;
    // By name, and by content (the OPUS file has no telling extension).
    for (const QStringList& from : {QStringList{QStringLiteral("--from"), QStringLiteral("opus")}, QStringList{}}) {
        EXPECT_EQ(run(QStringList{QStringLiteral("a.bin"), QStringLiteral("out.xy")} + from + format, out), 0);
        // FXV 3000 holds the first value 1, so the ascending output starts with "1000 3.0".
        EXPECT_EQ(out, "  1000 3.0\r\n  2000 2.0\r\n  3000 1.0\r\n");
    }
    EXPECT_EQ(run(QStringList{QStringLiteral("b.sp"), QStringLiteral("out.xy"), QStringLiteral("--from"),
                              QStringLiteral("pe")} + format,
                  out),
              0);
    // The range 20 to 10 is stored from 20, so x 10 gets 6 and x 20 gets 5.
    EXPECT_EQ(out, "    10 6.0\r\n    20 5.0\r\n");
    // A file without data fails.
    EXPECT_EQ(run(QStringList{QStringLiteral("c.0"), QStringLiteral("out.xy")} + format, out), 1);
    EXPECT_TRUE(out.isEmpty());
}
