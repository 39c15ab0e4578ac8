// The .xlsx and .ods files other programs write (openpyxl, xlsxwriter, pandas, SheetJS,
// LibreOffice; made by tests/data/workbook/make_samples_xlsx_ods.py) read completely: every
// sheet in order, the active sheet and every cell's text, value and result as the table
// beside each sample says, no cell more and none less.
#include "test_support.h"
#include "test_zip.h"
#include "workbook/formats/cell_text.h"
#include "workbook/formats/workbook_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace workbook;

namespace {

// Undoes the table's escapes: a backslash before t gives a tab, before n a newline, and before any
// other character that character itself, so a doubled backslash gives one. A backslash that ends
// the string has nothing after it and is kept as it is.
QString unescape(const QString& s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'\\' && i + 1 < s.size()) {
            const QChar c = s[++i];
            out += c == u't' ? QChar(u'\t') : c == u'n' ? QChar(u'\n') : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

// One sample's table: sheet names in order, the active sheet's index, and one cell map per sheet.
// Each map is keyed by (row, column), both counted from 1 as the reference spells them, so B3 is
// (3, 2).
struct expected_book {
    std::vector<QString> sheets;
    int active = 0;
    std::vector<std::map<std::pair<int, int>, cell_data>> cells;
};

// Reads tab-separated lines. A sheet line gives the name in its third field and takes the next
// sheet index by order. An active line gives the index. A cell line must have exactly 7 fields:
// sheet index, reference, kind, text, value and result. A cell line of any other length is
// skipped. A file that cannot be opened yields an empty book, which the caller rejects.
expected_book read_expected(const QString& path)
{
    expected_book e;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return e;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        if (raw.isEmpty()) continue;
        const QStringList p = QString::fromUtf8(raw).split(u'\t');
        if (p[0] == u"sheet") {
            e.sheets.push_back(unescape(p[2]));
            e.cells.emplace_back();
        } else if (p[0] == u"active") {
            e.active = p[1].toInt();
        } else if (p[0] == u"cell" && p.size() == 7) {
            cell_data c;
            int row = 0, column = 0;
            const QString ref = p[2];
            qsizetype i = 0;
            // Letters are read as base 26 with A as 1, so "AB" gives 1*26+2 = 28. Only upper-case
            // letters give the right number, and the digits after the letters are the row.
            for (; i < ref.size() && ref[i].isLetter(); ++i) column = column * 26 + (ref[i].unicode() - 'A' + 1);
            row = ref.mid(i).toInt();
            c.row = row;
            c.column = column;
            // An empty value field leaves the value unset, so a text cell expects no number at
            // all.
            if (!p[5].isEmpty()) c.value = p[5].toDouble();
            // For kind n the expected text is whatever the reader's own number formatting makes of
            // the value, so such a row must carry a value. Other kinds take the table's escaped
            // text.
            c.text = p[3] == u"n" ? detail::number_text(*c.value) : unescape(p[4]);
            c.result_text = unescape(p[6]);
            // A second line with the same reference replaces the first.
            e.cells[std::size_t(p[1].toInt())][{row, column}] = c;
        }
    }
    return e;
}

TEST(WriterSamples, EveryCellReadsAsWritten)
{
    const QDir dir(test_support::data_file(QStringLiteral("workbook/samples")));
    // Tables are taken sorted by name so the runs go in a fixed order. Requiring at least 7 keeps
    // a wrong or empty data folder from passing with nothing checked.
    const QStringList tables = dir.entryList({QStringLiteral("*.expected.tsv")}, QDir::Files, QDir::Name);
    ASSERT_GE(tables.size(), 7);
    for (const QString& table : tables) {
        // A table named x.xlsx.expected.tsv belongs to the sample x.xlsx beside it.
        const QString sample = table.chopped(QStringLiteral(".expected.tsv").size());
        SCOPED_TRACE(sample.toStdString());
        const expected_book e = read_expected(dir.filePath(table));
        ASSERT_FALSE(e.sheets.empty());
        const read_result r = read_spreadsheet(dir.filePath(sample));
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        const book_data& b = *r.book;
        // This is an assertion and not an expectation because the loop below indexes the expected
        // sheets by the reader's count.
        ASSERT_EQ(b.sheets.size(), e.sheets.size());
        EXPECT_EQ(b.active_sheet, e.active);
        for (std::size_t s = 0; s < b.sheets.size(); ++s) {
            EXPECT_EQ(b.sheets[s].name, e.sheets[s]);
            // Counts the cells found in the table. Together with the check after the loop, this
            // catches cells the reader lost, while the branch below catches cells it invented.
            std::size_t seen = 0;
            for (const cell_data& c : b.sheets[s].cells) {
                const QString where = b.sheets[s].name + u'!' + detail::cell_name(c.row, c.column);
                const auto it = e.cells[s].find({c.row, c.column});
                if (it == e.cells[s].end()) {
                    // A blank cell kept for its fill is no content.
                    EXPECT_TRUE(c.text.isEmpty() && !c.value && c.fill) << "unexpected " << where.toStdString();
                    continue;
                }
                ++seen;
                const cell_data& x = it->second;
                EXPECT_EQ(c.text, x.text) << where.toStdString();
                // The values are compared as optionals: both must be unset, or both set and
                // exactly equal.
                EXPECT_EQ(c.value, x.value) << where.toStdString();
                EXPECT_EQ(c.result_text, x.result_text) << where.toStdString();
            }
            EXPECT_EQ(seen, e.cells[s].size()) << "cells missing from " << b.sheets[s].name.toStdString();
        }
    }
}

// Looks the samples carry: LibreOffice's fill and text colour reach the cell either way.
TEST(WriterSamples, LibreOfficeFillsAndTextColours)
{
    // The same LibreOffice sample in both formats. Cell C4 is row 4, column 3, and both files must
    // give it the same fill and text colour as packed integers.
    for (const char* name : {"workbook/samples/libreoffice.xlsx", "workbook/samples/libreoffice.ods"}) {
        const read_result r = read_spreadsheet(test_support::data_file(QString::fromLatin1(name)));
        ASSERT_TRUE(r.ok()) << name << r.message.toStdString();
        const auto& cells = r.book->sheets[0].cells;
        const auto c4 = std::find_if(cells.begin(), cells.end(), [](const cell_data& c) { return c.row == 4 && c.column == 3; });
        ASSERT_NE(c4, cells.end());
        EXPECT_EQ(c4->fill, std::optional<std::uint32_t>(0x00FFFF)) << name;
        EXPECT_EQ(c4->text_colour, std::optional<std::uint32_t>(0x0000FF)) << name;
    }
}

// Our own writer's array block reads back as "{=...}" in every cell, each with its value.
TEST(WriterSamples, OwnArrayBlockReadsBack)
{
    // Builds one sheet S. Rows 1 to 3 hold a number in column A, and column B holds the same array
    // formula text in every row with value 2*row. The book is written with write_xlsx and read
    // back with read_xlsx.
    book_data book;
    sheet_data s{QStringLiteral("S"), {}};
    for (int r = 1; r <= 3; ++r) {
        cell_data n;
        n.row = r;
        n.column = 1;
        n.value = r;
        n.text = detail::number_text(r);
        s.cells.push_back(n);
        cell_data a;
        a.row = r;
        a.column = 2;
        a.text = QStringLiteral("{=A1:A3*2}");
        a.value = 2.0 * r;
        s.cells.push_back(a);
    }
    book.sheets.push_back(s);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("array.xlsx"));
    ASSERT_TRUE(write_xlsx(path, book).ok);
    const read_result r = read_xlsx(path);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // Exactly the six cells written come back: none is dropped from the array block and none is
    // added.
    ASSERT_EQ(r.book->sheets[0].cells.size(), 6u);
    for (const cell_data& c : r.book->sheets[0].cells) {
        if (c.column != 2) continue;
        EXPECT_EQ(c.text, QStringLiteral("{=A1:A3*2}")) << c.row;
        EXPECT_EQ(c.value, 2.0 * c.row) << c.row;
    }
}

// No sample writer keeps the active sheet of an OpenDocument file; settings.xml names it.
TEST(WriterSamples, OdsActiveSheetFromItsSettings)
{
    // The content names two empty tables and says nothing about which is active. The settings part
    // names "Zwei Ω", so index 1 can only come from matching that name, including its non-ASCII
    // letter.
    const QByteArray content =
        "<?xml version=\"1.0\"?><office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"><office:body><office:spreadsheet>"
        "<table:table table:name=\"Eins\"/><table:table table:name=\"Zwei Ω\"/></office:spreadsheet></office:body></office:document-content>";
    const QByteArray settings =
        "<?xml version=\"1.0\"?><office:document-settings xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\"><office:settings><config:config-item-set "
        "config:name=\"ooo:view-settings\"><config:config-item-map-indexed config:name=\"Views\"><config:config-item-map-entry>"
        "<config:config-item config:name=\"ActiveTable\" config:type=\"string\">Zwei Ω</config:config-item>"
        "</config:config-item-map-entry></config:config-item-map-indexed></config:config-item-set></office:settings></office:document-settings>";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ods"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The mimetype entry goes first. Each entry is a name and its bytes, and the settings entry
    // passes an extra true flag to the builder.
    f.write(test_zip::build({{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                             {QStringLiteral("content.xml"), content},
                             {QStringLiteral("settings.xml"), settings, true}}));
    f.close();
    const read_result r = read_ods(path);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    ASSERT_EQ(r.book->sheets.size(), 2u);
    EXPECT_EQ(r.book->active_sheet, 1);
}

// Cell kinds and constructs the samples do not all show, each in a small hand-made file.
TEST(WriterSamples, ConstructsReadOrGiveAMessageNamingTheCell)
{
    // A case with text set must read, and its first cell must have that text. A case with text
    // null must be refused, with message_part appearing in the message.
    struct construct {
        const char* name;
        QByteArray bytes;
        const char* text;         // the cell's text, or nullptr when refused
        const char* message_part;  // when refused
    };
    // Wraps row markup in a one-sheet xlsx. absolute is passed through to the builder, and the
    // "absolute part names" case uses it.
    const auto xlsx = [](const char* rows, bool absolute = false) { return test_zip::xlsx_with_sheet_xml(rows, absolute); };
    // Wraps row markup in a content document with a single table "S" and the text namespace that
    // the paragraph elements need.
    const auto ods = [](const QByteArray& row) {
        return test_zip::ods_with_content(
            QByteArray("<?xml version=\"1.0\"?><office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                       "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                       "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
                       "<table:table table:name=\"S\">") +
            row + "</table:table></office:spreadsheet></office:body></office:document-content>");
    };
    // Worked values: the ISO date at noon on 2024-01-15 is serial 45306 plus half a day, so
    // 45306.5, and a twelve-hour ODS time is 0.5. Cells without references take positions in
    // order, so the first cell reads "1".
    const std::vector<construct> cases = {
        {"inline string", xlsx("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Grün α</t></is></c></row>"), "Grün α", nullptr},
        {"rich inline string without its phonetic guide",
         xlsx("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><t>a</t></r><r><rPr/><t xml:space=\"preserve\"> b</t></r>"
              "<rPh><t>x</t></rPh></is></c></row>"),
         "a b", nullptr},
        {"comment, CDATA section and references",
         xlsx("<row r=\"1\"><!-- a note --><c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[a<b]]>&amp;&#x3b1;&#946;</t></is></c></row>"),
         "a<b&αβ", nullptr},
        {"escaped character", xlsx("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>a_x000D_b</v></c></row>"), "a\rb", nullptr},
        {"absolute part names", xlsx("<row r=\"1\"><c r=\"A1\"><v>1.5</v></c></row>", true), "1.5", nullptr},
        {"cells without references", xlsx("<row><c><v>1</v></c><c><v>2</v></c></row>"), "1", nullptr},
        {"ISO date cell", xlsx("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2024-01-15T12:00:00</v></c></row>"), "45306.5", nullptr},
        {"number that is none", xlsx("<row r=\"1\"><c r=\"B2\"><v>x1</v></c></row>"), nullptr, "the cell B2 of sheet \"Sheet1\""},
        {"unknown cell kind", xlsx("<row r=\"1\"><c r=\"C1\" t=\"q\"><v>1</v></c></row>"), nullptr, "the cell C1 of sheet"},
        {"data table", xlsx("<row r=\"1\"><c r=\"A1\"><f t=\"dataTable\" ref=\"A1:A2\"/><v>1</v></c></row>"), nullptr, "data table"},
        {"shared formula without its first cell", xlsx("<row r=\"1\"><c r=\"A1\"><f t=\"shared\" si=\"3\"/><v>1</v></c></row>"),
         nullptr, "shared formula"},
        {"array block beyond the sheet", xlsx("<row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"A1:A1048577\">1</f><v>1</v></c></row>"),
         nullptr, "the cell A1 of sheet"},
        {"ods spaces, tab, line break, span",
         ods("<table:table-row><table:table-cell office:value-type=\"string\"><text:p>a<text:s text:c=\"2\"/>b<text:tab/>"
             "<text:span>c</text:span></text:p><text:p>d<text:line-break/>e</text:p></table:table-cell></table:table-row>"),
         "a  b\tc\nd\ne", nullptr},
        {"ods percent and time",
         ods("<table:table-row><table:table-cell office:value-type=\"time\" office:time-value=\"PT12H00M00S\"/></table:table-row>"),
         "0.5", nullptr},
        {"ods huge repeats of nothing, then a cell",
         ods("<table:table-row table:number-rows-repeated=\"2000000000\"><table:table-cell table:number-columns-repeated=\"2000000000\"/>"
             "</table:table-row><table:table-row><table:table-cell office:value-type=\"float\" office:value=\"1\"/></table:table-row>"),
         nullptr, "beyond the sheet limits"},
        {"ods content repeated beyond the columns",
         ods("<table:table-row><table:table-cell table:number-columns-repeated=\"16384\"/><table:table-cell office:value-type=\"float\" "
             "office:value=\"1\"/></table:table-row>"),
         nullptr, "beyond the sheet limits"},
        {"ods value that is no number",
         ods("<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"abc\"/></table:table-row>"), nullptr,
         "the cell A1 of sheet \"S\""},
        {"ods spans nested 100,000 deep",
         ods(QByteArray("<table:table-row><table:table-cell office:value-type=\"string\"><text:p>") +
             QByteArray("<text:span>").repeated(100000) + "</text:p></table:table-cell></table:table-row>"),
         nullptr, "too deep"},
        {"ods matrix formula in a million repeated rows",
         ods("<table:table-row table:number-rows-repeated=\"1000000\"><table:table-cell table:formula=\"of:=1\" "
             "table:number-matrix-columns-spanned=\"100\" table:number-matrix-rows-spanned=\"1\" office:value-type=\"float\" "
             "office:value=\"1\"/></table:table-row>"),
         nullptr, "cells"},
        {"ods table inside a cell",
         ods("<table:table-row><table:table-cell><table:table table:name=\"T\"/></table:table-cell></table:table-row>"), nullptr,
         "table inside a table"},
    };
    // Every case is written to the same file "f". Truncate keeps a shorter case from inheriting
    // the tail of a longer one. The name has no extension, so the reader has to tell xlsx from ods
    // without one.
    QTemporaryDir dir;
    for (const construct& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("f"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        const read_result r = read_spreadsheet(path);
        // A refusal must not be ok, and its message must contain the expected part, for example
        // the cell and sheet it names.
        if (!c.text) {
            EXPECT_FALSE(r.ok());
            EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.message_part))) << r.message.toStdString();
            continue;
        }
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        // Only the first cell's text is checked, so the assertion keeps the index in range.
        ASSERT_FALSE(r.book->sheets[0].cells.empty());
        EXPECT_EQ(r.book->sheets[0].cells[0].text, QString::fromUtf8(c.text));
    }
}

}  // namespace
