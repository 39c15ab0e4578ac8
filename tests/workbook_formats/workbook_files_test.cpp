// Workbook files: .xlsx written and read back, the tabbed text file both ways, .ods and
// .xls read, and the open/save filter list with and without the historic component.
#include "test_support.h"
#include "test_zip.h"
#include "workbook/formats/cell_text.h"
#include "workbook/formats/workbook_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace workbook;

namespace {

// A cell with only place and text; its value is left unset.
cell_data text_cell(int row, int column, const QString& text)
{
    cell_data c;
    c.row = row;
    c.column = column;
    c.text = text;
    return c;
}
// Number cell: text is what a reader should give back alongside value, e.g. a formula with its
// calculated result.
cell_data number_cell(int row, int column, const QString& text, double value)
{
    cell_data c = text_cell(row, column, text);
    c.value = value;
    return c;
}

// Linear search returning the first cell at the place, or null. Tests that dereference the result
// without a check rely on the cell being there.
const cell_data* find_cell(const sheet_data& sheet, int row, int column)
{
    for (const cell_data& c : sheet.cells)
        if (c.row == row && c.column == column) return &c;
    return nullptr;
}

// Cell by cell: place, text and value.
void expect_same_cells(const sheet_data& expected, const sheet_data& actual)
{
    EXPECT_EQ(expected.name, actual.name);
    // ASSERT here returns only from this helper, not from the calling test. A count mismatch skips
    // the per-cell checks, and since each cell is looked up by place, the order in actual doesn't
    // matter.
    ASSERT_EQ(expected.cells.size(), actual.cells.size()) << actual.name.toStdString();
    for (const cell_data& e : expected.cells) {
        const cell_data* a = find_cell(actual, e.row, e.column);
        ASSERT_NE(a, nullptr) << e.row << "," << e.column;
        EXPECT_EQ(e.text, a->text) << e.row << "," << e.column;
        EXPECT_EQ(e.value, a->value) << e.row << "," << e.column;
    }
}

// Covers non-ASCII text, tiny and huge exponents, formulas with stored values, and an uncalculated
// formula that stays text. It also has the last possible cell (row 1048576, column 16384), a
// cross-sheet formula and an empty sheet. active_sheet 1 picks "Object info", which the
// tabbed-text save later writes.
book_data sample_book()
{
    book_data book;
    sheet_data first{QStringLiteral("Sheet1"), {}};
    first.cells = {text_cell(1, 1, QStringLiteral("wavenumber")),
                   text_cell(1, 2, QStringLiteral("Transmission äöü µ €")),
                   number_cell(2, 1, QStringLiteral("0.1"), 0.1),
                   number_cell(2, 2, QStringLiteral("-2.5e-07"), -2.5e-07),
                   number_cell(3, 1, QStringLiteral("1e+20"), 1e20),
                   number_cell(3, 2, QStringLiteral("=A2*2+B2"), 0.2),
                   text_cell(4, 2, QStringLiteral("=A1&\"x\"")),  // a formula not yet calculated
                   text_cell(1048576, 16384, QStringLiteral("corner"))};
    sheet_data second{QStringLiteral("Object info"), {}};
    second.cells = {text_cell(1, 1, QStringLiteral("Name: Field 1")),
                    number_cell(2, 3, QStringLiteral("=Sheet1!A2"), 0.1)};
    sheet_data third{QStringLiteral("empty"), {}};
    book.sheets = {first, second, third};
    book.active_sheet = 1;
    return book;
}

// Each test gets its own temporary directory, removed at the end, so counting its files shows
// exactly what a save left behind.
class WorkbookFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(WorkbookFiles, XlsxRoundTripKeepsSheetsTextsNumbersAndFormulasWithValues)
{
    const book_data book = sample_book();
    const write_result w = write_xlsx(path(QStringLiteral("book.xlsx")), book);
    ASSERT_TRUE(w.ok) << w.message.toStdString();
    EXPECT_TRUE(w.message.isEmpty());

    // The direct .xlsx reader and the content-detecting reader must give identical sheets,
    // including the corner cell at the maximum row and column.
    for (const read_result& r : {read_xlsx(path(QStringLiteral("book.xlsx"))), read_spreadsheet(path(QStringLiteral("book.xlsx")))}) {
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        ASSERT_EQ(r.book->sheets.size(), 3u);
        for (std::size_t s = 0; s < 3; ++s) expect_same_cells(book.sheets[s], r.book->sheets[s]);
        // Cells come sorted by row and column.
        const auto& cells = r.book->sheets[0].cells;
        EXPECT_TRUE(std::is_sorted(cells.begin(), cells.end(), [](const cell_data& a, const cell_data& b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        }));
    }
}

// Three names the .xlsx writer must mend. "a/b" becomes "a_b"; "A_B" then clashes with it ignoring
// case and gets " (2)"; the long name is cut to 31 characters. The write still succeeds, with a
// message naming the mend.
TEST_F(WorkbookFiles, XlsxMendsSheetNamesExcelRefusesAndSaysSo)
{
    book_data book;
    book.sheets = {{QStringLiteral("a/b"), {text_cell(1, 1, QStringLiteral("x"))}},
                   {QStringLiteral("A_B"), {}},
                   {QStringLiteral("A very long sheet name beyond thirty-one characters"), {}}};
    const write_result w = write_xlsx(path(QStringLiteral("names.xlsx")), book);
    ASSERT_TRUE(w.ok) << w.message.toStdString();
    EXPECT_TRUE(w.message.contains(QStringLiteral("\"a/b\" as \"a_b\""))) << w.message.toStdString();
    const read_result r = read_xlsx(path(QStringLiteral("names.xlsx")));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.book->sheets[0].name, QStringLiteral("a_b"));
    EXPECT_EQ(r.book->sheets[1].name, QStringLiteral("A_B (2)"));
    EXPECT_EQ(r.book->sheets[2].name.size(), 31);
}

TEST_F(WorkbookFiles, AFailedWriteLeavesTheOldFile)
{
    const QString target = path(QStringLiteral("keep.xlsx"));
    ASSERT_TRUE(write_xlsx(target, sample_book()).ok);
    book_data bad;
    // Row 1048577 is one past the last row sample_book fills, so this write has to fail.
    bad.sheets = {{QStringLiteral("S"), {text_cell(1048577, 1, QStringLiteral("too far"))}}};
    const write_result w = write_xlsx(target, bad);
    EXPECT_FALSE(w.ok);
    EXPECT_TRUE(w.message.contains(QStringLiteral("beyond the sheet limits"))) << w.message.toStdString();
    const read_result r = read_xlsx(target);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.book->sheets.size(), 3u);
    // The failed save must neither replace keep.xlsx nor leave a temporary file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file is left";
}

TEST_F(WorkbookFiles, TabbedTextRoundTrip)
{
    // Latin-1 text, empty fields and lines, numbers and a formula's text.
    const QByteArray text = "x\ty\xe4\r\n1.5\t\t-2e-05\r\n\r\n\tlast\t=A2*2\r\n";
    // Six cells come back: x, yä, 1.5, -2e-05, last and =A2*2. Empty fields and the blank third
    // line make no cells but still advance the column and row, so "last" lands at row 4, column 2.
    const read_result r = read_tabbed_text_bytes(text);
    ASSERT_TRUE(r.ok());
    const sheet_data& s = r.book->sheets[0];
    ASSERT_EQ(s.cells.size(), 6u);
    EXPECT_EQ(find_cell(s, 1, 2)->text, QStringLiteral("yä"));
    EXPECT_EQ(find_cell(s, 2, 1)->value, 1.5);
    EXPECT_EQ(find_cell(s, 2, 3)->value, -2e-05);
    EXPECT_EQ(find_cell(s, 2, 3)->text, QStringLiteral("-2e-05"));
    // Plain text gets no value, and the formula read from a text file keeps only its text.
    EXPECT_FALSE(find_cell(s, 1, 1)->value.has_value());
    EXPECT_EQ(find_cell(s, 4, 2)->text, QStringLiteral("last"));
    EXPECT_EQ(find_cell(s, 4, 3)->text, QStringLiteral("=A2*2"));
    EXPECT_FALSE(find_cell(s, 4, 3)->value.has_value());

    // Writing back must reproduce the input byte for byte: CRLF ends, the blank line, the empty
    // fields and Latin-1 ä.
    const write_result w = write_tabbed_text(path(QStringLiteral("t.txt")), *r.book);
    ASSERT_TRUE(w.ok) << w.message.toStdString();
    QFile f(path(QStringLiteral("t.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), text);
    const read_result again = read_tabbed_text(path(QStringLiteral("t.txt")));
    ASSERT_TRUE(again.ok());
    expect_same_cells(r.book->sheets[0], again.book->sheets[0]);
}

TEST(TabbedText, LineEndsAndWhatTheFileCannotHold)
{
    struct line_case {
        QByteArray bytes;
        int rows;  // the last row holding a cell
    };
    // CR followed by LF is one line end, while a lone CR or LF each ends a line, so "a\r\n\nb"
    // puts b on row 3. Input with no cells, such as "" or a line of tabs, gives 0.
    for (const line_case& c : {line_case{"a\nb\n", 2}, line_case{"a\rb", 2}, line_case{"a\r\n\nb", 3},
                               line_case{"a\n\r\nb", 3}, line_case{"", 0}, line_case{"\t\t\r\n", 0}}) {
        const read_result r = read_tabbed_text_bytes(c.bytes);
        ASSERT_TRUE(r.ok());
        int last = 0;
        for (const cell_data& cell : r.book->sheets[0].cells) last = std::max(last, cell.row);
        EXPECT_EQ(last, c.rows) << c.bytes.toStdString();
    }
    // A binary file (an SPC header here) is no text: a message, not a sheet of its bytes.
    const read_result binary = read_tabbed_text_bytes(QByteArray("\x00\x4B\x00\x01\t12", 6));
    EXPECT_FALSE(binary.ok());
    EXPECT_TRUE(binary.message.contains(QStringLiteral("not a text file"))) << binary.message.toStdString();
    // The active sheet is written; a formula writes its value, tabs inside a text become
    // spaces, characters beyond Latin-1 become "?".
    sheet_data s{QStringLiteral("S"), {number_cell(1, 2, QStringLiteral("=1/3"), 1.0 / 3), text_cell(1, 1, QStringLiteral("a\tb€"))}};
    // Cells are written by place, not by the order given: A1 first, then B1's value 1/3 printed to
    // 16 digits, and the line ends in CRLF.
    EXPECT_EQ(tabbed_text_bytes(s), QByteArray("a b?\t0.3333333333333333\r\n"));
}

TEST_F(WorkbookFiles, SharedFormulasGetTheirOwnReferences)
{
    // Office programs write a filled-down formula once, for a group of cells.
    QFile f(path(QStringLiteral("shared.xlsx")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // B1 holds the group's formula with ref B1:C3; C1 and B3 only name group si 0. Each member
    // gets the formula moved by its offset from B1: one column for C1 gives B1*2, two rows for B3
    // give A3*2, and $A$1 stays.
    f.write(test_zip::xlsx_with_sheet_xml(
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f t=\"shared\" ref=\"B1:C3\" si=\"0\">A1*2+$A$1</f><v>3</v></c>"
        "<c r=\"C1\"><f t=\"shared\" si=\"0\"/><v>7</v></c></row>"
        "<row r=\"3\"><c r=\"A3\"><v>3</v></c><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>7</v></c></row>"));
    f.close();
    const read_result r = read_xlsx(f.fileName());
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    const sheet_data& s = r.book->sheets[0];
    EXPECT_EQ(find_cell(s, 1, 2)->text, QStringLiteral("=A1*2+$A$1"));
    EXPECT_EQ(find_cell(s, 1, 3)->text, QStringLiteral("=B1*2+$A$1"));
    EXPECT_EQ(find_cell(s, 3, 2)->text, QStringLiteral("=A3*2+$A$1"));
    // The cached <v> becomes the value, not a recalculated one.
    EXPECT_EQ(find_cell(s, 3, 2)->value, 7.0);
}

TEST(SharedFormulas, MoveRelativeReferencesOnly)
{
    struct move_case {
        const char* formula;
        int rows, columns;
        std::optional<std::string> moved;
    };
    // nullopt means the move is refused: a row before 1, a column past XFD, or a whole-column or
    // whole-row range. Quoted strings and quoted sheet names stay as they are, as do x1y, A1B2 and
    // the 10 in LOG10. ZZ moved one column gives AAA.
    const move_case cases[] = {
        {"=A1*2+$A$1", 2, 1, "=B3*2+$A$1"},
        {"=SUM(A1:B2)/$C1+D$4", 1, 1, "=SUM(B2:C3)/$C2+E$4"},
        {"=LOG10(A1)+x1y+A1B2", 1, 0, "=LOG10(A2)+x1y+A1B2"},
        {"=\"A1 \"\"B2\"\"\"&A1", 1, 0, "=\"A1 \"\"B2\"\"\"&A2"},
        {"='Sheet 1''s A1'!A1+Sheet2!B$2", 1, 1, "='Sheet 1''s A1'!B2+Sheet2!C$2"},
        {"=ZZ1", 0, 1, "=AAA1"},
        {"=A1", -1, 0, std::nullopt},
        {"=XFD1", 0, 1, std::nullopt},
        {"=SUM(A:A)", 1, 0, std::nullopt},
        {"=SUM(1:3)", 0, 1, std::nullopt},
    };
    for (const move_case& c : cases)
        EXPECT_EQ(detail::move_formula(c.formula, c.rows, c.columns, max_rows, max_columns), c.moved) << c.formula;
}

TEST(OdsFile, ReadsSheetsTextsNumbersAndFormulasInExcelSyntax)
{
    const read_result r = read_spreadsheet(test_support::data_file(QStringLiteral("workbook/two_sheets.ods")));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    ASSERT_EQ(r.book->sheets.size(), 2u);
    // The ODS formula comes back in the same A1 syntax the .xlsx reader gives, with its stored
    // value, including the cross-sheet reference on the second sheet.
    expect_same_cells(sheet_data{QStringLiteral("Data"),
                                 {text_cell(1, 1, QStringLiteral("wavenumber")), text_cell(1, 2, QStringLiteral("Grün")),
                                  number_cell(2, 1, QStringLiteral("400.5"), 400.5),
                                  number_cell(2, 2, QStringLiteral("-0.25"), -0.25),
                                  number_cell(2, 3, QStringLiteral("=A2*2+SUM(A2:B2,1)"), 1601.25)}},
                      r.book->sheets[0]);
    expect_same_cells(sheet_data{QStringLiteral("Second sheet"), {number_cell(1, 3, QStringLiteral("=Data!A2"), 400.5)}},
                      r.book->sheets[1]);
}

// Files LibreOffice wrote (column and row styles, automatic cell styles, its own number
// formats).
TEST(LibreOfficeFiles, OpenWithSheetsTextsNumbersFormulasAndLooks)
{
    // The same content saved in both formats must read identically, including a fill on B2 and
    // none on A2.
    for (const char* name : {"workbook/lo_written.xlsx", "workbook/lo_written.ods"}) {
        const read_result r = read_spreadsheet(test_support::data_file(QString::fromLatin1(name)));
        ASSERT_TRUE(r.ok()) << name << ": " << r.message.toStdString();
        ASSERT_EQ(r.book->sheets.size(), 2u) << name;
        expect_same_cells(sheet_data{QStringLiteral("Daten"),
                                     {text_cell(1, 1, QStringLiteral("Wellenzahl")),
                                      text_cell(1, 2, QStringLiteral("Größe äöü µ")),
                                      number_cell(2, 1, QStringLiteral("0.1"), 0.1),
                                      number_cell(2, 2, QStringLiteral("-2.5e-07"), -2.5e-07),
                                      number_cell(3, 1, QStringLiteral("3.14159"), 3.14159),
                                      number_cell(3, 2, QStringLiteral("=A2*2+B2"), 0.19999975)}},
                          r.book->sheets[0]);
        expect_same_cells(sheet_data{QStringLiteral("Zweites Blatt"),
                                     {text_cell(1, 1, QStringLiteral("Summe")),
                                      number_cell(1, 2, QStringLiteral("=SUM(Daten!A2:A3)"), 3.24159)}},
                          r.book->sheets[1]);
        const cell_data* filled = find_cell(r.book->sheets[0], 2, 2);
        EXPECT_EQ(filled->fill, std::optional<std::uint32_t>(0x00FFFF)) << name;  // yellow
        EXPECT_FALSE(find_cell(r.book->sheets[0], 2, 1)->fill) << name;
    }
    // The number format "0.00" comes through Office Open XML (the OpenDocument one is not read).
    const read_result x = read_xlsx(test_support::data_file(QStringLiteral("workbook/lo_written.xlsx")));
    ASSERT_TRUE(x.ok());
    // A3 carries the fixed two-decimal format, while A2, which has none, must equal a
    // default-constructed cell_format.
    EXPECT_EQ(find_cell(x.book->sheets[0], 3, 1)->format, (cell_format{cell_format::fixed, 2, -1}));
    EXPECT_EQ(find_cell(x.book->sheets[0], 2, 1)->format, cell_format{});
}

TEST(XlsFile, ReadsValuesOfEverySheet)
{
    const QString file = test_support::data_file(QStringLiteral("workbook/two_sheets.xls"));
    // Three routes to the same data: the .xls reader directly, detection by content, and filter
    // entry 2 with the historic component on.
    for (const read_result& r : {read_xls(file), read_spreadsheet(file), open_workbook_file(2, file, true)}) {
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        ASSERT_EQ(r.book->sheets.size(), 2u);
        const sheet_data& s = r.book->sheets[0];
        EXPECT_EQ(s.name, QStringLiteral("Data"));
        EXPECT_EQ(find_cell(s, 1, 2)->text, QStringLiteral("Grün"));
        EXPECT_EQ(find_cell(s, 2, 1)->value, 400.5);
        // B2 is checked only by its text.
        EXPECT_EQ(find_cell(s, 2, 2)->text, QStringLiteral("-0.25"));
        EXPECT_EQ(find_cell(s, 3, 1)->value, 7.0);
        ASSERT_NE(find_cell(s, 1, 1), nullptr);
        EXPECT_EQ(r.book->sheets[1].name, QStringLiteral("Second sheet"));
        ASSERT_NE(find_cell(r.book->sheets[1], 4, 3), nullptr);
        EXPECT_EQ(find_cell(r.book->sheets[1], 4, 3)->text, QStringLiteral("last"));
    }
}

// Inputs on which freexl crashed, found by fuzzing it: the reader ends them in a message.
TEST(XlsFile, FilesThatCrashedTheFormerLibraryGiveAMessage)
{
    for (const char* name : {"found_freexl_segv_in_open_info.xls", "found_freexl_string_conversion_reads_outside_buffer.xls"}) {
        // The corpus files are required; a missing one fails the test instead of skipping it.
        // Either "damaged" or "truncated" in the message is accepted.
        const QString path = QStringLiteral(TRACTO_SOURCE_DIR "/fuzz/corpus/workbook_xls_fuzz/") + QLatin1String(name);
        ASSERT_TRUE(QFile::exists(path)) << name;
        const read_result r = read_xls(path);
        EXPECT_FALSE(r.ok()) << name;
        EXPECT_TRUE(r.message.contains(QStringLiteral("damaged")) || r.message.contains(QStringLiteral("truncated")))
            << name << ": " << r.message.toStdString();
    }
}

TEST(FileFilters, TheDialogsListInOrder)
{
    EXPECT_EQ(dialog_filter_text(), QStringLiteral("Excel document (*.xls);;Excel 5 document (*.xls);;Excel 4 document (*.xls);;"
                                                   "Tabbed text ANSI file (*.txt);;VTS document (*.vts);;Binary dump (*.bin);;"
                                                   "Excel 2007\u2013365 workbook (*.xlsx);;OpenDocument spreadsheet (*.ods);;"
                                                   "All spreadsheets (*.xlsx *.xls *.ods *.txt *.bin)"));
    ASSERT_EQ(file_filters().size(), 9u);
    // Entries are numbered 1 to 9, so 0 and 10 give null.
    EXPECT_EQ(filter_at(0), nullptr);
    EXPECT_EQ(filter_at(10), nullptr);
    // "All spreadsheets" goes by the extension.
    EXPECT_EQ(filter_for_file(9, QStringLiteral("/d/a.ODS")), 8);
    EXPECT_EQ(filter_for_file(9, QStringLiteral("/d/a.txt")), 4);
    EXPECT_EQ(filter_for_file(9, QStringLiteral("/d/a.bin")), 6);
    EXPECT_EQ(filter_for_file(9, QStringLiteral("/d/a")), 7);
    EXPECT_EQ(filter_for_file(4, QStringLiteral("/d/a.xlsx")), 4);
    // Entries 1 and 7 save as .xlsx: a missing extension is appended, .xls is replaced and .xlsx
    // in any case is kept. Entry 4 keeps .txt.
    EXPECT_EQ(saved_path(7, QStringLiteral("/d/book")), QStringLiteral("/d/book.xlsx"));
    EXPECT_EQ(saved_path(1, QStringLiteral("/d/book.xls")), QStringLiteral("/d/book.xlsx"));
    EXPECT_EQ(saved_path(1, QStringLiteral("/d/book.XLSX")), QStringLiteral("/d/book.XLSX"));
    EXPECT_EQ(saved_path(1, QStringLiteral("/d/book")), QStringLiteral("/d/book.xlsx"));
    EXPECT_EQ(saved_path(4, QStringLiteral("/d/table.txt")), QStringLiteral("/d/table.txt"));
}

TEST_F(WorkbookFiles, WithoutTheHistoricComponentEntriesTwoToFiveRefuse)
{
    const QString save_text = QStringLiteral(
        "Error: You cannot save the workbook content in this format without using the old workbook component. "
        "Please start the program with the option to generate the old workbook component and try again!");
    const QString load_text = QStringLiteral(
        "Error: You cannot load the workbook content in this format without using the old workbook component. "
        "Please start the program with the option to generate the old workbook component and try again!");
    // Entries 2 to 5 refuse both ways with fixed messages when the historic flag is false, and the
    // save creates no file.
    for (int index = 2; index <= 5; ++index) {
        const QString target = path(QStringLiteral("f%1.xls").arg(index));
        const write_result w = save_workbook_file(index, target, sample_book(), false);
        EXPECT_FALSE(w.ok);
        EXPECT_EQ(w.message, save_text);
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        const read_result r = open_workbook_file(index, test_support::data_file(QStringLiteral("workbook/two_sheets.xls")), false);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.message, load_text);
    }
}

TEST_F(WorkbookFiles, WithTheHistoricComponent)
{
    // What no library here writes names the format and writes nothing.
    for (int index : {2, 3, 5}) {
        // Entries 2, 3 and 5 fail even with the component on, and the message quotes that entry's
        // caption.
        const write_result w = save_workbook_file(index, path(QStringLiteral("f.xls")), sample_book(), true);
        EXPECT_FALSE(w.ok);
        EXPECT_TRUE(w.message.contains(QStringLiteral("\"%1\"").arg(filter_at(index)->caption))) << w.message.toStdString();
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    // Tabbed text: the active sheet.
    const write_result w = save_workbook_file(4, path(QStringLiteral("t.txt")), sample_book(), true);
    ASSERT_TRUE(w.ok) << w.message.toStdString();
    const read_result r = open_workbook_file(4, w.path, true);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(find_cell(r.book->sheets[0], 1, 1)->text, QStringLiteral("Name: Field 1"));
    EXPECT_EQ(find_cell(r.book->sheets[0], 2, 3)->value, 0.1);
    // "Excel document" writes .xlsx whatever the name says and opens it by content.
    const write_result x = save_workbook_file(1, path(QStringLiteral("book.xls")), sample_book(), false);
    ASSERT_TRUE(x.ok);
    EXPECT_EQ(x.path, path(QStringLiteral("book.xlsx")));
    EXPECT_TRUE(open_workbook_file(1, x.path, false).ok());
    EXPECT_TRUE(open_workbook_file(1, test_support::data_file(QStringLiteral("workbook/two_sheets.ods")), false).ok());
    // The entries beyond the designed six: .xlsx written and read, .ods read only, and
    // "All spreadsheets" by the extension.
    const write_result x7 = save_workbook_file(7, path(QStringLiteral("new.xlsx")), sample_book(), false);
    ASSERT_TRUE(x7.ok) << x7.message.toStdString();
    EXPECT_TRUE(open_workbook_file(7, x7.path, false).ok());
    EXPECT_TRUE(open_workbook_file(9, x7.path, false).ok());
    EXPECT_TRUE(open_workbook_file(8, test_support::data_file(QStringLiteral("workbook/two_sheets.ods")), false).ok());
    EXPECT_TRUE(open_workbook_file(9, test_support::data_file(QStringLiteral("workbook/two_sheets.ods")), false).ok());
    // "All spreadsheets" with a .txt name writes tabbed text, which entry 4 reads back.
    const write_result t9 = save_workbook_file(9, path(QStringLiteral("all.txt")), sample_book(), true);
    ASSERT_TRUE(t9.ok);
    EXPECT_TRUE(open_workbook_file(4, t9.path, true).ok());
    // Entry 8 only reads, so the save fails without creating the file.
    const write_result o8 = save_workbook_file(8, path(QStringLiteral("no.ods")), sample_book(), false);
    EXPECT_FALSE(o8.ok);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("no.ods"))));
}

TEST_F(WorkbookFiles, TheBinaryDumpGoesThroughTheModelsHook)
{
    // With no hook installed, entry 6 fails.
    EXPECT_FALSE(save_workbook_file(6, path(QStringLiteral("d.bin")), sample_book(), false).ok);
    QString written;
    // The installed pair reads into an empty book and records the path it is asked to write. The
    // save adds .bin to the path and returns the hook's own result.
    set_binary_dump_io({[](const QString&) { return read_result{book_data{}, {}}; },
                        [&](const QString& p, const book_data&) {
                            written = p;
                            return write_result{true, {}, p};
                        }});
    EXPECT_TRUE(save_workbook_file(6, path(QStringLiteral("d")), sample_book(), false).ok);
    EXPECT_EQ(written, path(QStringLiteral("d.bin")));
    EXPECT_TRUE(open_workbook_file(6, written, false).ok());
    // Reset to an empty pair so later tests run without this hook.
    set_binary_dump_io({});
}

// A sheet's cell list keeps every cell as given, packed or whole: a number packs only when
// its text is the one made back from the value; ordering keeps the later of two at a place.
TEST(CellList, KeepsEveryCellAsGivenAndOrdersByPlace)
{
    // Copies the cell, applies change to the copy and returns it, so style fields can be set
    // inside the initializer list.
    const auto with = [](cell_data c, auto change) {
        change(c);
        return c;
    };
    // 0.1 + 0.2 with its shortest text and with its 15-digit text, a number typed with a trailing
    // zero, negative zero shown as "0", TRUE with value 1, and style fields on numbers. Also an
    // empty text with a fill, a formula with an error result and a place outside the sheet.
    const std::vector<cell_data> given = {
        number_cell(3, 2, QStringLiteral("0.30000000000000004"), 0.1 + 0.2),  // shortest form
        number_cell(3, 1, QStringLiteral("0.3"), 0.1 + 0.2),                  // the model's %.15g form
        number_cell(1, 4, QStringLiteral("1.50"), 1.5),                       // as typed
        number_cell(1, 2, QStringLiteral("0"), -0.0),
        number_cell(1, 1, QStringLiteral("TRUE"), 1),
        with(number_cell(2, 7, QStringLiteral("12"), 12), [](cell_data& c) { c.fill = 0x00FFFFu; c.format.style = cell_format::fixed; }),
        with(number_cell(2, 8, QStringLiteral("13"), 13), [](cell_data& c) { c.brush = 5; c.text_colour = 0xFFu; }),
        with(text_cell(2, 3, QString()), [](cell_data& c) { c.fill = 0xFF0000u; }),
        with(text_cell(2, 1, QStringLiteral("=A1")), [](cell_data& c) { c.result_text = QStringLiteral("#N/A"); }),
        text_cell(-4, 70000, QStringLiteral("beyond")),
    };
    const auto same = [](const cell_data& a, const cell_data& b) {
        // signbit is compared too, because -0.0 == 0.0 and the "0" cell would otherwise pass even
        // if its sign were lost.
        return a.row == b.row && a.column == b.column && a.text == b.text && a.value == b.value &&
               (!a.value || std::signbit(*a.value) == std::signbit(*b.value)) && a.result_text == b.result_text &&
               a.brush == b.brush && a.format == b.format && a.fill == b.fill && a.text_colour == b.text_colour;
    };
    cell_list cells;
    for (const cell_data& c : given) cells.push_back(c);
    // Before sorting both D1 cells are kept, so the size is one more than given.
    cells.push_back(number_cell(1, 4, QStringLiteral("2"), 2));  // replaces the first at D1 when ordered
    ASSERT_EQ(cells.size(), given.size() + 1);
    for (std::size_t i = 0; i < given.size(); ++i) {
        EXPECT_TRUE(same(cells.cell(i), given[i])) << i;
        EXPECT_TRUE(same(cells[i], given[i])) << i;
        EXPECT_EQ(cells.row(i), given[i].row) << i;
    }
    // Index 0's text matches its value, so plain_number gives the value back.
    EXPECT_EQ(cells.plain_number(0), 0.1 + 0.2);
    EXPECT_FALSE(cells.plain_number(2));  // its text is its own

    // Sorting leaves one cell per place: size drops back to given.size() and the strict < holds
    // between neighbours.
    cells.sort_by_place();
    ASSERT_EQ(cells.size(), given.size());
    for (std::size_t i = 1; i < cells.size(); ++i)
        EXPECT_TRUE(std::pair(cells[i - 1].row, cells[i - 1].column) < std::pair(cells[i].row, cells[i].column)) << i;
    const std::ptrdiff_t d1 = cells.find(1, 4);
    ASSERT_GE(d1, 0);
    // The later push wins at D1.
    EXPECT_EQ(cells[std::size_t(d1)].text, QStringLiteral("2"));
    for (const cell_data& c : given)
        if (c.row != 1 || c.column != 4) {
            const std::ptrdiff_t at = cells.find(c.row, c.column);
            ASSERT_GE(at, 0) << c.row << "," << c.column;
            EXPECT_TRUE(same(cells.cell(std::size_t(at)), c)) << c.row << "," << c.column;
        }
    // B2 never appears in given, so find returns -1.
    EXPECT_EQ(cells.find(2, 2), -1);
}

}  // namespace
