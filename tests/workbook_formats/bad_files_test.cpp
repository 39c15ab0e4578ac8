// Damaged, truncated, hostile and absurd workbook files: each gives a clear message and no
// book, never a crash, and a zip bomb is refused before anything is inflated.
#include "test_support.h"
#include "test_zip.h"
#include "workbook/formats/workbook_files.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace workbook;

namespace {

// Gives an empty array when the file cannot be opened, which the isEmpty assertions below turn
// into a test failure.
QByteArray file_bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One sheet with A1 = 1.5 and a formula in B1; TheValidTestContainerReads checks that it reads as
// exactly these two cells.
QByteArray valid_xlsx()
{
    // A formula whose result was never calculated has an empty value.
    return test_zip::xlsx_with_sheet_xml("<row r=\"1\"><c r=\"A1\"><v>1.5</v></c><c r=\"B1\"><f>A1*4</f><v></v></c></row>");
}

// An OpenDocument content.xml with one automatic style of `family` holding `properties`
// (an element of the style namespace with its attributes) and one sheet.
QByteArray ods_styles(const char* family, const char* properties)
{
    // `properties` is spliced in right after "<style:", so it has to begin with the element's
    // name; callers then edit the returned text to vary the case.
    return QByteArray("<?xml version=\"1.0\"?><office:document-content "
                      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                      "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"><office:automatic-styles>"
                      "<style:style style:name=\"x1\" style:family=\"") + family + "\"><style:" + properties +
           "/></style:style></office:automatic-styles><office:body><office:spreadsheet><table:table table:name=\"S\">"
           "<table:table-row><table:table-cell/></table:table-row></table:table></office:spreadsheet></office:body>"
           "</office:document-content>";
}

// `any` calls read_spreadsheet. Every case is written to a path with no extension, so that reader
// has to tell the kind from the content: the bare xls signature gives an xls message, and plain
// text gives "neither".
enum class reader { xlsx, ods, xls, any, text };

// `bytes` is a function, so each case builds its file only when the loop runs; some capture the
// ods and xls fixtures by reference.
struct bad_case {
    const char* name;
    reader read;
    std::function<QByteArray()> bytes;
    const char* message_part;  // the message names the fault; nullptr: may read, but within the sheet
};

TEST(BadWorkbookFiles, AreRefusedWithAMessage)
{
    // Real two-sheet files from the test data, used as the base for the truncated and damaged ods
    // and xls cases.
    const QByteArray ods = file_bytes(test_support::data_file(QStringLiteral("workbook/two_sheets.ods")));
    const QByteArray xls = file_bytes(test_support::data_file(QStringLiteral("workbook/two_sheets.xls")));
    ASSERT_FALSE(ods.isEmpty());
    ASSERT_FALSE(xls.isEmpty());
    const std::vector<bad_case> cases = {
        {"empty file", reader::xlsx, [] { return QByteArray(); }, "zip"},
        {"not a spreadsheet", reader::any, [] { return QByteArray("wavenumber\tvalue\r\n1\t2\r\n"); }, "neither"},
        {"truncated xlsx", reader::xlsx, [] { return valid_xlsx().left(valid_xlsx().size() / 2); }, "truncated"},
        {"xlsx cut inside its directory", reader::any, [] { return valid_xlsx().chopped(30); }, "truncated"},
        {"damaged deflate stream", reader::xlsx,
         [] {
             QByteArray b = test_zip::xlsx_with_sheet_xml(QByteArray(2000, ' ') + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
             // Overwrites eight bytes starting 30 past the name's first mention. The case only
             // needs the reader to report damage, unlike the next one, which aims at the sheet's
             // own data.
             const int at = b.indexOf("xl/worksheets/sheet1.xml") + 30;
             for (int i = 0; i < 8; ++i) b[at + i] = char(0xFF);
             return b;
         },
         "damaged"},
        {"damaged deflate stream of the sheet itself", reader::xlsx,
         [] {
             QByteArray b = test_zip::xlsx_with_sheet_xml(QByteArray(2000, ' ') + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
             // The name's second mention is the sheet's local header; its data follows.
             const QByteArray name = "xl/worksheets/sheet1.xml";
             // The second search starts one past the first match. Adding the name's length and 4
             // more lands inside the data that follows the local header.
             const int at = b.indexOf(name, b.indexOf(name) + 1) + name.size() + 4;
             for (int i = 0; i < 8; ++i) b[at + i] = char(0xFF);
             return b;
         },
         "does not inflate"},
        {"malformed sheet xml", reader::xlsx, [] { return test_zip::xlsx_with_sheet_xml("<row r=\"1\"><c r=\"A1\"><v>1</c>"); }, "damaged"},
        {"zip of something else", reader::xlsx,
         [] { return test_zip::build({{QStringLiteral("readme.txt"), "hello"}}); }, "not of this kind"},
        {"zip bomb: one part inflating to 513 MiB", reader::xlsx,
         [] {
             // Per the case's name, this part inflates to 513 MiB from 1 MiB of spaces; it must be
             // refused from its sizes before it is inflated.
             test_zip::part bomb{QStringLiteral("xl/worksheets/sheet1.xml"), {}, true, QByteArray(1 << 20, ' '), 513};
             return test_zip::build({{QStringLiteral("[Content_Types].xml"), "<Types/>"}, bomb});
         },
         "more than the limit"},
        {"zip bomb: parts inflating to more than 1 GiB together", reader::xlsx,
         [] {
             std::vector<test_zip::part> parts{{QStringLiteral("[Content_Types].xml"), "<Types/>"}};
             for (int i = 0; i < 3; ++i) {
                 // Both headers claim 400 MiB of a part that inflates to 400 KiB; the
                 // ratio stays below what deflate can reach.
                 QByteArray noise(400 << 10, '\0');
                 std::uint32_t x = 12345u + std::uint32_t(i);
                 // A per-part seed and a multiply-and-add step fill the 400 KiB with pseudo-random
                 // bytes that deflate cannot shrink much.
                 for (char& ch : noise) ch = char((x = x * 1103515245u + 12345u) >> 24);
                 test_zip::part p{QStringLiteral("xl/media/p%1.xml").arg(i), noise, true};
                 // 400 << 20 is 400 MiB. Three parts claim 1200 MiB, more than 1 GiB, while no
                 // single part looks like a bomb, so the refusal has to come from the total.
                 p.claimed_size = 400ll << 20;
                 parts.push_back(p);
             }
             return test_zip::build(parts);
         },
         "in all"},
        {"zip directory claiming 4 GiB - 1 for a small part", reader::xlsx,
         [] {
             test_zip::part p{QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet/>", true};
             // A twelve-byte part whose directory entry claims a size just below the 32-bit
             // maximum must still run into the size limit.
             p.claimed_size = 0xFFFFFFFEll;
             return test_zip::build({{QStringLiteral("[Content_Types].xml"), "<Types/>"}, p});
         },
         "limit"},
        {"zip of 20000 parts", reader::xlsx,
         [] {
             std::vector<test_zip::part> parts;
             // 20000 one-byte parts: small in bytes, but too many entries.
             for (int i = 0; i < 20000; ++i) parts.push_back({QStringLiteral("p%1").arg(i), "x"});
             return test_zip::build(parts);
         },
         "too many parts"},
        // A directory that hides entries from the check is refused.
        {"zip directory declaring fewer parts than it holds", reader::xlsx,
         [] {
             QByteArray b = valid_xlsx();
             const int end = b.lastIndexOf(QByteArray("PK\x05\x06", 4));
             // Overwrites the end record's bytes at offsets 8 and 10 from its signature with 2, so
             // that, as the case's name says, the record declares fewer parts than the directory
             // holds.
             b[end + 8] = b[end + 10] = 2;
             return b;
         },
         "more parts than it declares"},
        {"end-record signature inside the archive comment", reader::xlsx,
         [] {
             QByteArray b = valid_xlsx();
             const QByteArray comment = QByteArray("PK\x05\x06", 4) + QByteArray(30, 'x');
             // The end record's last two bytes are the comment length; 4 + 30 = 34 makes the
             // appended bytes its comment. That comment itself begins with the end-record
             // signature, so searching backward for the signature lands inside the comment.
             b[b.size() - 2] = char(comment.size());
             return b + comment;
         },
         "directory is missing"},
        {"end record whose disk number hides its signature from a backward match", reader::xlsx,
         [] {
             QByteArray b = valid_xlsx();
             const int end = b.lastIndexOf(QByteArray("PK\x05\x06", 4));
             b[end + 4] = 0x05;
             b[end + 5] = 0x06;
             return b;
         },
         "directory is missing"},
        {"row beyond 1,048,576", reader::xlsx,
         [] { return test_zip::xlsx_with_sheet_xml("<row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c></row>"); },
         "beyond the sheet limits"},
        {"column beyond XFD", reader::xlsx,
         [] { return test_zip::xlsx_with_sheet_xml("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"); }, "beyond the sheet limits"},
        {"absurd cell reference", reader::xlsx,
         [] { return test_zip::xlsx_with_sheet_xml("<row r=\"1\"><c r=\"ZZZZZZZZ99999999999\"><v>1</v></c></row>"); },
         "beyond the sheet limits"},
        {"shared string index out of range", reader::xlsx,
         [] { return test_zip::xlsx_with_sheet_xml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row>"); },
         "refers to a text the file does not hold"},
        // Markup that ends inside a tag or holds a stray "&" is no XML.
        {"xlsx sheet ending inside a quoted value with an entity", reader::xlsx,
         [] {
             // The sheet part ends in the middle of an attribute value, just after an entity.
             return test_zip::xlsx_with_sheet_part(
                 "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                 "xmlns:r=\"http://sch &amp;x");
         },
         "not well-formed XML"},
        {"xlsx sheet ending inside its XML declaration", reader::xlsx,
         [] { return test_zip::xlsx_with_sheet_part("<?x s=\"&p;"); }, "not well-formed XML"},
        {"xlsx sheet whose stray ampersand runs to a semicolon past its tag", reader::xlsx,
         [] { return test_zip::xlsx_with_sheet_part("<x v=\"&\"?>;"); }, "not well-formed XML"},
        // Column and row styles of another kind, nameless styles: they only miss their look.
        {"ods column naming a style of no family", reader::ods,
         [] {
             QByteArray c = ods_styles("", "text-properties");
             // Drops the family attribute and adds a column that names style x1.
             c.replace(" style:family=\"\"", "").replace("<table:table-row>", "<table:table-column table:style-name=\"x1\"/><table:table-row>");
             return test_zip::ods_with_content(c);
         },
         nullptr},
        {"ods column without a style where a nameless style exists", reader::ods,
         [] {
             QByteArray c = ods_styles("table-cell", "text-properties");
             // Removes the style's name, leaving it nameless, and adds a column that names no
             // style.
             c.replace(" style:name=\"x1\"", "").replace("<table:table-row>", "<table:table-column/><table:table-row>");
             return test_zip::ods_with_content(c);
         },
         nullptr},
        {"ods cell after a table inside a table", reader::ods,
         [] {
             QByteArray c = ods_styles("table-cell", "text-properties");
             // Puts an empty table inside the row, ahead of the cell.
             c.replace("<table:table-row><table:table-cell/>",
                       "<table:table-row><table:table table:name=\"T\"></table:table><table:table-cell/>");
             return test_zip::ods_with_content(c);
         },
         "table inside a table"},
        {"ods cell outside any table", reader::ods,
         [] {
             return test_zip::ods_with_content(
                 "<f xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"><table:table-header-rows>"
                 "<table:table-row><table:table-cell></table:table-cell></table:table-row></table:table-header-rows></f>");
         },
         "outside any table"},
        {"ods content ending inside a quoted value with an entity", reader::ods,
         [] { return test_zip::ods_with_content("<?xml version=\"1.0\"?><office:document-content a=\"&amp;b"); },
         "not well-formed XML"},
        {"ods column properties in a style of an unknown kind", reader::ods,
         [] { return test_zip::ods_with_content(ods_styles("loext-column", "table-column-properties style:column-width=\"2cm\"")); },
         nullptr},
        {"ods row properties in a cell style", reader::ods,
         [] { return test_zip::ods_with_content(ods_styles("table-cell", "table-row-properties style:row-height=\"1cm\"")); },
         nullptr},
        {"ods column properties under another prefix", reader::ods,
         [] {
             QByteArray c = ods_styles("table-row", "table-column-properties style:column-width=\"2cm\"");
             // Rebinds the style namespace to the prefix "s". Replacing "style:" also changes the
             // URN's "xmlns:style:1.0" into "xmlns:s:1.0", and the third replace puts the URN
             // back.
             c.replace("xmlns:style=", "xmlns:s=").replace("style:", "s:").replace("xmlns:s:1.0", "xmlns:style:1.0");
             return test_zip::ods_with_content(c);
         },
         nullptr},
        {"truncated ods", reader::ods, [&] { return ods.left(ods.size() - 40); }, "truncated"},
        {"ods with a broken content.xml", reader::ods,
         [] {
             // content.xml stops inside an open tag.
             return test_zip::build({{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                                     {QStringLiteral("content.xml"), "<office:document-content><office:body><table:table"}});
         },
         "damaged"},
        {"ods repeating rows beyond the sheet", reader::ods,
         [] {
             // 2,000,000 repeated rows that hold a value would put cells past the sheet's
             // 1,048,576 rows.
             return test_zip::build(
                 {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                  {QStringLiteral("content.xml"),
                   "<?xml version=\"1.0\"?><office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                   "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"><office:body><office:spreadsheet>"
                   "<table:table table:name=\"S\"><table:table-row table:number-rows-repeated=\"2000000\">"
                   "<table:table-cell office:value-type=\"float\" office:value=\"1\"/></table:table-row></table:table>"
                   "</office:spreadsheet></office:body></office:document-content>"}});
         },
         "lies beyond the sheet limits"},
        {"ods repeating empty rows to the sheet's end, as LibreOffice writes them", reader::ods,
         [] {
             // Row 1 plus 1,048,575 repeated rows ends exactly at row 1,048,576, and the repeated
             // rows hold only empty cells, so this must read.
             return test_zip::build(
                 {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                  {QStringLiteral("content.xml"),
                   "<?xml version=\"1.0\"?><office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                   "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"><office:body><office:spreadsheet>"
                   "<table:table table:name=\"S\"><table:table-row><table:table-cell office:value-type=\"float\" office:value=\"1\"/>"
                   "</table:table-row><table:table-row table:number-rows-repeated=\"1048575\"><table:table-cell "
                   "table:number-columns-repeated=\"16384\"/></table:table-row></table:table>"
                   "</office:spreadsheet></office:body></office:document-content>"}});
         },
         nullptr},
        {"truncated xls", reader::xls, [&] { return xls.left(xls.size() / 2); }, "damaged or truncated"},
        {"xls signature before garbage", reader::any,
         [] { return QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(4096, '\x5A'); },
         "damaged or truncated"},
        {"xls with a damaged directory", reader::xls,
         [&] {
             QByteArray b = xls;
             // Overwrites 32 bytes starting at offset 0x30 of the real file.
             for (int i = 0x30; i < 0x50; ++i) b[i] = char(0xEE);
             return b;
         },
         "damaged or truncated"},
        {"Excel 4 worksheet (a bare BIFF4 stream)", reader::xls,
         [] { return QByteArray("\x09\x04\x06\x00\x00\x00\x10\x00", 8) + QByteArray(64, '\0'); }, "Excel 2, 3 or 4"},
        {"tabbed text wider than 16,384 columns", reader::text, [] { return QByteArray(16384, '\t') + "x\r\n"; }, "16384 fields"},
    };
    QTemporaryDir dir;
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reuses the same extensionless path. Truncate clears the previous case's bytes,
        // and the inner block closes the file before it is read.
        const QString path = dir.filePath(QStringLiteral("bad"));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes());
        }
        read_result r;
        switch (c.read) {
        case reader::xlsx: r = read_xlsx(path); break;
        case reader::ods: r = read_ods(path); break;
        case reader::xls: r = read_xls(path); break;
        case reader::any: r = read_spreadsheet(path); break;
        case reader::text: r = read_tabbed_text(path); break;
        }
        // Cases with no message part must read, and every cell must stay within max_rows; this is
        // what checks the rows repeated to the sheet's end.
        if (!c.message_part) {
            // These read, within the sheet's limits.
            ASSERT_TRUE(r.ok()) << r.message.toStdString();
            for (const auto& cell : r.book->sheets[0].cells) EXPECT_LE(cell.row, max_rows);
            continue;
        }
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.message.isEmpty());
        // Failing is not enough: the message must name the fault.
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.message_part))) << r.message.toStdString();
    }
}

TEST(BadWorkbookFiles, TheValidTestContainerReads)
{
    // The broken cases above are broken for the reason they name, not for a faulty builder.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ok.xlsx"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(valid_xlsx());
    f.close();
    const read_result r = read_xlsx(path);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    ASSERT_EQ(r.book->sheets.size(), 1u);
    ASSERT_EQ(r.book->sheets[0].cells.size(), 2u);
    EXPECT_EQ(r.book->sheets[0].cells[0].value, 1.5);
    EXPECT_EQ(r.book->sheets[0].cells[1].text, QStringLiteral("=A1*4"));
    // With no stored result, the formula cell keeps its '=' text and has no value.
    EXPECT_FALSE(r.book->sheets[0].cells[1].value.has_value());

    // Column and row properties in styles of their own kind pass the check.
    const QString ods = dir.filePath(QStringLiteral("ok.ods"));
    // Each family here is paired with the properties of its own kind; both must read without
    // complaint.
    for (const auto& [family, properties] : {std::pair{"table-column", "table-column-properties style:column-width=\"2cm\""},
                                             std::pair{"table-row", "table-row-properties style:row-height=\"1cm\""}}) {
        QFile o(ods);
        ASSERT_TRUE(o.open(QIODevice::WriteOnly | QIODevice::Truncate));
        o.write(test_zip::ods_with_content(ods_styles(family, properties)));
        o.close();
        const read_result s = read_ods(ods);
        EXPECT_TRUE(s.ok()) << family << ": " << s.message.toStdString();
    }
}

TEST(BadWorkbookFiles, MissingFilesAndFolders)
{
    for (const read_result& r : {read_xlsx(QStringLiteral("/nonexistent/a.xlsx")), read_ods(QStringLiteral("/nonexistent/a.ods")),
                                 read_xls(QStringLiteral("/nonexistent/a.xls")), read_spreadsheet(QStringLiteral("/nonexistent/a")),
                                 read_tabbed_text(QStringLiteral("/nonexistent/a.txt"))}) {
        EXPECT_FALSE(r.ok());
        // Each reader's message includes the path it could not open.
        EXPECT_TRUE(r.message.contains(QStringLiteral("/nonexistent/a"))) << r.message.toStdString();
    }
    book_data book;
    // One empty sheet named S gives the writers a valid book, so the folder that does not exist is
    // the only reason they can fail.
    book.sheets.push_back({QStringLiteral("S"), {}});
    EXPECT_FALSE(write_xlsx(QStringLiteral("/nonexistent/a.xlsx"), book).ok);
    // Writer results carry an `ok` member, unlike read_result's ok().
    EXPECT_FALSE(write_tabbed_text(QStringLiteral("/nonexistent/a.txt"), book).ok);
}

}  // namespace
