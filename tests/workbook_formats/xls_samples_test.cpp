// The .xls reader on files written by xlwt, LibreOffice and SheetJS (BIFF8 and BIFF5):
// every cell of every sample against the table their making script wrote, and bounded
// messages for damaged, encrypted and forged files.
#include "compound_file_builder.h"
#include "test_support.h"
#include "workbook/formats/workbook_files.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <bit>
#include <charconv>
#include <functional>
#include <map>

using namespace workbook;

namespace {

// Path of a file in the xls sample folder of the test data.
QString sample(const QString& name) { return test_support::data_file(QStringLiteral("workbook/xls/") + name); }

// Turns a column counted from 1 into letters, in base 26 with no zero digit. Column 28 gives 27%26
// = 1, so B, then (28-1)/26 = 1, so A in front: "AB". cell_ref(3, 2) is "B3", and a column of 0 or
// less gives no letters.
QString cell_ref(int row, int column)
{
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

// The table's strings as written: the text, the value in shortest form (empty when there is none),
// and the formula's result text.
struct expected_cell {
    QString text, value, result;
};

// active stays -1 unless the table has an active line for this book. Cells are keyed by sheet
// index and reference.
struct expected_book {
    std::map<int, QString> sheet_names;
    int active = -1;
    std::map<std::pair<int, QString>, expected_cell> cells;  // (sheet, "B3")
};

// Skips the header line, then reads 7 fields per line: file, sheet index, sheet name, a reference
// or the word active, text, value and result. A line of another length is reported with its index,
// and reading goes on. If the file cannot be opened, the result is an empty map, which the
// caller's count check fails.
std::map<QString, expected_book> expected_books()
{
    QFile f(sample(QStringLiteral("expected_cells.tsv")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    std::map<QString, expected_book> books;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty()) continue;
        const QStringList f = QString::fromUtf8(lines[i]).split(u'\t');
        if (f.size() != 7) {
            ADD_FAILURE() << "bad line " << i;
            continue;
        }
        expected_book& b = books[f[0]];
        const int sheet = f[1].toInt();
        b.sheet_names[sheet] = f[2];
        if (f[3] == QLatin1String("active")) b.active = sheet;
        else b.cells[{sheet, f[3]}] = {f[4], f[5], f[6]};
    }
    return books;
}

// Writes the value in the shortest form that reads back to the same double, so 5.0 gives "5" and
// 1.23 gives "1.23". This lets the comparison be exact text against the table's field. No value
// gives the empty string.
QString value_text(const std::optional<double>& v)
{
    if (!v) return {};
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, *v);
    return QString::fromLatin1(buffer, int(r.ptr - buffer));
}

TEST(XlsSamples, EveryCellOfEveryWritersSampleReads)
{
    const auto books = expected_books();
    // One table entry per sample file.
    ASSERT_EQ(books.size(), 4u);  // xlwt, LibreOffice, SheetJS BIFF8 and BIFF5
    for (const auto& [file, want] : books) {
        SCOPED_TRACE(file.toStdString());
        const read_result r = read_xls(sample(file));
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        ASSERT_EQ(r.book->sheets.size(), want.sheet_names.size());
        EXPECT_EQ(r.book->active_sheet, want.active);
        // Counts matched cells across all sheets of a book, then checks them against the table's
        // total for that book.
        std::size_t seen = 0;
        for (std::size_t s = 0; s < r.book->sheets.size(); ++s) {
            const sheet_data& sheet = r.book->sheets[s];
            EXPECT_EQ(sheet.name, want.sheet_names.at(int(s)));
            for (const cell_data& c : sheet.cells) {
                const QString ref = cell_ref(c.row, c.column);
                const auto found = want.cells.find({int(s), ref});
                if (found == want.cells.end()) {
                    // Here every cell the reader gives must be in the table. Unlike the xlsx
                    // samples, no blank cell kept for its fill is excused.
                    ADD_FAILURE() << "unexpected cell " << s << " " << ref.toStdString() << " " << c.text.toStdString();
                    continue;
                }
                ++seen;
                const expected_cell& e = found->second;
                EXPECT_EQ(c.text, e.text) << ref.toStdString();
                EXPECT_EQ(value_text(c.value), e.value) << ref.toStdString() << " " << c.text.toStdString();
                EXPECT_EQ(c.result_text, e.result) << ref.toStdString() << " " << c.text.toStdString();
            }
        }
        EXPECT_EQ(seen, want.cells.size()) << "cells missing";
    }
}

// Real .xls files among the shared fixtures, when there are any: each reads or gives a message.
TEST(XlsSamples, FixturesReadOrGiveAMessage)
{
    if (!test_support::fixtures_present()) GTEST_SKIP() << "no fixtures";
    int seen = 0;
    QDirIterator it(test_support::fixtures_folder(), {QStringLiteral("*.xls"), QStringLiteral("*.XLS")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        ++seen;
        const read_result r = read_xls(path);
        // A fixture passes if it reads, or if the reader refuses it with a message that starts
        // "Cannot read". It never passes by crashing or by giving an unlabelled failure.
        EXPECT_TRUE(r.ok() || r.message.startsWith(QStringLiteral("Cannot read"))) << path.toStdString();
        if (r.ok()) {
            EXPECT_FALSE(r.book->sheets.empty()) << path.toStdString();
        }
    }
    // None among them today: the walk passes, and checks them once they come.
    RecordProperty("xls_fixtures", seen);
}

// ---- books built record by record ----------------------------------------------------

QByteArray le16(int v) { return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF); }
// Little-endian 32-bit value, low half first.
QByteArray le32(std::uint32_t v) { return le16(int(v & 0xFFFF)) + le16(int(v >> 16)); }
// The IEEE bit pattern of the double in 8 little-endian bytes, as BIFF stores numbers.
QByteArray f64(double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    return le32(std::uint32_t(bits)) + le32(std::uint32_t(bits >> 32));
}
// A BIFF record: 16-bit type, 16-bit data length, then the data.
QByteArray rec(int type, const QByteArray& data) { return le16(type) + le16(int(data.size())) + data; }
// UTF-16 code units, each written low byte first.
QByteArray wide(const QString& s)
{
    QByteArray b;
    for (QChar c : s) b += le16(c.unicode());
    return b;
}
// BIFF8 texts: 16-bit count, flags, characters (8-bit when all are Latin-1).
QByteArray ustr(const QString& s, bool short_count = false)
{
    // The count is of UTF-16 units. Text whose units are all below 256 is stored one byte each
    // with flag 0, so "ß" stays 8-bit. Otherwise it is stored in 16-bit units with flag 1. "abc"
    // gives 03 00 00 a b c. short_count writes a one-byte count, as the sheet names here use.
    bool latin1 = std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 256; });
    QByteArray b = short_count ? QByteArray(1, char(s.size())) : le16(int(s.size()));
    b += char(latin1 ? 0 : 1);
    return b + (latin1 ? s.toLatin1() : wide(s));
}
// Cell header: row and column counted from 0, then XF index 15.
QByteArray cell_head(int row, int column) { return le16(row) + le16(column) + le16(15); }
// FORMULA record: the cell header, an 8-byte result, 16-bit flags and 32 bits of zero, then the
// token length and the tokens.
QByteArray formula(int row, int column, const QByteArray& result, const QByteArray& tokens)
{
    return rec(0x0006, cell_head(row, column) + result + le16(0) + le32(0) + le16(int(tokens.size())) + tokens);
}
QByteArray special_result(int kind, int value = 0)
{
    // An 8-byte result whose last two bytes are FF FF marks it as no number. The kind byte is used
    // here as 0 for a text that follows in a STRING record, 1 for a boolean, 2 for an error and 3
    // for no result, with value carrying the boolean or error code.
    return QByteArray(1, char(kind)) + '\0' + char(value) + QByteArray(3, '\0') + "\xFF\xFF";
}

// Describes one sheet for workbook_stream. kind picks the sheet's BOF type.
struct sheet_spec {
    QByteArray name;  // as BOUNDSHEET stores it after its type byte
    int kind = 0;     // 0 worksheet, 1 macro sheet, 2 chart
    QByteArray records;
};

// A workbook stream: BOF, the globals given, one BOUNDSHEET per sheet, EOF, then the sheets.
QByteArray workbook_stream(const QByteArray& globals, const std::vector<sheet_spec>& sheets, bool biff8 = true)
{
    // BOF record: version 0600 for BIFF8 or 0500 for BIFF5, then the substream kind. BIFF8 pads
    // the data to 16 bytes, BIFF5 to 8. Kinds are 5 for globals, 0x10 worksheet, 0x20 chart and
    // 0x40 macro sheet.
    const auto bof = [&](int kind) { return rec(0x0809, le16(biff8 ? 0x0600 : 0x0500) + le16(kind) + QByteArray(biff8 ? 12 : 4, '\0')); };
    QByteArray out = bof(5) + globals;
    std::vector<qsizetype> offsets;
    for (const sheet_spec& s : sheets) {
        // Remembers where each BOUNDSHEET's 32-bit stream offset sits, 4 bytes past the record's
        // start. It is written as zero for now and filled in once the sheet's place is known.
        offsets.push_back(out.size() + 4);
        out += rec(0x0085, le32(0) + char(0) + char(s.kind) + s.name);
    }
    // EOF ends the globals before any sheet substream begins.
    out += rec(0x000A, {});
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        // Overwrites 4 bytes with 4 bytes, so every offset remembered earlier stays valid. Each
        // value is the position where that sheet's BOF is about to be appended.
        out.replace(offsets[i], 4, le32(std::uint32_t(out.size())));
        out += bof(sheets[i].kind == 2 ? 0x20 : sheets[i].kind == 1 ? 0x40 : 0x10) + sheets[i].records + rec(0x000A, {});
    }
    return out;
}

// Stores the stream in a compound file under stream_name, writes it to a temporary file and reads
// that file. BIFF5 tests pass "Book", and one case passes a name the reader must not accept.
read_result read_built(const QByteArray& stream, const QString& stream_name = QStringLiteral("Workbook"))
{
    test_support::compound_file_builder b;
    b.add(stream_name, stream);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("built.xls"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b.build());
    f.close();
    return read_xls(path);
}

// First cell at the 1-based row and column, or null when the sheet has none there.
const cell_data* at(const sheet_data& s, int row, int column)
{
    for (const cell_data& c : s.cells)
        if (c.row == row && c.column == column) return &c;
    return nullptr;
}

TEST(XlsRecords, TextsSplitAcrossRecordsRichTextGroupsAndDecodedTokens)
{
    // Shared texts: a rich one (2 runs), one whose characters run on into a CONTINUE in
    // 16-bit characters (the flags byte restated), one with phonetic bytes crossing a CONTINUE.
    QByteArray sst1 = le32(3) + le32(3) + le16(4) + char(0x08) + le16(2) + "rich" + QByteArray(8, 'r');
    // The second text declares 6 characters, but only "abc" fits in this record. The CONTINUE that
    // follows starts with flag 1, so its rest "äΩé" is read as 16-bit, giving "abcäΩé".
    sst1 += le16(6) + char(0) + "abc";
    QByteArray sst2 = char(1) + wide(QStringLiteral("äΩé"));
    // The third text is "ph" with flag 0x04 for 5 phonetic bytes. Three of them are here and the
    // last two are in the next CONTINUE; they must be skipped, not read as text.
    sst2 += le16(2) + char(0x04) + le32(5) + "ph" + "PPP";
    const QByteArray sst3 = "PP";
    const QByteArray globals = rec(0x00FC, sst1) + rec(0x003C, sst2) + rec(0x003C, sst3);
    // LABELSST cells A1 to A3 point at shared texts 0, 1 and 2.
    QByteArray cells = rec(0x00FD, cell_head(0, 0) + le32(0)) + rec(0x00FD, cell_head(1, 0) + le32(1)) + rec(0x00FD, cell_head(2, 0) + le32(2));
    // RK values with bit 1 set are integers in the upper 30 bits, and bit 0 divides by 100. So
    // (5<<2)|2 gives 5 in B1 and (123<<2)|3 gives 1.23 in B2.
    cells += rec(0x027E, cell_head(0, 1) + le32((5u << 2) | 2)) + rec(0x027E, cell_head(1, 1) + le32((123u << 2) | 3));
    // MULRK on row 2 from column 1 with two RK values, 7 and 8, ending at column 2: B3 is 7 and C3
    // is 8.
    cells += rec(0x00BD, le16(2) + le16(1) + le16(15) + le32((7u << 2) | 2) + le16(15) + le32((8u << 2) | 2) + le16(2));
    // A text result split over STRING and CONTINUE, 8-bit then 16-bit.
    cells += formula(0, 2, special_result(0), QByteArray("\x17\x02\x00zz", 5)) + rec(0x0207, le16(3) + char(0) + "xy")
             + rec(0x003C, char(1) + wide(QStringLiteral("ß")));
    // An array formula over D1:D2, {=2*3}; then a formula of a name (not decoded): its value.
    const QByteArray exp = QByteArray(1, 0x01) + le16(0) + le16(3);
    // ARRAY record over rows 0 to 1, column 3, with tokens 2, 3 and multiply. Both D1 and D2 point
    // at it, so both read {=2*3} with value 6.
    cells += formula(0, 3, f64(6), exp) + rec(0x0221, le16(0) + le16(1) + char(3) + char(3) + le16(0) + le32(0) + le16(7)
                                                   + QByteArray(1, 0x1E) + le16(2) + QByteArray(1, 0x1E) + le16(3) + QByteArray(1, 0x05));
    cells += formula(1, 3, f64(6), exp);
    // A name token the reader does not decode, so E1 shows its cached 7 as a plain number.
    cells += formula(0, 4, f64(7), QByteArray(1, 0x23) + le32(1));
    // =SUM(A1:B2,-3)%*(1+2)^2 with its brackets implied by precedence; a boolean and an error result.
    const QByteArray area = QByteArray(1, 0x25) + le16(0) + le16(1) + le16(0xC000) + le16(0xC001);
    // Tokens in postfix order: A1:B2, 3, negate, SUM of 2 arguments, percent, 1, 2, add, 2, power,
    // multiply. The reader must bracket 1+2 because add binds looser than the power applied to it.
    cells += formula(1, 4, f64(1), area + QByteArray(1, 0x1E) + le16(3) + QByteArray(1, 0x13) + QByteArray(1, 0x22) + char(2) + le16(4)
                                        + QByteArray(1, 0x14) + QByteArray(1, 0x1E) + le16(1) + QByteArray(1, 0x1E) + le16(2)
                                        + QByteArray(1, 0x03) + QByteArray(1, 0x1E) + le16(2) + QByteArray(1, 0x07) + QByteArray(1, 0x05));
    // A true-boolean token with a boolean result of 1: the text is =TRUE, the value 1 and the
    // result "TRUE".
    cells += formula(2, 4, special_result(1, 1), QByteArray(1, 0x1D) + char(1));
    cells += formula(3, 4, special_result(2, 0x07), QByteArray(1, 0x1E) + le16(1) + QByteArray(1, 0x1E) + le16(0) + QByteArray(1, 0x06));
    // BOOLERR with its error flag set: A4 reads as "#N/A".
    cells += rec(0x0205, cell_head(3, 0) + char(0x2A) + char(1));
    // Functions the workbook does not calculate: the cached value, or without one the text.
    cells += formula(0, 5, f64(45366), QByteArray(1, 0x1E) + le16(2024) + QByteArray(1, 0x1E) + le16(3) + QByteArray(1, 0x1E) + le16(15)
                                           + QByteArray(1, 0x21) + le16(65));
    cells += formula(1, 5, special_result(3), QByteArray(1, 0x21) + le16(221));
    // A chart's substream inside the sheet holds no cells of the sheet.
    cells += rec(0x0809, le16(0x0600) + le16(0x20) + QByteArray(12, '\0')) + rec(0x0203, cell_head(9, 9) + f64(1)) + rec(0x000A, {});
    const QByteArray stream = workbook_stream(globals, {{ustr(QStringLiteral("Tabelle"), true), 0, cells},
                                                        {ustr(QStringLiteral("Diagramm"), true), 2, {}}});
    const read_result r = read_built(stream);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    ASSERT_EQ(r.book->sheets.size(), 1u);  // the chart sheet is no sheet of cells
    const sheet_data& s = r.book->sheets[0];
    struct want {
        int row, column;
        const char16_t* text;
        std::optional<double> value;
        const char16_t* result;
    } const wanted[] = {
        {1, 1, u"rich", {}, u""}, {2, 1, u"abcäΩé", {}, u""}, {3, 1, u"ph", {}, u""}, {4, 1, u"#N/A", {}, u""},
        {1, 2, u"5", 5.0, u""}, {2, 2, u"1.23", 1.23, u""}, {3, 2, u"7", 7.0, u""}, {3, 3, u"8", 8.0, u""},
        {1, 3, u"=\"zz\"", {}, u"xyß"}, {1, 4, u"{=2*3}", 6.0, u""}, {2, 4, u"{=2*3}", 6.0, u""},
        {1, 5, u"7", 7.0, u""}, {2, 5, u"=SUM(A1:B2,-3)%*(1+2)^2", 1.0, u""},
        {3, 5, u"=TRUE", 1.0, u"TRUE"}, {4, 5, u"=1/0", {}, u"#DIV/0!"},
        {1, 6, u"45366", 45366.0, u""}, {2, 6, u"=TODAY()", {}, u""},
    };
    // Exactly the 17 cells listed, no more.
    EXPECT_EQ(s.cells.size(), std::size(wanted));
    for (const want& w : wanted) {
        const cell_data* c = at(s, w.row, w.column);
        ASSERT_NE(c, nullptr) << w.row << "," << w.column;
        EXPECT_EQ(c->text, QString::fromUtf16(w.text)) << w.row << "," << w.column;
        EXPECT_EQ(c->value, w.value) << w.row << "," << w.column;
        EXPECT_EQ(c->result_text, QString::fromUtf16(w.result)) << w.row << "," << w.column;
    }
}

TEST(XlsRecords, Biff5TextsInTheBooksCodePage)
{
    // Excel 95: one-byte texts in code page 1251 (Cyrillic); formulas give their cached values.
    QByteArray name("\x04\xCB\xE8\xF1\xF2", 5);  // "Лист"
    // LABEL in BIFF5: a 16-bit count, then bytes in the book's code page with no flags byte.
    QByteArray cells = rec(0x0204, cell_head(0, 0) + le16(3) + QByteArray("\xC4\xE0\x21", 3));  // "Да!"
    // Text result followed by a BIFF5 STRING: a 16-bit count and code-page bytes, with no flags
    // byte.
    cells += rec(0x0006, cell_head(0, 1) + special_result(0) + le16(0) + le32(0) + le16(3) + QByteArray(1, 0x1E) + le16(1))
             + rec(0x0207, le16(2) + QByteArray("\xDF\xFF", 2));  // "Яя"
    cells += rec(0x0006, cell_head(0, 2) + f64(2.5) + le16(0) + le32(0) + le16(3) + QByteArray(1, 0x1E) + le16(1));
    // A CODEPAGE record of 1251 in the globals. A BIFF5 book is stored in a stream named "Book".
    const read_result r = read_built(workbook_stream(rec(0x0042, le16(1251)), {{name, 0, cells}}, false), QStringLiteral("Book"));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    const sheet_data& s = r.book->sheets[0];
    EXPECT_EQ(s.name, QString::fromUtf8("Лист"));
    ASSERT_EQ(s.cells.size(), 3u);
    EXPECT_EQ(at(s, 1, 1)->text, QString::fromUtf8("Да!"));
    EXPECT_EQ(at(s, 1, 2)->text, QString::fromUtf8("Яя"));
    EXPECT_EQ(at(s, 1, 3)->text, QStringLiteral("2.5"));
    EXPECT_EQ(at(s, 1, 3)->value, 2.5);
}

TEST(XlsRecords, DatesOfThe1904SystemBecomeSerialNumbersOf1900)
{
    // XF 0 general, 1 the built-in date 14, 2 the file's own "yyyy-mm-dd", 3 its own
    // "0.0 \"days\"" (no date: its letters are quoted).
    const auto xf = [](int format) { return rec(0x00E0, le16(0) + le16(format) + QByteArray(16, '\0')); };
    // DATEMODE 1 selects the 1904 system. FORMAT records define ids 164 and 165, and each XF
    // carries its format id after a 16-bit font field.
    const QByteArray globals = rec(0x0022, le16(1)) + rec(0x041E, le16(164) + ustr(QStringLiteral("yyyy-mm-dd")))
                               + rec(0x041E, le16(165) + ustr(QStringLiteral("0.0 \"days\""))) + xf(0) + xf(14) + xf(164) + xf(165);
    const auto number = [](int column, int xf_index, double v) { return rec(0x0203, le16(0) + le16(column) + le16(xf_index) + f64(v)); };
    // A1 is general, B1 uses built-in date format 14, C1 is an RK of 100 under the book's own date
    // format, and D1 uses the quoted-letters format.
    const QByteArray cells = number(0, 0, 5) + number(1, 1, 0) + rec(0x027E, le16(0) + le16(2) + le16(2) + le32((100u << 2) | 2))
                             + number(3, 3, 7.5);
    const read_result r = read_built(workbook_stream(globals, {{ustr(QStringLiteral("S"), true), 0, cells}}));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    const sheet_data& s = r.book->sheets[0];
    EXPECT_EQ(at(s, 1, 1)->value, 5.0);
    EXPECT_EQ(at(s, 1, 2)->value, 1462.0);  // 1904-01-01
    // Day 100 of the 1904 system is 100 + 1462 = 1562 in the 1900 system. The text stays the plain
    // number, not a formatted date.
    EXPECT_EQ(at(s, 1, 3)->value, 1562.0);
    EXPECT_EQ(at(s, 1, 3)->text, QStringLiteral("1562"));
    // The format has quoted letters and no date, so its value is left alone.
    EXPECT_EQ(at(s, 1, 4)->value, 7.5);
}

TEST(XlsRecords, WhatCannotBeReadIsNamed)
{
    const QByteArray name = ustr(QStringLiteral("S"), true);
    // A one-sheet book named S with the given cells and optional globals.
    const auto book = [&](const QByteArray& cells, const QByteArray& globals = {}) { return workbook_stream(globals, {{name, 0, cells}}); };
    const QByteArray number = rec(0x0203, cell_head(0, 0) + f64(1));
    struct case_t {
        const char* what;
        std::function<QByteArray()> stream;
        const char* message;
    } const cases[] = {
        {"encrypted", [&] { return book(number, rec(0x002F, QByteArray(54, '\1'))); }, "protected by a password"},
        {"cut inside a record", [&] { return book(number).chopped(10); }, "truncated"},
        {"a sheet without its end", [&] { return book(number).chopped(4); }, "sheet \"S\": it ends without its end record"},
        {"a shared text beyond the table",
         [&] { return book(rec(0x00FD, cell_head(1, 2) + le32(5)), rec(0x00FC, le32(1) + le32(1) + ustr(QStringLiteral("a")))); },
         "sheet \"S\", cell C2: it names text 5 of the shared texts, which hold 1"},
        {"an unknown error value", [&] { return book(rec(0x0205, cell_head(0, 0) + char(0x99) + char(1))); }, "cell A1: it holds an unknown error value 153"},
        {"a formula neither read nor calculated",
         [&] { return book(formula(1, 1, special_result(3), QByteArray(1, 0x23) + le32(1))); },
         "cell B2: its formula cannot be read here and it holds no result"},
        {"a text result without its text",
         [&] { return book(formula(0, 0, special_result(0), QByteArray(1, 0x23) + le32(1)) + number); },
         "cell A1: the text result of its formula is missing"},
        {"a macro sheet with cells", [&] { return workbook_stream({}, {{name, 0, number}, {ustr(QStringLiteral("M"), true), 1, number}}); },
         "sheet \"M\" is a macro sheet holding cells"},
        {"a sheet beyond the stream",
         [&] {
             QByteArray b = book(number);
             // Finds the first BOUNDSHEET by its type bytes and overwrites its offset field, 4
             // bytes past the record start, with a position far beyond the stream.
             b.replace(b.indexOf(QByteArray("\x85\x00", 2)) + 4, 4, le32(0x7FFFFFF0));
             return b;
         },
         "sheet \"S\": it starts beyond the workbook stream"},
        {"two sheets at one place",
         [&] {
             // The first sheet read twice scans more than the stream holds.
             QByteArray b = workbook_stream({}, {{name, 0, number.repeated(50)}, {ustr(QStringLiteral("T"), true), 0, number}});
             const qsizetype first = b.indexOf(QByteArray("\x85\x00", 2));
             // Copies the first BOUNDSHEET's offset into the second, so sheet T points at sheet
             // S's 50 records.
             b.replace(b.indexOf(QByteArray("\x85\x00", 2), first + 1) + 4, 4, b.mid(first + 4, 4));
             return b;
         },
         "sheet \"T\": its records overlap another sheet's"},
        {"a column beyond the sheet", [&] { return book(rec(0x0203, cell_head(0, 20000) + f64(1))); }, "column 20001, beyond the sheet limits"},
        {"MULRK whose last column disagrees",
         [&] { return book(rec(0x00BD, le16(0) + le16(0) + le16(15) + le32(2) + le16(9))); }, "the file is damaged"},
        {"a continued text cut short",
         [&] { return book(number, rec(0x00FC, le32(1) + le32(1) + le16(9) + char(0) + "abc") + rec(0x003C, {})); },
         "the file is damaged"},
        {"an unknown code page", [&] { return workbook_stream(rec(0x0042, le16(12345)), {{QByteArray("\x01S"), 0, number}}, false); },
         "code page 12345"},
        {"an unknown BIFF version", [&] { QByteArray b = book(number); b[4] = 0; b[5] = 0x04; return b; }, "BIFF version 0400"},
        {"an Excel 4 workbook", [] { return rec(0x0409, le16(0) + le16(0x0100)) + rec(0x000A, {}); }, "Excel 4 workbook"},
    };
    // Each case must be refused, with the expected words in the message.
    for (const case_t& c : cases) {
        const read_result r = read_built(c.stream());
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_TRUE(r.message.contains(QLatin1String(c.message))) << c.what << ": " << r.message.toStdString();
    }
    // A file without a workbook stream, and a shared-text count far beyond its texts (read
    // as far as they go).
    EXPECT_TRUE(read_built(book(number), QStringLiteral("Other")).message.contains(QLatin1String("holds no Excel workbook")));
    // The SST declares 0xFFFFFFFF texts but holds one. The reader must use what is there and not
    // size anything by the count, so cell A1 still reads "a".
    const read_result many = read_built(book(rec(0x00FD, cell_head(0, 0) + le32(0)), rec(0x00FC, le32(~0u) + le32(~0u) + ustr(QStringLiteral("a")))));
    ASSERT_TRUE(many.ok()) << many.message.toStdString();
    EXPECT_EQ(many.book->sheets[0].cells[0].text, QStringLiteral("a"));
}

}  // namespace
