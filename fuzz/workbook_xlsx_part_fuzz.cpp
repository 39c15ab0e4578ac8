// One part of an otherwise valid .xlsx from arbitrary bytes, so that the mutations reach
// the reader's XML handling instead of dying at the zip layer. The first byte picks the part
// (sheet, shared strings, styles, workbook), the rest is its content; the container is
// built in memory with every part stored.
#include "test_zip.h"
#include "workbook_fuzz_support.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

// The content-types manifest declares the rels and xml defaults plus an override for each of the
// four pickable parts. Every part therefore has a content type whichever one carries the fuzz
// bytes, so the reader can go on to the XML of the picked part.
const QByteArray types =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "</Types>";
// The package-root relationship that points the office document at xl/workbook.xml. Without it the
// reader would have no path from the container to the workbook part.
const QByteArray rels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
    "</Relationships>";
// Links the workbook to sheet1, the shared strings and the styles as rId1 to rId3. The fallback
// workbook.xml names rId1 for its only sheet, so a mutated workbook.xml that names other ids
// reaches relationships that do not resolve.
const QByteArray workbook_rels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
    "</Relationships>";

// The parts the first byte picks from, with the content they have when not picked.
struct part {
    // The path inside the container; it must match the PartName in the manifest and the targets in
    // the rels above.
    const char* name;
    // The fallbacks refer to each other: A1 is shared string 0, B1 uses style 1, which is the
    // numFmt 164 entry of the styles, and A2 holds a formula on B1. Replacing any one part keeps
    // the other three consistent among themselves.
    QByteArray fallback;
};
// The order here is the selector: the first byte modulo 4 indexes this array. For example, a first
// byte of 6 gives 6 % 4 = 2, the styles part.
const std::array<part, 4> parts = {{
    {"xl/worksheets/sheet1.xml",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
     "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"1\"><v>2.5</v></c></row>"
     "<row r=\"2\"><c r=\"A2\"><f>B1*2</f><v>5</v></c></row></sheetData></worksheet>"},
    {"xl/sharedStrings.xml",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
     "count=\"1\" uniqueCount=\"1\"><si><t>wavenumber</t></si></sst>"},
    {"xl/styles.xml",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
     "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0.000\"/></numFmts>"
     "<fonts count=\"1\"><font><color rgb=\"FFFF0000\"/></font></fonts>"
     "<fills count=\"1\"><fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFFFF00\"/></patternFill></fill></fills>"
     "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\"/><xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\"/></cellXfs>"
     "</styleSheet>"},
    {"xl/workbook.xml",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
     "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
     "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An empty input has no selector byte, and data[0] would be read past the end.
    if (size == 0) return 0;
    // Every byte value maps to a part, so a mutation of the first byte alone moves the same
    // content to another part. For example, 0x05 gives 1, the shared strings.
    const std::size_t picked = data[0] % parts.size();
    // The remaining size - 1 bytes, possibly none; an empty part is still put into the container.
    const QByteArray content(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    // The three package parts that never change come first, then the four pickable parts, in array
    // order.
    std::vector<test_zip::part> zip = {{QStringLiteral("[Content_Types].xml"), types},
                                       {QStringLiteral("_rels/.rels"), rels},
                                       {QStringLiteral("xl/_rels/workbook.xml.rels"), workbook_rels}};
    // Exactly one of the four parts gets the fuzz content; the other three keep their fallbacks.
    for (std::size_t i = 0; i < parts.size(); ++i)
        zip.push_back({QString::fromLatin1(parts[i].name), i == picked ? content : parts[i].fallback});
    // read_xlsx takes a path, so the built container goes through a file rather than memory.
    const QString path = workbook_fuzz::write_input("part.xlsx", test_zip::build(zip));
    workbook_fuzz::check(workbook::read_xlsx(path));
    return 0;
}
