/*
 * Tests the xy_plotparameter_object record and its axis_object parts. The stream form written by
 * store and read by load depends on the file generation. Generations below 3.2 use the fixed
 * 2380-byte block that to_old_form and from_old_form handle; later ones use a variable form with
 * length-prefixed UTF-16LE texts. Reading is steered by the global basics::file_generation, so
 * tests that load save and restore it. Further tests cover copying, the logarithmic flag kept in
 * the sign of decimals, and translation of the display texts through the language table.
 */
#include "basics/generation.h"
#include "basics/language.h"
#include "basics/settings.h"
#include "graphics/plot_parameters.h"

#include <gtest/gtest.h>

#include <cstring>

using basics::byte_reader;
using basics::byte_writer;
using graphics::axis_object;
using graphics::plot_record_2d_size;
using graphics::xy_plotparameter_object;

namespace {

// Each field gets a distinct value, including a negative pen, non-ASCII characters, an empty unit
// text and a 0 tick spacing, so a swapped or dropped field shows in the comparisons.
xy_plotparameter_object sample_record()
{
    xy_plotparameter_object p;
    p.plot_name = QStringLiteral("plot");
    p.title = QStringLiteral("Transmission of glass \u00e4");
    p.title_height = 7.5f;
    p.frame_mode = 1;
    p.line_mode = 2;
    p.grid_line_mode = 3;
    p.pen_data = 4;
    p.pen_frame = 5;
    p.pen_grid = -6;
    p.x_axis.axis_name = QStringLiteral("x-axis");
    p.x_axis.decimals = 1;
    p.x_axis.minimum = 400.25f;
    p.x_axis.maximum = 800.5f;
    p.x_axis.tick_spacing = 0.1f;
    p.x_axis.offset = 50;
    p.x_axis.length = 200;
    p.x_axis.axis_text = QStringLiteral("Wavelength");
    p.x_axis.unit_text = QStringLiteral("\u00b5m");
    p.x_axis.unit_factor = 1000;
    p.x_axis.text_height = 7;
    p.y_axis.axis_name = QStringLiteral("y-axis");
    p.y_axis.decimals = -3;
    p.y_axis.minimum = 1e-3f;
    p.y_axis.maximum = 2;
    p.y_axis.tick_spacing = 0;
    p.y_axis.offset = 35;
    p.y_axis.length = 150;
    p.y_axis.axis_text = QStringLiteral("Transmittance");
    p.y_axis.unit_text = QString();
    p.y_axis.unit_factor = 1;
    p.y_axis.text_height = 6.5f;
    p.extra_text = QStringLiteral("extra");
    return p;
}

// Compares every stored axis field exactly, floats included, since the round trips must reproduce
// the same values.
void expect_axis_equal(const axis_object& a, const axis_object& b)
{
    EXPECT_EQ(a.axis_name, b.axis_name);
    EXPECT_EQ(a.decimals, b.decimals);
    EXPECT_EQ(a.minimum, b.minimum);
    EXPECT_EQ(a.maximum, b.maximum);
    EXPECT_EQ(a.tick_spacing, b.tick_spacing);
    EXPECT_EQ(a.offset, b.offset);
    EXPECT_EQ(a.length, b.length);
    EXPECT_EQ(a.axis_text, b.axis_text);
    EXPECT_EQ(a.unit_text, b.unit_text);
    EXPECT_EQ(a.unit_factor, b.unit_factor);
    EXPECT_EQ(a.text_height, b.text_height);
}

// Covers the stored fields only; display texts such as display_title are left out.
void expect_record_equal(const xy_plotparameter_object& a, const xy_plotparameter_object& b)
{
    EXPECT_EQ(a.plot_name, b.plot_name);
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.title_height, b.title_height);
    EXPECT_EQ(a.frame_mode, b.frame_mode);
    EXPECT_EQ(a.line_mode, b.line_mode);
    EXPECT_EQ(a.grid_line_mode, b.grid_line_mode);
    EXPECT_EQ(a.pen_data, b.pen_data);
    EXPECT_EQ(a.pen_frame, b.pen_frame);
    EXPECT_EQ(a.pen_grid, b.pen_grid);
    expect_axis_equal(a.x_axis, b.x_axis);
    expect_axis_equal(a.y_axis, b.y_axis);
    EXPECT_EQ(a.extra_text, b.extra_text);
}

// The override sets the generation only for the lifetime of g, so each call writes the form of the
// generation it is given.
QByteArray store_at(const xy_plotparameter_object& p, float generation)
{
    basics::generation_override g(generation);
    byte_writer w;
    p.store(w);
    return w.data();
}

// Restores file_generation after a test that loads.
struct file_generation_guard {
    // Captured at construction, so declaring the guard first in a test undoes any later change to
    // file_generation.
    float saved = basics::file_generation;
    ~file_generation_guard() { basics::file_generation = saved; }
};

float f32_at(const QByteArray& b, int offset)
{
    float v;
    // Reads the 4 bytes as a float in the host's byte order; memcpy avoids an unaligned read.
    std::memcpy(&v, b.constData() + offset, 4);
    return v;
}

std::int16_t i16_at(const QByteArray& b, int offset)
{
    // Assembles a little-endian 16-bit value; the casts to uint8_t stop a negative char from
    // spreading into the other byte, and the final int16_t cast turns 0xFFFA into -6.
    return std::int16_t(std::uint8_t(b[offset]) | (std::uint8_t(b[offset + 1]) << 8));
}

}  // namespace

// A generation to write and read at, and whether that generation uses the fixed old block.
struct generation_case {
    float generation;
    bool old_block;
};

class PlotRecordStreams : public testing::TestWithParam<generation_case> {};

TEST_P(PlotRecordStreams, RoundTripInTheFormOfTheGeneration)
{
    file_generation_guard guard;
    const auto [generation, old_block] = GetParam();
    const xy_plotparameter_object p = sample_record();
    // The record is written at the generation under test and read back below with file_generation
    // set to the same value.
    const QByteArray bytes = store_at(p, generation);
    if (old_block) {
        // Old generations write exactly the to_old_form block and nothing more.
        EXPECT_EQ(bytes.size(), plot_record_2d_size);
        EXPECT_EQ(bytes, p.to_old_form());
    } else {
        EXPECT_NE(bytes.size(), plot_record_2d_size);
        // New-form stream texts: the plot name's byte count, then UTF-16LE.
        byte_reader r(bytes);
        // 8 is the byte count of 'plot' in UTF-16LE: 4 characters of 2 bytes each.
        EXPECT_EQ(r.i32(), 8);
        EXPECT_EQ(r.bytes(8), QByteArray("p\0l\0o\0t\0", 8));
    }
    // The load picks the form by this global, so it must match the generation the bytes were
    // written at.
    basics::file_generation = generation;
    xy_plotparameter_object q;
    byte_reader r(bytes);
    q.load(r);
    // at_end shows that the load consumed every byte.
    EXPECT_TRUE(r.at_end());
    expect_record_equal(q, p);
}

// 3.2 is stored as a float just above 3.2, so it takes the new form; 3.19 is below 3.2.
INSTANTIATE_TEST_SUITE_P(Generations, PlotRecordStreams,
                         testing::Values(generation_case{3.70001f, false}, generation_case{3.55f, false},
                                         generation_case{3.2f, false}, generation_case{3.19f, true},
                                         generation_case{3.18f, true}, generation_case{3.17f, true},
                                         generation_case{2.23f, true}, generation_case{2.2f, true}));

TEST(PlotRecord, OldBlockHasTheFixedLayout)
{
    // The block holds 256-byte text slots, each a length byte followed by up to 255 8-bit
    // characters and zero fill, mixed with numbers. The plot name sits at 0, the title at 256, the
    // title height at 512 and six int16 modes at 516. The x axis starts at 528 and the y axis at
    // 1326, each axis taking 798 bytes, and the extra text sits at 2124, ending at 2380.
    xy_plotparameter_object p = sample_record();
    // A one-character y text makes its slot easy to check at 1604.
    p.y_axis.axis_text = QStringLiteral("T");
    const QByteArray b = p.to_old_form();
    ASSERT_EQ(b.size(), 2380);
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(b.mid(1, 4), QByteArray("plot"));
    EXPECT_EQ(b.mid(5, 251), QByteArray(251, '\0'));  // zeros behind the text
    // 23 is the length of the title, whose last character ä lands at 256 + 23 as the single byte
    // 0xE4.
    EXPECT_EQ(std::uint8_t(b[256]), 23);
    EXPECT_EQ(b[256 + 23], char(0xE4));  // 8-bit characters
    EXPECT_EQ(f32_at(b, 512), 7.5f);
    const std::int16_t modes[] = {1, 2, 3, 4, 5, -6};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(i16_at(b, 516 + 2 * i), modes[i]);
    EXPECT_EQ(b.mid(528, 7), QByteArray("\x06x-axis"));
    // Within an axis come a name slot, int16 decimals at +256, five floats for minimum, maximum,
    // ticks, offset and length, the text and unit slots, then unit factor and text height.
    EXPECT_EQ(i16_at(b, 784), 1);
    EXPECT_EQ(f32_at(b, 786), 400.25f);
    EXPECT_EQ(f32_at(b, 790), 800.5f);
    EXPECT_EQ(f32_at(b, 794), 0.1f);
    EXPECT_EQ(f32_at(b, 798), 50.0f);
    EXPECT_EQ(f32_at(b, 802), 200.0f);
    EXPECT_EQ(b.mid(806, 11), QByteArray("\x0aWavelength"));
    // µ is stored as the single byte 0xB5.
    EXPECT_EQ(b.mid(1062, 3), QByteArray("\x02\xb5m"));
    EXPECT_EQ(f32_at(b, 1318), 1000.0f);
    EXPECT_EQ(f32_at(b, 1322), 7.0f);
    EXPECT_EQ(b.mid(1326, 7), QByteArray("\x06y-axis"));
    EXPECT_EQ(i16_at(b, 1582), -3);
    EXPECT_EQ(f32_at(b, 1584), 1e-3f);
    EXPECT_EQ(f32_at(b, 1600), 150.0f);
    EXPECT_EQ(b.mid(1604, 2), QByteArray("\x01T"));
    // The empty y unit text leaves a zero length byte.
    EXPECT_EQ(b[1860], 0);
    EXPECT_EQ(f32_at(b, 2116), 1.0f);
    EXPECT_EQ(f32_at(b, 2120), 6.5f);
    EXPECT_EQ(b.mid(2124, 6), QByteArray("\x05" "extra"));
}

TEST(PlotRecord, OldBlockCutsTextsTo255Characters)
{
    xy_plotparameter_object p = sample_record();
    p.title = QString(300, QLatin1Char('t'));
    // Index 254 is the last character kept, so an 'e' there shows that the cut falls exactly after
    // 255 characters.
    p.title[254] = QLatin1Char('e');
    xy_plotparameter_object q;
    ASSERT_TRUE(q.from_old_form(p.to_old_form()));
    EXPECT_EQ(q.title.size(), 255);
    EXPECT_EQ(q.title, p.title.left(255));
    // The title's overflow does not spill into the neighbouring slots.
    EXPECT_EQ(q.plot_name, p.plot_name);
}

TEST(PlotRecord, OldBlockEndingEarlyIsRejected)
{
    file_generation_guard guard;
    const QByteArray block = sample_record().to_old_form();
    xy_plotparameter_object q = sample_record();
    q.title = QStringLiteral("unchanged");
    // One byte short is enough to refuse the block, and a refused block leaves the record as it
    // was.
    EXPECT_FALSE(q.from_old_form(block.left(2379)));
    EXPECT_FALSE(q.from_old_form(QByteArray()));
    EXPECT_EQ(q.title, QStringLiteral("unchanged"));
    // Inside a stream of an old generation the load ends with a read error.
    basics::file_generation = 3.19f;
    // 3.19 is below 3.2, so the load expects the fixed block and the 2379 bytes cannot fill it.
    byte_reader r(block.left(2379));
    EXPECT_THROW(q.load(r), basics::read_error);
    EXPECT_EQ(q.title, QStringLiteral("unchanged"));
}

TEST(PlotRecord, TruncatedVariableFormKeepsWhatWasRead)
{
    file_generation_guard guard;
    basics::file_generation = basics::program_generation;
    const QByteArray bytes = store_at(sample_record(), basics::program_generation);
    // plot name (4 + 8) and title (4 + 46) and title height (4): the frame mode is next.
    const int before_frame_mode = 12 + 50 + 4;
    // Every possible cut of the stream is tried, from empty to one byte short.
    for (int cut = 0; cut < bytes.size(); ++cut) {
        xy_plotparameter_object q;
        // Preset values show which fields a broken load left untouched.
        q.frame_mode = 77;
        q.extra_text = QStringLiteral("old");
        byte_reader r(bytes.left(cut));
        bool complete = true;
        try {
            q.load(r);
        } catch (const basics::read_error&) {
            complete = false;
        }
        // At this cut the title and title height were read, and frame mode keeps 77 because
        // reading stopped there.
        if (cut == before_frame_mode) {
            EXPECT_FALSE(complete);
            EXPECT_EQ(q.title, sample_record().title);
            EXPECT_EQ(q.title_height, 7.5f);
            EXPECT_EQ(q.frame_mode, 77);
        }
        // Only a cut inside the last text lets the load run to the end (with that text
        // empty: a stream text that the bytes left cannot back reads as empty).
        if (complete) {
            EXPECT_TRUE(q.extra_text.isEmpty()) << cut;
        }
    }
}

TEST(PlotRecord, CopiesOwnTheirAxes)
{
    const xy_plotparameter_object source = sample_record();
    xy_plotparameter_object copy;
    copy.display_title = QStringLiteral("kept");
    // copy fills the stored fields from source; the later edit of copy.x_axis must not reach
    // source, so the axes are not shared.
    copy.copy(source);
    expect_record_equal(copy, source);
    EXPECT_EQ(copy.display_title, QStringLiteral("kept"));  // display texts are not copied
    copy.x_axis.minimum = -1;
    EXPECT_EQ(source.x_axis.minimum, 400.25f);

    // Copy construction and assignment are checked the same way: editing either result must leave
    // source equal to a fresh sample record.
    xy_plotparameter_object constructed(source);
    xy_plotparameter_object assigned;
    assigned = source;
    constructed.y_axis.axis_text = QStringLiteral("changed");
    assigned.y_axis.maximum = 99;
    expect_record_equal(source, sample_record());
}

TEST(PlotRecord, LogarithmicFlag)
{
    struct step {
        std::int16_t decimals;
        bool on;
        std::int16_t result;
    };
    // set_logarithmic keeps the flag in the sign of decimals. Switching on turns d ≥ 0 into
    // -(d+1), switching off turns d < 0 into -(d+1), and a value already in the wanted form stays.
    // 32767 becomes -32768, so the whole int16 range maps without overflow.
    for (const step s : {step{-3, false, 2}, step{2, true, -3}, step{0, true, -1}, step{-1, false, 0},
                         step{4, false, 4}, step{-2, true, -2}, step{32767, true, -32768}}) {
        axis_object a;
        a.decimals = s.decimals;
        a.set_logarithmic(s.on);
        EXPECT_EQ(a.decimals, s.result) << s.decimals;
        EXPECT_EQ(a.logarithmic(), s.on);
    }
}

TEST(PlotRecord, TranslateFallsBackToTheStoredTexts)
{
    xy_plotparameter_object p = sample_record();
    p.translate();  // no language table yet
    // Without a table the display texts are the stored ones.
    EXPECT_EQ(p.display_title, p.title);
    EXPECT_EQ(p.x_axis.display_text, QStringLiteral("Wavelength"));

    basics::create_language_table();
    // A row whose third column translates 'Wavelength'; setting language_column to 2 selects that
    // column.
    basics::sprachen()->add_row({QStringLiteral("Wavelength"), QStringLiteral("Wavelength"),
                                 QStringLiteral("Wellenl\u00e4nge")});
    const int column = basics::settings().language_column;
    basics::settings().language_column = 2;
    p.translate();
    EXPECT_EQ(p.x_axis.display_text, QStringLiteral("Wellenl\u00e4nge"));
    // Texts without a row keep their stored form, and an empty unit stays empty.
    EXPECT_EQ(p.x_axis.display_name, QStringLiteral("x-axis"));
    EXPECT_EQ(p.y_axis.display_unit, QString());
    EXPECT_EQ(p.display_name, QStringLiteral("plot"));
    // The setting and the table are global, so both are restored for later tests.
    basics::settings().language_column = column;
    basics::free_language_table();
}
