/*
 * Tests the binary stream helpers. Generation floats are compared exactly against decimal values.
 * Text fields change their layout with the file generation, byte_writer and byte_reader are
 * round-tripped in little-endian order, and cp1252 text lines are split and encoded.
 * generation_override sets the generation used for writing, while the global file_generation
 * controls reading and is put back to program_generation at the end of each test that changes it.
 */
#include "basics/byte_stream.h"
#include "basics/generation.h"
#include "basics/stream_text.h"
#include "basics/text_file.h"

#include <gtest/gtest.h>

using namespace basics;

TEST(Generation, ExactDecimalComparison)
{
    // A decimal is given as {digits, places}, so {319, 2} is 3.19. The comparison uses the float's
    // exact binary value, not a rounded one.
    EXPECT_TRUE(generation_above(3.19f, {319, 2}));   // the float of 3.19 lies above 3.19
    EXPECT_TRUE(generation_below(3.55f, {355, 2}));   // the float of 3.55 lies below 3.55
    EXPECT_TRUE(generation_above(3.18f, {318, 2}));
    EXPECT_TRUE(generation_above(2.23f, {223, 2}));
    EXPECT_TRUE(generation_above(1.62f, {162, 2}));
    EXPECT_EQ(compare_generation(3.2f, {32, 1}), 1);  // 3.2f = 3.2000000476...
    EXPECT_EQ(compare_generation(2.0f, {2, 0}), 0);
    // program_generation lies strictly between 3.70000 and 3.70002.
    EXPECT_TRUE(generation_below(program_generation, {370002, 5}));
    EXPECT_TRUE(generation_above(program_generation, {370000, 5}));
}

TEST(StreamText, NewAndOldForms)
{
    const QString long_text(255, QLatin1Char('x'));
    // The new form is a 4-byte count followed by 2 bytes per UTF-16 unit, so "Abc" takes 4 + 6
    // bytes and empty text takes only the count. The 3.18f row uses the new form because that
    // float lies above 3.18. At 3.17f the old form follows the count with whole 256-byte blocks.
    struct row {
        float generation;
        QString text;
        qsizetype size;
    } rows[] = {
        {3.70001f, QStringLiteral("Abc"), 4 + 6},
        {3.19f, QString(), 4},
        {3.18f, QStringLiteral("Abc"), 4 + 6},      // the float 3.18 is above 3.18: new form
        {3.17f, QStringLiteral("Abc"), 4 + 256},
        {3.17f, long_text, 4 + 512},                // 255 characters take two blocks
        {2.2f, QStringLiteral("\u00e4\u00df"), 4 + 256},  // 8-bit characters
    };
    for (const row& r : rows) {
        generation_override g(r.generation);
        byte_writer w;
        write_stream_text(r.text, w);
        EXPECT_EQ(w.size(), r.size) << r.generation;
        // The reader picks its form from file_generation, so it is set to the writer's generation
        // before reading.
        file_generation = r.generation;
        byte_reader rd(w.data());
        EXPECT_EQ(read_stream_text(rd), r.text);
        EXPECT_TRUE(rd.at_end());
    }
    file_generation = program_generation;
}

// When the count claims more bytes than remain, the new form returns empty text and leaves the
// position just after the count. A stream too short to hold the count also returns empty text and
// consumes nothing.
TEST(StreamText, NewFormNeverReadsPastTheEnd)
{
    file_generation = program_generation;
    byte_writer w;
    w.i32(100);  // more bytes announced than follow
    w.u16('A');
    w.i16(7);
    byte_reader r(w.data());
    EXPECT_EQ(read_stream_text(r), QString());
    EXPECT_EQ(r.position(), 4);  // the next field is read right behind the count
    EXPECT_EQ(r.u16(), 'A');
    byte_reader short_stream(QByteArray("\x01\x02", 2));
    EXPECT_EQ(read_stream_text(short_stream), QString());
    EXPECT_EQ(short_stream.position(), 0);
}

// Unlike the new form, the old form throws read_error when its data is cut short.
TEST(StreamText, OldFormTruncatedThrows)
{
    generation_override g(3.0f);
    byte_writer w;
    write_stream_text(QStringLiteral("hello"), w);
    file_generation = 3.0f;
    // The field is 4 + 256 bytes long, so keeping the first 100 bytes cuts it inside its first
    // block.
    byte_reader r(w.data().left(100));
    EXPECT_THROW(read_stream_text(r), read_error);
    byte_writer huge;
    huge.i32(0x7FFFFFFF);  // a count no file can back: refused before anything is read
    byte_reader h(huge.data());
    EXPECT_THROW(read_stream_text(h), read_error);
    file_generation = program_generation;
}

// Every value is written low byte first, so the i16 value -2, stored right after the single u8
// byte, appears as FE FF. Both long doubles round-trip exactly through the 80-bit form.
TEST(ByteStream, LittleEndianRoundTrip)
{
    byte_writer w;
    w.u8(0xAB);
    w.i16(-2);
    w.i32(-123456);
    w.f32(1.5f);
    w.f64(-2.25);
    w.f80(3.0L);
    w.f80(-1e-300L);
    EXPECT_EQ(w.data().mid(1, 2), QByteArray("\xFE\xFF", 2));
    byte_reader r(w.data());
    EXPECT_EQ(r.u8(), 0xAB);
    EXPECT_EQ(r.i16(), -2);
    EXPECT_EQ(r.i32(), -123456);
    EXPECT_EQ(r.f32(), 1.5f);
    EXPECT_EQ(r.f64(), -2.25);
    EXPECT_EQ(r.f80(), 3.0L);
    EXPECT_EQ(r.f80(), -1e-300L);
    // Reading past the last byte throws read_error.
    EXPECT_THROW(r.u8(), read_error);
}

// 0x80 and 0xE4 decode as cp1252, to the euro sign and ä. CRLF and LF both end a line, and a final
// line end adds no empty line.
TEST(TextFile, Cp1252AndLineEnds)
{
    const QByteArray bytes("a\r\nb\n\x80\xe4\r\n", 9);
    const QStringList lines = split_text_lines(bytes);
    EXPECT_EQ(lines, (QStringList{"a", "b", QStringLiteral("\u20ac\u00e4")}));
    // A character that cp1252 cannot hold is written as '?'.
    EXPECT_EQ(text_to_cp1252(QStringLiteral("\u20ac\u00e4\u4e00")), QByteArray("\x80\xe4?"));
    EXPECT_EQ(split_text_lines("x\ny"), (QStringList{"x", "y"}));
}
