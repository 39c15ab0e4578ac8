/*
 * Checks sheet_book through its public calls: sheets and choosing them by name, the kinds and
 * shown text of cells under a chosen decimal separator, runs and selections from the active cell,
 * copying and moving formulas, the false-colour palette, data-block export, update brackets with
 * their change notices, and round trips through book_data and the stream form. Each test builds
 * its own book. Cells are addressed by sheet index counted from 0, with row and column counted
 * from 1, or through the write_/read_ calls that take a sheet name. The random tests use fixed
 * seeds, so every run replays the same edits.
 */
#include "basics/colours.h"
#include "platform/ui_services.h"
#include "workbook/sheet_book.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>

#include <gtest/gtest.h>

using workbook::cell_range;
using workbook::sheet_book;

namespace {

// Fills a column (or row) of the active sheet with "x" in the given rows.
void fill(sheet_book& b, int column, std::initializer_list<int> rows)
{
    // Writes into whichever sheet is active when called.
    for (int r : rows)
        b.set_text(b.active_sheet(), r, column, QStringLiteral("x"));
}

}  // namespace

TEST(sheet_book, starts_with_sheet1_and_appends_sheets_without_changing_the_active_one)
{
    sheet_book b;
    ASSERT_EQ(b.sheet_count(), 1);
    EXPECT_EQ(b.active_sheet_name(), "Sheet1");
    b.create_sheet("Object info");
    EXPECT_EQ(b.sheet_count(), 2);
    EXPECT_EQ(b.active_sheet_name(), "Sheet1");
    // append_sheet returns the new sheet's index. After Sheet1 and "Object info", the new sheet is
    // the third and is named Sheet2.
    EXPECT_EQ(b.sheet_name(b.append_sheet()), "Sheet2");
    b.delete_last_sheet();  // the second becomes active, then the last goes
    EXPECT_EQ(b.sheet_count(), 2);
    EXPECT_EQ(b.active_sheet_name(), "Object info");
    // Two sheets are left. This call removes "Object info", and the next finds only Sheet1 and
    // keeps it.
    b.delete_last_sheet();
    b.delete_last_sheet();  // the last remaining sheet stays
    EXPECT_EQ(b.sheet_count(), 1);
    EXPECT_EQ(b.active_sheet_name(), "Sheet1");
}

TEST(sheet_book, sheet_choice_ignores_case_takes_the_last_match_and_keeps_the_active_sheet_otherwise)
{
    sheet_book b;
    // With Sheet1, Data and DATA, the indices are 0, 1 and 2.
    b.create_sheet("Data");
    b.create_sheet("DATA");
    b.write_cell_text("data", 1, 1, "a");  // differs only in case: the last "data" sheet
    EXPECT_EQ(b.active_sheet(), 2);
    EXPECT_EQ(b.display_text(2, 1, 1), "a");
    b.write_cell_text("nowhere", 2, 1, "b");  // no such sheet: the active one
    EXPECT_EQ(b.display_text(2, 2, 1), "b");
    // A failed select_sheet returns false and leaves the active sheet as it was.
    EXPECT_FALSE(b.select_sheet("nowhere"));
    EXPECT_EQ(b.active_sheet(), 2);
    // An exact match of the active sheet's name selects nothing anew.
    b.write_cell_text("DATA", 3, 1, "c");
    EXPECT_EQ(b.active_sheet(), 2);
}

TEST(sheet_book, cells_keep_numbers_texts_and_formulas)
{
    sheet_book b;
    // With a comma as separator, a point is still read as a decimal point ("2.25"), but the number
    // is shown with a comma.
    b.set_decimal_point(",");
    struct row {
        const char* typed;
        workbook::cell_kind kind;
        const char* shown;
        long double number;  // read_cell_number
        bool contains_number;
    } const rows[] = {
        {"1,5", workbook::cell_kind::number, "1,5", 1.5L, true},
        {"2.25", workbook::cell_kind::number, "2,25", 2.25L, true},
        {" 7 ", workbook::cell_kind::number, "7", 7, true},
        {"abc", workbook::cell_kind::text, "abc", 0, false},
        {"1,5,2", workbook::cell_kind::text, "1,5,2", 0, false},
        {"=2*3", workbook::cell_kind::formula, "6", 6, true},
        {"=1/4", workbook::cell_kind::formula, "0,25", 0.25L, true},
        {"=1/0", workbook::cell_kind::formula, "#DIV/0!", 0, false},
        {"=\"a\"&\"b\"", workbook::cell_kind::formula, "ab", 0, false},
        {"=", workbook::cell_kind::text, "=", 0, false},
        // The whole sheet costs only its used cells; a malformed range is refused.
        {"=SUM(C1:XFD1048576)", workbook::cell_kind::formula, "0", 0, true},
        {"=SUM(CH:A3)", workbook::cell_kind::formula, "#VALUE!", 0, false},
        {"=SUM(C:C)+LEN(\"A1:XFD9\")", workbook::cell_kind::formula, "7", 7, true},
    };
    // Every row goes into column B of its own row, so the range formulas over column C see only
    // empty cells. SUM(C1:XFD1048576) and SUM(C:C) are 0, and LEN("A1:XFD9") = 7 counts the quoted
    // text instead of reading it as a range.
    int r = 1;
    for (const auto& x : rows) {
        SCOPED_TRACE(x.typed);
        b.write_cell_text("Sheet1", r, 2, x.typed);
        EXPECT_EQ(b.kind(0, r, 2), x.kind);
        EXPECT_EQ(b.read_cell_text("Sheet1", r, 2), x.shown);
        // Texts and errors read as 0. The long double is narrowed to double, so the comparison is
        // exact.
        EXPECT_EQ(b.read_cell_number("Sheet1", r, 2), double(x.number));
        EXPECT_EQ(b.cell_contains_number("Sheet1", r, 2), x.contains_number);
        ++r;
    }
    // An untouched cell reads as an empty text and as 0.
    EXPECT_EQ(b.read_cell_text("Sheet1", 100, 100), "");
    EXPECT_EQ(b.read_cell_number("Sheet1", 100, 100), 0);
}

TEST(sheet_book, formulas_follow_their_inputs_across_sheets)
{
    sheet_book b;
    b.create_sheet("Other");
    b.set_number(1, 1, 1, 4);
    // write_cell_formula takes the formula without its '=', which typed_text shows added.
    b.write_cell_formula("Sheet1", 1, 1, "Other!A1*2+B1");
    b.write_cell_number("Sheet1", 1, 2, 1);
    // Other!A1 = 4 and B1 = 1 give 4*2+1 = 9. After Other!A1 becomes 10, the formula shows 21
    // without being typed again.
    EXPECT_EQ(b.read_cell_number("Sheet1", 1, 1), 9);
    EXPECT_EQ(b.typed_text(0, 1, 1), "=Other!A1*2+B1");
    b.write_cell_number("Other", 1, 1, 10);
    EXPECT_EQ(b.read_cell_number("Sheet1", 1, 1), 21);
}

TEST(sheet_book, numbers_are_written_with_15_significant_figures_and_the_users_separator)
{
    sheet_book b;
    b.set_decimal_point(",");
    b.write_cell_number("Sheet1", 1, 1, 1.0L / 3);
    // 1/3 is kept at 15 significant figures, so the number read back equals 0.333333333333333, not
    // the full quotient.
    EXPECT_EQ(b.read_cell_text("Sheet1", 1, 1), "0,333333333333333");
    EXPECT_EQ(b.read_cell_number("Sheet1", 1, 1), 0.333333333333333);
    b.write_cell_number("Sheet1", 2, 1, -1e-20L);
    // A very small number is shown in exponent form, where no decimal separator appears.
    EXPECT_EQ(b.read_cell_text("Sheet1", 2, 1), "-1e-20");
    // Changing the separator changes how stored numbers are shown, without writing them again.
    b.set_decimal_point(".");
    EXPECT_EQ(b.read_cell_text("Sheet1", 1, 1), "0.333333333333333");
}

TEST(sheet_book, line_fills_the_first_empty_row_of_column_1)
{
    sheet_book b;
    b.line("A");
    b.line("");  // leaves the row empty: the next line takes it
    b.line("B");
    EXPECT_EQ(b.display_text(0, 1, 1), "A");
    EXPECT_EQ(b.display_text(0, 2, 1), "B");
    EXPECT_EQ(b.display_text(0, 3, 1), "");
    b.set_text(0, 4, 1, "D");  // a gap before row 4 is filled first
    // D in row 4 leaves row 3 as the first empty row of column A. After C fills it, E goes below
    // D, to row 5.
    b.line("C");
    EXPECT_EQ(b.display_text(0, 3, 1), "C");
    b.line("E");
    EXPECT_EQ(b.display_text(0, 5, 1), "E");
}

TEST(sheet_book, paste_to_cell_writes_the_clipboard_rows_at_the_active_cell_of_the_named_sheet)
{
    sheet_book b;
    b.create_sheet("Data");
    // The clipboard is read through this function: two rows of two tab-separated cells, the last a
    // formula.
    b.set_clipboard_source([] { return QStringLiteral("1\t2\r\nx\t=A2+1\r\n"); });
    b.select_sheet("Data");
    // The active cell (row 2, column 1) is set while Data is selected. paste_to_cell still uses it
    // after Sheet1 has been selected again.
    b.set_active_cell(2, 1);
    b.select_sheet("Sheet1");
    int notices = 0;
    b.set_change_listener([&](const workbook::change_notice&) { ++notices; });
    // There is no sheet named "nowhere". Data stays empty, and the count of two below shows that
    // no notice was sent.
    b.paste_to_cell("nowhere");
    EXPECT_EQ(b.cell_count(1), 0u);
    b.paste_to_cell("data");
    EXPECT_EQ(notices, 2);  // the selection of the sheet, then one for the bracketed paste
    EXPECT_EQ(b.display_text(1, 2, 1), "1");
    EXPECT_EQ(b.display_text(1, 2, 2), "2");
    EXPECT_EQ(b.display_text(1, 3, 1), "x");
    // B3's =A2+1 reads Data's A2, which the paste filled with 1.
    EXPECT_EQ(b.display_text(1, 3, 2), "2");
    EXPECT_EQ(b.last_row(1), 3);
}

TEST(sheet_book, clearing_from_a_row_keeps_the_rows_above)
{
    sheet_book b;
    // Five rows of three numbers: 15 cells.
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 3; ++c)
            b.set_number(0, r, c, r * 10 + c);
    b.clear_sheet_starting_at_line(9);  // fewer used rows: nothing
    EXPECT_EQ(b.last_row(0), 5);
    // Rows 3 to 5 go, leaving rows 1 and 2 with three cells each.
    b.clear_sheet_starting_at_line(3);
    EXPECT_EQ(b.last_row(0), 2);
    EXPECT_EQ(b.cell_count(0), 6u);
    b.clear_sheet();
    EXPECT_EQ(b.cell_count(0), 0u);
    b.create_sheet("x");
    // clear_workbook leaves a single sheet.
    b.clear_workbook();
    EXPECT_EQ(b.sheet_count(), 1);
}

TEST(sheet_book, runs_end_before_the_first_empty_cell_or_at_the_sheet_edge)
{
    sheet_book b;
    // run_end(row, column, row step, column step) walks from a cell and returns the last cell of
    // its run. Column B holds x in rows 1, 2, 3 and 5.
    fill(b, 2, {1, 2, 3, 5});
    struct row {
        int r, c, dr, dc, end_r, end_c;
    } const rows[] = {
        {1, 2, 1, 0, 3, 2},   // down to before the gap
        {3, 2, -1, 0, 1, 2},  // up to row 1 itself
        {4, 2, 1, 0, 4, 2},   // an empty start is its own run
        {5, 2, 1, 0, 5, 2},   // a single cell
        {2, 2, 0, -1, 2, 2},  // left neighbour empty
    };
    for (const auto& x : rows) {
        SCOPED_TRACE(testing::Message() << x.r << "," << x.c << " by " << x.dr << "," << x.dc);
        EXPECT_EQ(b.run_end(x.r, x.c, x.dr, x.dc), std::make_pair(x.end_r, x.end_c));
    }
    b.set_text(0, 1, 1, "y");
    // With A1 filled, the run leftwards from B1 reaches column 1 and stops there at the sheet's
    // edge.
    EXPECT_EQ(b.run_end(1, 2, 0, -1), std::make_pair(1, 1));  // up to column 1
}

TEST(sheet_book, select_commands_span_the_runs_from_the_active_cell)
{
    sheet_book b;
    // All 24 cells of A1:D6 are filled, so every run reaches the edge of the grid or of the sheet.
    for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 4; ++c)
            b.set_number(0, r, c, r);
    struct row {
        void (sheet_book::*command)();
        cell_range expected;
    } const rows[] = {
        {&sheet_book::select_downwards, {4, 3, 6, 3}},
        {&sheet_book::select_upwards, {1, 3, 4, 3}},  // a column full from row 1: from row 1
        {&sheet_book::select_to_the_right, {4, 3, 4, 4}},
        {&sheet_book::select_to_the_left, {4, 1, 4, 3}},
        {&sheet_book::select_block_down_and_right, {4, 3, 6, 4}},
        {&sheet_book::select_block_up_and_left, {1, 1, 4, 3}},
    };
    for (const auto& x : rows) {
        // Each command starts from C4. cell_range lists top row, left column, bottom row, right
        // column, so {4, 3, 6, 3} is C4:C6.
        b.set_active_cell(4, 3);
        (b.*x.command)();
        EXPECT_EQ(b.selection(), x.expected);
        EXPECT_EQ(b.active_row(), 4);
        EXPECT_EQ(b.active_column(), 3);
    }
    // Width and height refer to the last selection, A1:C4: three columns and four rows.
    EXPECT_EQ(b.selection_width(), 3);
    EXPECT_EQ(b.selection_height(), 4);
}

TEST(sheet_book, copy_downwards_along_the_column_to_the_left_moves_relative_references)
{
    sheet_book b;
    for (int r = 1; r <= 4; ++r)
        b.set_number(0, r, 1, r);
    b.set_text(0, 1, 2, "=A1*2+$A$1");
    // Brush 12 on B1 checks that copying also carries the cell's brush, as B3 shows below.
    b.set_brush(0, 1, 2, 12);
    b.set_selection({1, 2, 1, 2});
    // From the selection B1, the formula is copied down as far as column A's run reaches, row 4.
    // A1 moves while $A$1 stays, so B4 = 4*2+1 = 9.
    b.copy_downwards_along_column_to_the_left();
    EXPECT_EQ(b.typed_text(0, 4, 2), "=A4*2+$A$1");
    EXPECT_EQ(b.display_text(0, 4, 2), "9");
    EXPECT_EQ(b.brush(0, 3, 2), 12);
    EXPECT_EQ(b.last_row(0), 4);

    b.clear_sheet();
    for (int c = 1; c <= 3; ++c)
        b.set_number(0, 1, c, c);
    b.set_text(0, 2, 1, "=A1+1");
    b.set_text(0, 2, 2, "\"not A1\"");  // a text is copied as it stands
    b.set_selection({2, 1, 2, 1});
    // The same along a row: A2's formula is copied right as far as row 1's run reaches, column C,
    // where it becomes =C1+1 = 3+1.
    b.copy_to_the_right_along_row_above();
    EXPECT_EQ(b.typed_text(0, 2, 3), "=C1+1");
    EXPECT_EQ(b.display_text(0, 2, 3), "4");
}

TEST(sheet_book, moved_formulas_keep_texts_names_and_fixed_parts)
{
    struct row {
        const char* formula;
        int dr, dc;
        const char* moved;
    } const rows[] = {
        {"=SUM(A1:B2)", 1, 1, "=SUM(B2:C3)"},
        {"=$A1+A$1+$A$1", 2, 2, "=$A3+C$1+$A$1"},
        {"=\"A1\"&LOG10(A1)", 1, 0, "=\"A1\"&LOG10(A2)"},
        {"='Sheet 2'!A1", 0, 1, "='Sheet 2'!B1"},
        {"=A1", -1, 0, "=#REF!"},
        {"=LOG10(XFD1)", 0, 1, "=LOG10(#REF!)"},
    };
    for (const auto& x : rows)
        EXPECT_EQ(workbook::move_formula(x.formula, 5, 5, 5 + x.dr, 5 + x.dc), x.moved) << x.formula;
}

TEST(sheet_book, false_colour_palette_refuses_indices_outside_10_to_55)
{
    // scripted_ui_services records messages, and scoped_services installs it for this scope, so
    // the book's error messages land in ui.messages.
    ui::scripted_ui_services ui;
    ui::scoped_services use(&ui);
    sheet_book b;
    const auto before = b.palette_colour(20);
    EXPECT_FALSE(b.set_false_colors_in_palette(0, 0xFFFFFF, 50, 9, 0xFF0000));
    EXPECT_FALSE(b.set_false_colors_in_palette(0, 0xFFFFFF, 56, 10, 0xFF0000));
    // These indices come in the reverse order of the successful call below. They are refused too,
    // but without a message, so exactly two messages are recorded.
    EXPECT_FALSE(b.set_false_colors_in_palette(0, 0xFFFFFF, 10, 20, 0xFF0000));
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0], "Error settings false colors for workbook: Palette index 9 is too small.\n\rMust be at least 10!");
    EXPECT_EQ(ui.messages[1], "Error settings false colors for workbook: Palette index 56 is too large.\n\rMust be smaller than 55!");
    // The refused calls leave the palette unchanged.
    EXPECT_EQ(b.palette_colour(20), before);
    EXPECT_TRUE(b.set_false_colors_in_palette(basics::rgb(0, 0, 0), basics::rgb(255, 255, 255), 55, 10,
                                              basics::rgb(0, 0, 255)));
    // The fourth argument's index takes the first colour, and the third argument's index takes the
    // last one, as indices 10 and 55 show.
    EXPECT_EQ(b.palette_colour(10), basics::rgb(0, 0, 0));
    EXPECT_EQ(b.palette_colour(55), basics::rgb(0, 0, 255));
    EXPECT_EQ(b.first_false_color_index(), 10);
    EXPECT_EQ(b.last_false_color_index(), 55);
}

TEST(sheet_book, initial_false_colours_run_from_red_through_white_to_blue)
{
    sheet_book b;
    EXPECT_EQ(b.palette_colour(10), basics::rgb(255, 0, 0));
    EXPECT_EQ(b.palette_colour(30), basics::rgb(255, 255, 255));
    EXPECT_EQ(b.palette_colour(50), basics::rgb(0, 0, 255));
    // Index 0 lies outside the false colours and holds black.
    EXPECT_EQ(b.palette_colour(0), basics::rgb(0, 0, 0));
}

TEST(sheet_book, false_colour_indices_at_the_bounds)
{
    sheet_book b;
    ASSERT_TRUE(b.set_false_colors_in_palette(0, 0xFFFFFF, 50, 10, 0xFF0000));
    // Numbers 0..4 map linearly onto indices 10..50, so 1 gives 10 + 40*1/4 = 20. Values outside
    // the range take the index at its nearer end.
    b.set_false_color_number_range(0, 4);
    struct row {
        double value;
        int index;
    } const rows[] = {{-1, 10}, {0, 10}, {1, 20}, {2, 30}, {4, 50}, {5, 50}};
    for (const auto& x : rows)
        EXPECT_EQ(b.false_color_index(x.value), x.index) << x.value;
    b.set_false_color_number_range(2, 2);
    EXPECT_EQ(b.false_color_index(2), 30);  // lower = upper: the middle

    b.set_false_color_number_range(0, 4);
    // The number is written and the cell's brush set to its index: 4 gives 50.
    b.write_cell_number_and_draw_false_color("Sheet1", 1, 1, 4);
    EXPECT_EQ(b.brush(0, 1, 1), 50);
    b.write_cell_text("Sheet1", 2, 1, "abc");
    b.draw_cell_in_false_color("Sheet1", 2, 1);
    EXPECT_EQ(b.brush(0, 2, 1), -1);  // not a number: unchanged
    // set_cell_palette_index takes only row and column and works on the active sheet, Sheet1 here.
    // It sets a brush without any text.
    b.set_cell_palette_index(3, 1, 44);
    EXPECT_EQ(b.brush(0, 3, 1), 44);
    EXPECT_EQ(b.display_text(0, 3, 1), "");
    b.line("after");  // a brush alone leaves the cell empty
    EXPECT_EQ(b.display_text(0, 3, 1), "after");
    EXPECT_EQ(b.brush(0, 3, 1), 44);
}

TEST(sheet_book, data_block_export_names_files_by_the_column_number)
{
    QTemporaryDir dir;
    sheet_book b;
    b.set_decimal_point(",");
    // x in column 3, two y columns, then an empty column ends the export.
    for (int r = 2; r <= 4; ++r) {
        // Column C holds x = 200, 300, 400. Column D holds y = r/3, and column E holds y = 2r/3
        // through formulas. Column F is empty and ends the export, so G2 is never read.
        b.set_number(0, r, 3, r * 100);
        b.set_number(0, r, 4, r / 3.0);
        b.set_text(0, r, 5, QStringLiteral("=D%1*2").arg(r));
    }
    b.set_number(0, 5, 3, 500);  // a longer x column does not matter
    b.set_number(0, 2, 7, 1);
    // The export starts at the active cell C2, the first x.
    b.set_active_cell(2, 3);
    const QStringList files = b.export_data_block(dir.path(), "spec");
    // There is one file per y column: spec3.csv holds column D's values and spec4.csv column E's,
    // as their contents show.
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(QFileInfo(files[0]).fileName(), "spec3.csv");
    EXPECT_EQ(QFileInfo(files[1]).fileName(), "spec4.csv");
    QFile f(files[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each line is x, a comma, then y. With a comma as decimal separator, 2/3 reads
    // "0,666666666666667" (15 significant figures) and 3/3 reads "1". Rows stop at 4, where the y
    // columns end, though C5 holds 500.
    EXPECT_EQ(f.readAll(), QByteArray("200,0,666666666666667\r\n300,1\r\n400,1,33333333333333\r\n"));
    QFile g(files[1]);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll().split('\n').first(), QByteArray("200,1,33333333333333\r"));
}

TEST(sheet_book, update_brackets_deliver_one_merged_notice)
{
    sheet_book b;
    std::vector<workbook::change_notice> seen;
    b.set_change_listener([&](const workbook::change_notice& n) { seen.push_back(n); });
    {
        // workbook_update opens a bracket when built and closes it when destroyed. Nested brackets
        // hold back every notice until the outer one closes.
        objects::workbook_update outer(b);
        objects::workbook_update inner(b);
        b.set_number(0, 2, 3, 1);
        b.set_number(0, 5, 1, 1);
        EXPECT_TRUE(seen.empty());
    }
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_TRUE(seen[0].cells);
    // The single notice covers the bounding range of both edits: C2 and A5 give rows 2 to 5 and
    // columns 1 to 3.
    EXPECT_EQ(*seen[0].cells, (cell_range{2, 1, 5, 3}));
    b.end_update();  // unbalanced: ignored
    // update_depth counts open brackets. A surplus end_update leaves it at 0.
    EXPECT_EQ(b.update_depth(), 0);
}

TEST(sheet_book, book_data_round_trip_keeps_texts_formulas_values_and_brushes)
{
    sheet_book b;
    b.create_sheet("Two");
    b.set_number(0, 1, 1, 0.1);
    b.set_text(0, 2, 1, "=A1*10");
    b.set_literal_text(0, 3, 1, "42");
    b.set_brush(0, 4, 2, 7);
    b.set_number(1, 9, 9, -3);
    // The active sheet's index travels with the data, so Two stays active after loading.
    b.select_sheet("Two");
    const workbook::book_data d = b.to_book_data();
    ASSERT_EQ(d.sheets.size(), 2u);
    EXPECT_EQ(d.active_sheet, 1);
    sheet_book c;
    c.from_book_data(d);
    EXPECT_EQ(c.sheet_name(1), "Two");
    EXPECT_EQ(c.active_sheet(), 1);
    EXPECT_EQ(c.numeric_value(0, 1, 1), 0.1);
    EXPECT_EQ(c.typed_text(0, 2, 1), "=A1*10");
    EXPECT_EQ(c.numeric_value(0, 2, 1), 1.0);
    EXPECT_EQ(c.brush(0, 4, 2), 7);
    EXPECT_EQ(c.numeric_value(1, 9, 9), -3.0);
    // Sheet1 holds four cells: A1, A2, A3 and B4, which holds only a brush.
    EXPECT_EQ(c.cell_count(0), 4u);
}

TEST(sheet_book, formats_change_how_numbers_show_and_survive_new_values)
{
    sheet_book b;
    b.set_decimal_point(",");
    using F = workbook::cell_format;
    struct row {
        F format;
        double value;
        const char* shown;
    } const rows[] = {
        {{F::general, 2, -1}, 1.5, "1,5"},
        {{F::fixed, 3, -1}, 1.5, "1,500"},
        {{F::fixed, 0, -1}, 2.5, "3"},  // halves away from zero, as office suites show them
        {{F::scientific, 2, -1}, 1234.5, "1,23E+03"},
        {{F::percent, 1, -1}, 0.125, "12,5%"},
    };
    for (const auto& x : rows) {
        // set_format takes a cell_range {top, left, bottom, right}, here A1 alone, and the format
        // is set before each value is written.
        b.set_format({1, 1, 1, 1}, x.format);
        b.set_number(0, 1, 1, x.value);  // a new value keeps the format
        EXPECT_EQ(b.display_text(0, 1, 1), x.shown);
        EXPECT_EQ(b.format(0, 1, 1), x.format);
    }
    b.set_text(0, 1, 1, "");  // an emptied cell keeps its format
    // rows[4] is the last format applied: percent with one decimal.
    EXPECT_EQ(b.format(0, 1, 1), rows[4].format);
    // A whole column formats the used cells only.
    b.set_number(0, 7, 2, 1);
    b.set_format({1, 2, workbook::max_rows, 2}, {F::fixed, 1, 3});
    EXPECT_EQ(b.display_text(0, 7, 2), "1,0");
    // There are two cells: A1, kept by its format though emptied, and B7. Formatting column B down
    // to max_rows creates no cells in its empty rows.
    EXPECT_EQ(b.cell_count(0), 2u);
}

TEST(sheet_book, formulas_over_whole_columns_follow_every_change)
{
    sheet_book b;
    b.set_number(0, 1, 1, 2);
    struct row {
        int r, c;
        const char* typed;
        const char* b1;  // what B1 shows then
    } const steps[] = {
        {1, 2, "=SUM(A:A)", "2"},       {1, 2, "=SUM(A:A)+1", "3"}, {2, 1, "10", "13"},
        {1, 2, "5", "5"},               {1, 2, "=SUM(A:A)*2", "24"}, {1, 2, "=SUM(A1:A9)*3", "36"},
        {1, 2, "=SUM(1:1)", "#REF!"},  // B1 itself lies in row 1
    };
    // A1 = 2 to start, and B1 sums column A. Setting A2 = 10 makes =SUM(A:A)+1 show 2+10+1 = 13.
    // After B1 = 5 is replaced, =SUM(A:A)*2 gives 24 and =SUM(A1:A9)*3 gives 36.
    for (const auto& x : steps) {
        b.set_text(0, x.r, x.c, x.typed);
        EXPECT_EQ(b.display_text(0, 1, 2), x.b1) << x.typed;
    }
}

TEST(sheet_book, formulas_recalculated_after_single_changes_agree_with_a_fresh_calculation)
{
    // Random edits on a small grid of numbers, texts and formulas; after each, every cell
    // shows what a book calculated from scratch shows.
    sheet_book b;
    b.create_sheet("Two");
    std::mt19937 random(11);
    const QStringList formulas = {"=A1+B2",       "=SUM(A1:C4)*2", "=Two!A1-1",   "=C3&\"x\"", "=A2/B1",
                                  "=SUM(A1:A99)+D4", "=IF(B3>2,1,0)", "=SUM(A1:XFD9)", "=D1+1"};
    for (int step = 0; step < 300; ++step) {
        // Each step picks sheet 0 or 1 and a cell in A1:D4, then one of six actions. Numbers are
        // drawn twice as often as each other action.
        const int s = int(random() % 2), r = 1 + int(random() % 4), c = 1 + int(random() % 4);
        switch (random() % 6) {
        case 0:
        case 1: b.set_number(s, r, c, double(random() % 7)); break;
        case 2: b.set_text(s, r, c, formulas[qsizetype(random() % std::uint32_t(formulas.size()))]); break;
        case 3: b.set_text(s, r, c, "t"); break;
        case 4: b.clear_cell(s, r, c); break;
        case 5:
            // Only on every 50th step, and when action 5 is drawn, the chosen sheet is cleared
            // from row 3. clear_sheet_starting_at_line works on the active sheet, hence the select
            // first.
            if (step % 50 == 0) {
                b.select_sheet(b.sheet_name(s));
                b.clear_sheet_starting_at_line(3);
            }
            break;
        }
        if (step % 3)
            continue;  // several changes before a look
        // On every third step, a new book is loaded from the stream form. All 32 cells of both
        // sheets must then show the same as in the edited book, so recalculation after edits must
        // agree with one from scratch.
        sheet_book fresh;
        QString error;
        ASSERT_TRUE(fresh.load_stream_form(b.stream_form(), error));
        for (int t = 0; t < 2; ++t)
            for (int rr = 1; rr <= 4; ++rr)
                for (int cc = 1; cc <= 4; ++cc)
                    ASSERT_EQ(b.display_text(t, rr, cc), fresh.display_text(t, rr, cc))
                        << "step " << step << " at " << t << "," << rr << "," << cc << " "
                        << b.typed_text(t, rr, cc).toStdString();
    }
}

TEST(sheet_book, numbers_from_four_byte_floats_read_as_their_shortest_decimal)
{
    sheet_book b;
    b.set_decimal_point(".");
    struct row {
        long double written;
        const char* shown;
    } const rows[] = {
        {0.95f, "0.95"},           {1234.5677f, "1234.5677"}, {-3.3e-5f, "-3.3e-05"},
        {1.0L / 3, "0.333333333333333"},  // a double keeps its 15 figures
        {0.1L, "0.1"},             {16777217.0L, "16777217"},
    };
    int r = 1;
    for (const row& x : rows) {
        // 0.95f is a float whose exact value lies a little below 0.95. It is shown as the shortest
        // decimal that reads back as the same float. 16777217 does not fit a float exactly and is
        // shown in full.
        b.write_cell_number("Sheet1", r, 1, x.written);
        EXPECT_EQ(b.read_cell_text("Sheet1", r, 1), x.shown) << double(x.written);
        // What a spectrum reads back is the same float.
        EXPECT_EQ(float(b.read_cell_number("Sheet1", r, 1)), float(x.written));
        ++r;
    }
}
