/*
 * Tests the workbook grid's storage forms: the binary dump file, the in-memory stream form, the
 * configuration section that embeds an xlsx file behind a 32-bit length, and the real xlsx writer
 * and reader. fill_sample builds a two-sheet book with a number, a formula, literal text, brushes,
 * a far cell, active cell, selection, palette entry and a format, and expect_sample checks all of
 * it. Most tests fill a book, store it, load it into a fresh book and compare, or load damaged
 * input into a filled book and expect it unchanged. stub_excel installs lambdas as the xlsx writer
 * and reader that keep the grid's stream form instead, and uninstalls them when destroyed. Several
 * tests set the global basics::file_generation and put program_generation back afterwards.
 */
#include "basics/byte_stream.h"
#include "basics/generation.h"
#include "platform/ui_services.h"
#include "workbook/sheet_book.h"
#include "workbook/workbook_files_setup.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using workbook::sheet_book;

namespace {

// A stand-in for the xlsx writer and reader: the grid's stream form in a file.
struct stub_excel {
    // When set, the writer lambda still counts the call but returns false without touching the
    // file.
    bool fail_writing = false;
    int writes = 0, reads = 0;

    stub_excel()
    {
        // The writer rebuilds a sheet_book from the book_data because stream_form belongs to
        // sheet_book. It succeeds only if the file opens and more than zero bytes are written.
        workbook::install_excel_format(
            [this](const QString& path, const workbook::book_data& d) {
                ++writes;
                if (fail_writing)
                    return false;
                sheet_book b;
                b.from_book_data(d);
                QFile f(path);
                return f.open(QIODevice::WriteOnly) && f.write(b.stream_form()) > 0;
            },
            [this](const QString& path, workbook::book_data& d, QString& error) {
                ++reads;
                QFile f(path);
                sheet_book b;
                // d is assigned only after the stream form has loaded, so a failed read leaves d
                // as the caller passed it. The error text comes from load_stream_form, and stays
                // empty when the file itself cannot be opened.
                if (!f.open(QIODevice::ReadOnly) || !b.load_stream_form(f.readAll(), error))
                    return false;
                d = b.to_book_data();
                return true;
            });
    }
    // Installing empty functions removes the format, so later tests get no xlsx support unless
    // they install it again.
    ~stub_excel() { workbook::install_excel_format({}, {}); }
};

void fill_sample(sheet_book& b)
{
    // Sheet 0 is the book's default "Sheet1"; the new sheet becomes index 1.
    b.create_sheet("Object info");
    b.set_number(0, 1, 1, 3.25);
    // The leading '=' makes this a formula: 3.25 * 2 = 6.5, which expect_sample checks. The
    // literal text below holds a comma and a tab that every form must carry unchanged.
    b.set_text(0, 1, 2, "=A1*2");
    b.set_literal_text(0, 2, 1, "text, with\ttab");
    b.set_brush(0, 2, 1, 33);
    b.set_brush(0, 7, 7, 12);
    // A far corner of sheet 1 with a value near the smallest normal double; expect_sample compares
    // it exactly, so every form must keep full double precision.
    b.set_number(1, 100000, 300, -1e-300);
    // Lower case still finds "Object info": expect_sample later sees sheet 1 active.
    b.select_sheet("object info");
    b.set_active_cell(5, 6);
    b.set_selection({5, 6, 8, 9});
    b.set_palette_colour(3, 0x123456);
    b.select_sheet("Sheet1");
    // set_format takes no sheet, so Sheet1 is selected to put the format on its A1. The final
    // select leaves "Object info" active, which expect_sample checks.
    b.set_format({1, 1, 1, 1}, {workbook::cell_format::fixed, 3, 5});
    b.select_sheet("object info");
}

// Office files carry no active cell, selection or palette: whole_grid = false leaves them out.
void expect_sample(sheet_book& b, bool whole_grid = true)
{
    // A failed ASSERT here returns from expect_sample only, so callers continue with their own
    // checks.
    ASSERT_EQ(b.sheet_count(), 2);
    EXPECT_EQ(b.sheet_name(1), "Object info");
    EXPECT_EQ(b.active_sheet(), 1);
    if (whole_grid) {
        EXPECT_EQ(b.active_row(), 5);
        EXPECT_EQ(b.active_column(), 6);
        EXPECT_EQ(b.selection(), (workbook::cell_range{5, 6, 8, 9}));
        EXPECT_EQ(b.palette_colour(3), 0x123456u);
        EXPECT_EQ(b.format(0, 1, 1), (workbook::cell_format{workbook::cell_format::fixed, 3, 5}));
    }
    EXPECT_EQ(b.numeric_value(0, 1, 1), 3.25);
    EXPECT_EQ(b.typed_text(0, 1, 2), "=A1*2");
    // A formula cell reads back as its calculated value, 3.25 * 2.
    EXPECT_EQ(b.numeric_value(0, 1, 2), 6.5);
    EXPECT_EQ(b.kind(0, 2, 1), workbook::cell_kind::text);
    EXPECT_EQ(b.display_text(0, 2, 1), "text, with\ttab");
    EXPECT_EQ(b.brush(0, 2, 1), 33);
    // (7, 7) holds nothing but a brush, so a brush alone must be enough to keep a cell in every
    // form.
    EXPECT_EQ(b.brush(0, 7, 7), 12);
    EXPECT_EQ(b.numeric_value(1, 100000, 300), -1e-300);
}

}  // namespace

TEST(workbook_files, binary_dump_round_trips_the_whole_grid)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("book.bin");
    sheet_book a;
    fill_sample(a);
    ASSERT_TRUE(a.save_binary_dump(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    basics::byte_reader head(bytes);
    // The dump file opens with a 32-bit float equal to the current generation, ahead of the grid.
    EXPECT_EQ(head.f32(), basics::current_generation);
    sheet_book b;
    ASSERT_TRUE(b.load_binary_dump(path));
    expect_sample(b);
    // Comparing whole stream forms also catches differences that expect_sample does not look at.
    EXPECT_EQ(b.stream_form(), a.stream_form());
}

TEST(workbook_files, a_damaged_binary_dump_is_refused_and_the_grid_kept)
{
    sheet_book a;
    fill_sample(a);
    const QByteArray good = a.stream_form();
    // Absurd counts: a sheet count of 2^32 - 1 and a cell count far beyond the bytes.
    QByteArray many_sheets = good;
    const qsizetype sheets_at = 4 + 2 + 56 * 4;
    many_sheets[sheets_at] = char(0xFF);
    many_sheets[sheets_at + 1] = char(0xFF);
    many_sheets[sheets_at + 2] = char(0xFF);
    many_sheets[sheets_at + 3] = char(0xFF);
    QByteArray bad_magic = good;
    bad_magic[0] = 'X';
    QByteArray trailing = good + QByteArray("junk");
    // The cases are: empty, half, one byte short, an absurd sheet count, a wrong first byte, and
    // valid bytes followed by junk. Refusing the last means a load must use up the stream exactly.
    const QByteArray cases[] = {QByteArray(), good.left(good.size() / 2), good.left(good.size() - 1), many_sheets,
                                bad_magic, trailing};
    // Each case loads into an already filled book. Every refusal must come with an error text and
    // leave the sample intact.
    for (const QByteArray& bytes : cases) {
        sheet_book b;
        fill_sample(b);
        QString error;
        EXPECT_FALSE(b.load_stream_form(bytes, error)) << bytes.size();
        EXPECT_FALSE(error.isEmpty());
        expect_sample(b);
    }

    QTemporaryDir dir;
    const QString path = dir.filePath("short.bin");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A ten-byte file that load_binary_dump must refuse.
    f.write(QByteArray("\0\0\x80\x40TWBK\1\0", 10));
    f.close();
    ui::scripted_ui_services ui;
    ui::scoped_services use(&ui);
    sheet_book b;
    fill_sample(b);
    // Unlike load_stream_form, load_binary_dump reports through the UI services: exactly one error
    // message, saying the grid is unchanged.
    EXPECT_FALSE(b.load_binary_dump(path));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith("Error: The binary dump")) << ui.messages[0].toStdString();
    EXPECT_TRUE(ui.messages[0].contains("unchanged"));
    expect_sample(b);
}

TEST(workbook_files, configuration_section_is_the_length_then_the_excel_file)
{
    stub_excel excel;
    ui::scripted_ui_services ui;
    ui::scoped_services use(&ui);
    sheet_book a;
    fill_sample(a);
    basics::byte_writer w;
    // Marker bytes on both sides show that store_config and load_config touch only their own
    // bytes.
    w.u8(0xAB);  // something before the section
    a.store_config(w);
    w.u8(0xCD);  // and after it
    EXPECT_TRUE(ui.messages.isEmpty());
    basics::byte_reader r(w.data());
    EXPECT_EQ(r.u8(), 0xAB);
    const std::int32_t length = r.i32();
    // The length covers only the embedded file: the total less the two markers and the 4-byte
    // length itself.
    EXPECT_EQ(length, w.size() - 1 - 4 - 1);
    EXPECT_EQ(r.bytes(4), QByteArray("TWBK"));  // the stub's file follows the length

    // load_config picks its layout from file_generation, and the program generation selects the
    // current one.
    basics::file_generation = basics::program_generation;
    sheet_book b;
    basics::byte_reader back(w.data());
    back.u8();
    b.load_config(back);
    EXPECT_EQ(back.u8(), 0xCD);
    // The section passes through the xlsx writer and reader, so only what an office file holds is
    // compared.
    expect_sample(b, false);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST(workbook_files, configuration_section_failures_keep_the_grid_and_the_stream_in_step)
{
    stub_excel excel;
    ui::scripted_ui_services ui;
    ui::scoped_services use(&ui);
    const QString new_warning = "Warning: Workbook could not read file content: The rest of the configuration might be still OK";
    const QString old_warning =
        "Warning: The old workbook component could not read file content: The rest of the configuration might be still OK";

    // Before 3.20 nothing can be written: the message, and no section at all.
    {
        basics::generation_override g(3.19f);
        sheet_book a;
        basics::byte_writer w;
        a.store_config(w);
        // Zero bytes: not even a length is written, so a reader of this configuration gets no
        // section.
        EXPECT_EQ(w.size(), 0);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0], "Error! You are trying to store a configuration in a version < 3.20 without using the "
                                  "old workbook component. The file will be corrupt!");
        ui.messages.clear();
    }
    // The writer fails: the three-part message, and the section from the file as it stands.
    {
        // Only this block makes the writer fail; the stub stays installed for the rows below.
        excel.fail_writing = true;
        sheet_book a;
        basics::byte_writer w;
        a.store_config(w);
        excel.fail_writing = false;
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(ui.messages[0].startsWith("Error! The workbook could not write its content to the configuration "
                                              "file. No valid configuration file generated!\n\r\n\rPossible reason:"));
        EXPECT_TRUE(ui.messages[0].endsWith("but not the whole worksheet."));
        // The section is still written from the file as it stands. Here the write produced
        // nothing, so only a length of 0 is written.
        EXPECT_EQ(w.data(), QByteArray(4, '\0'));  // an empty file: length 0
        ui.messages.clear();
    }

    struct row {
        const char* what;
        float generation;
        bool historic;
        QByteArray section;
        QString message;
        qsizetype left;  // bytes left after the section
    } const rows[] = {
        {"old section, no historic component: skipped quietly", 3.19f, false,
         QByteArray("\3\0\0\0abc!", 8), QString(), 1},
        {"old section with the historic component: its warning", 3.1f, true,
         QByteArray("\3\0\0\0abc!", 8), old_warning, 1},
        {"unreadable new section", 3.5f, false, QByteArray("\3\0\0\0abc!", 8), new_warning, 1},
        {"length beyond the stream", 3.5f, false, QByteArray("\xff\xff\xff\x7f" "abc!", 8), new_warning, 0},
        {"negative length", 3.5f, false, QByteArray("\xff\xff\xff\xff" "abc!", 8), new_warning, 0},
        {"old section beyond the stream", 3.0f, false, QByteArray("\x10\0\0\0abc", 7), old_warning, 0},
    };
    // In each row the length is followed by its bytes. A length of 3 covers "abc" and leaves "!",
    // so 1 byte remains. Lengths that overrun or are negative leave 0 bytes, and so does the old
    // section, which claims 16 bytes and has 3. Sections older than 3.20 are skipped quietly, or
    // warned about by the historic component when it is on. A 3.5 section goes to the stub reader,
    // which cannot load "abc".
    for (const auto& x : rows) {
        SCOPED_TRACE(x.what);
        ui.messages.clear();
        basics::file_generation = x.generation;
        sheet_book b;
        fill_sample(b);
        b.set_historic_component(x.historic);
        basics::byte_reader r(x.section);
        b.load_config(r);
        // Whatever fails, the reader must end up just past the section, or at the end when the
        // length overruns it, so the rest of the configuration stays in step; the filled grid must
        // stay unchanged.
        EXPECT_EQ(r.remaining(), x.left);
        if (x.message.isEmpty())
            EXPECT_TRUE(ui.messages.isEmpty());
        else
            EXPECT_EQ(ui.messages, QStringList{x.message});
        expect_sample(b);
    }
    // Restores the global generation for the tests that follow.
    basics::file_generation = basics::program_generation;
}

TEST(workbook_files, configuration_section_without_a_reader_warns_and_keeps_the_grid)
{
    workbook::install_excel_format({}, {});
    ui::scripted_ui_services ui;
    ui::scoped_services use(&ui);
    basics::file_generation = basics::program_generation;
    sheet_book b;
    fill_sample(b);
    // A length of 2 covering the two bytes "PK". With no reader installed, those bytes are
    // skipped, one message is shown, and the grid stays as it was.
    basics::byte_reader r(QByteArray("\2\0\0\0PK", 6));
    b.load_config(r);
    EXPECT_TRUE(r.at_end());
    EXPECT_EQ(ui.messages.size(), 1);
    expect_sample(b);
}

TEST(workbook_files, committed_stream_seeds_are_in_the_current_form)
{
    // The fuzz corpus seeds in the source tree must still load, or be refused, as listed here.
    const QString folder = QStringLiteral(TRACTO_SOURCE_DIR) + "/fuzz/corpus/workbook_stream_fuzz/";
    struct row {
        const char* name;
        bool loads;
    } const rows[] = {{"one_empty_sheet", true}, {"two_sheets_all_kinds", true}, {"formula_errors", true},
                      {"absurd_cell_count", false}, {"formula_over_wide_range", true}};
    for (const auto& x : rows) {
        QFile f(folder + x.name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << x.name;
        sheet_book b;
        QString error;
        EXPECT_EQ(b.load_stream_form(f.readAll(), error), x.loads) << x.name << " " << error.toStdString();
        if (QString(x.name) == "two_sheets_all_kinds") {
            EXPECT_EQ(b.active_sheet_name(), "Object info");
            EXPECT_EQ(b.display_text(0, 1, 1), "3.250");
            EXPECT_EQ(b.display_text(0, 1, 2), "9.7500E+00");  // 3.25 * 2 + 3.25; the text in A2 counts as nothing
            EXPECT_EQ(b.display_text(1, 1, 1), QString::fromUtf8("Ünïcode"));
        }
        if (QString(x.name) == "formula_errors") {
            // A formula error shows as its error text in the cell.
            EXPECT_EQ(b.display_text(0, 1, 1), "#DIV/0!");
            EXPECT_TRUE(b.display_text(0, 2, 1).startsWith("#")) << b.display_text(0, 2, 1).toStdString();
            EXPECT_EQ(b.display_text(0, 3, 1), "ab");
        }
    }
}

TEST(workbook_files, xlsx_keeps_fills_text_colours_and_number_formats)
{
    // Installs the real xlsx format; it is uninstalled at the end so that later tests start
    // without it.
    workbook::install_workbook_files();
    QTemporaryDir dir;
    const QString path = dir.filePath("look.xlsx");
    sheet_book a;
    a.set_number(0, 1, 1, 3.14159);
    a.set_number(0, 2, 1, 0.125);
    a.set_number(0, 3, 1, 12345.678);
    a.set_text(0, 4, 1, "=A1*2");
    a.set_text(0, 5, 1, "text");
    a.set_brush(0, 1, 1, 33);  // a false colour
    a.set_brush(0, 4, 1, 6);   // a standard one
    a.set_brush(0, 7, 2, 12);  // a filled empty cell
    using F = workbook::cell_format;
    // One format per cell in column 1, rows 1 to 5, each a different kind.
    const std::vector<std::pair<workbook::cell_range, F>> looks = {
        {{1, 1, 1, 1}, F{F::fixed, 2, -1}},       {{2, 1, 2, 1}, F{F::percent, 1, -1}},
        {{3, 1, 3, 1}, F{F::scientific, 3, -1}},  {{4, 1, 4, 1}, F{F::fixed, 0, 3}},
        {{5, 1, 5, 1}, F{F::general, 2, 5}},
    };
    for (const auto& [range, f] : looks)
        a.set_format(range, f);
    ASSERT_TRUE(workbook::excel_writer()(path, a.to_book_data()));

    workbook::book_data d;
    QString error;
    ASSERT_TRUE(workbook::excel_reader()(path, d, error)) << error.toStdString();
    sheet_book b;
    b.from_book_data(d);
    for (const auto& [range, f] : looks)
        EXPECT_EQ(b.format(0, range.top, range.left), f) << range.top;
    EXPECT_EQ(b.brush(0, 1, 1), 33);
    EXPECT_EQ(b.brush(0, 4, 1), 6);
    EXPECT_EQ(b.brush(0, 7, 2), 12);
    // -1 is what brush returns for a cell that was never given one.
    EXPECT_EQ(b.brush(0, 2, 1), -1);
    for (int row = 1; row <= 5; ++row)
        EXPECT_EQ(b.display_text(0, row, 1), a.display_text(0, row, 1)) << row;
    // 0.125 shown as a percent with one decimal gives "12", the book's decimal point, "5" and "%".
    EXPECT_EQ(b.display_text(0, 2, 1), QString("12%1%").arg(a.decimal_point() + "5"));
    // After the round trip the formula cell holds its calculated value, 3.14159 * 2.
    EXPECT_EQ(b.numeric_value(0, 4, 1), 3.14159 * 2);
    workbook::install_excel_format({}, {});
}
