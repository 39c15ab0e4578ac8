/*
 * Assembles zip archives in memory for the workbook reader tests. pack turns each part into stored
 * or raw-deflated bytes, with the CRC-32 and length of the uncompressed input. build then writes,
 * part by part, a local header followed by the name and those bytes, while collecting a matching
 * central directory entry; after the last part it appends that directory and the end record. The
 * declared uncompressed size can be overridden per part, so both headers can disagree with the
 * data. The xlsx and ods helpers wrap build with the fixed package parts those formats need.
 */
#include "test_zip.h"

#include <zlib.h>

#include <stdexcept>

namespace test_zip {

namespace {

// Appends the low 16 bits little-endian, low byte first, and drops anything higher: 0x12345
// appends 0x45 then 0x23.
void put16(QByteArray& b, std::uint32_t v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
// Two halves, low half first, so 0x11223344 appends the bytes 44 33 22 11.
void put32(QByteArray& b, std::uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// Result of pack: the bytes placed in the archive, the CRC-32 of the uncompressed input and its
// uncompressed length. build writes that length into the headers unless claimed_size replaces it.
struct packed {
    QByteArray bytes;
    std::uint32_t crc = 0, size = 0;
};

packed pack(const part& p)
{
    packed out;
    // Stored parts are copied unchanged, with the CRC taken over the whole buffer in one call.
    if (!p.deflate) {
        out.bytes = p.data;
        out.crc = crc32(0, reinterpret_cast<const Bytef*>(p.data.constData()), uInt(p.data.size()));
        out.size = std::uint32_t(p.data.size());
        return out;
    }
    z_stream z{};
    // Negative window bits give raw deflate output with no zlib header or trailer, the form zip
    // entries hold. Level 1 is used for repeated chunks and level 9 otherwise. A failed init
    // throws, which ends the test.
    if (deflateInit2(&z, p.chunks ? 1 : 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
    // 64 KiB scratch for output; larger output is drained over several deflate calls by the loop
    // in feed.
    QByteArray buffer(1 << 16, '\0');
    // crc32 with a null buffer returns the starting value, so the CRC can then be extended input
    // by input.
    uLong crc = crc32(0, nullptr, 0);
    // Hashes and counts each input as it goes in. With chunks, the CRC and size therefore cover
    // chunk repeated chunks times without that buffer ever being built.
    const auto feed = [&](const QByteArray& in, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        z.avail_in = uInt(in.size());
        crc = crc32(crc, reinterpret_cast<const Bytef*>(in.constData()), uInt(in.size()));
        out.size += std::uint32_t(in.size());
        // Calls deflate again whenever it filled the whole scratch buffer, because more output may
        // be pending. The loop stops at the first call that leaves room.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer.data());
            z.avail_out = uInt(buffer.size());
            deflate(&z, flush);
            out.bytes.append(buffer.constData(), buffer.size() - int(z.avail_out));
        } while (z.avail_out == 0);
    };
    // Only the last chunk finishes the stream; earlier ones use Z_NO_FLUSH, so the output is one
    // continuous stream. With chunks at zero, data is compressed in a single finishing call.
    if (p.chunks) {
        for (std::uint32_t i = 0; i < p.chunks; ++i) feed(p.chunk, i + 1 == p.chunks ? Z_FINISH : Z_NO_FLUSH);
    } else {
        feed(p.data, Z_FINISH);
    }
    deflateEnd(&z);
    out.crc = std::uint32_t(crc);
    return out;
}

}  // namespace

QByteArray build(const std::vector<part>& parts)
{
    QByteArray file, dir;
    for (const part& p : parts) {
        const packed k = pack(p);
        // The default -1 keeps the real length. Any non-negative value goes into both headers
        // instead: claimed_size 10 on a 5000-byte part declares 10 bytes, while the compressed
        // size stays the real packed length.
        const std::uint32_t size = p.claimed_size >= 0 ? std::uint32_t(p.claimed_size) : k.size;
        const QByteArray name = p.name.toUtf8();
        // Where this part's local header starts, kept so its directory entry can point back to it.
        const std::uint32_t offset = std::uint32_t(file.size());
        const std::uint32_t method = p.deflate ? 8 : 0;
        // Local header in zip order: signature, version 20, flags 0, method (8 when deflated, 0
        // when stored), time and date 0, CRC, compressed size, uncompressed size, name length and
        // extra length 0.
        put32(file, 0x04034b50);
        put16(file, 20);
        put16(file, 0);
        put16(file, method);
        put32(file, 0);
        put32(file, k.crc);
        put32(file, std::uint32_t(k.bytes.size()));
        put32(file, size);
        put16(file, std::uint32_t(name.size()));
        put16(file, 0);
        file += name;
        file += k.bytes;

        // The directory entry repeats method, CRC and both sizes. The zeros after the name length
        // are the extra, comment, disk, internal and external attribute fields, and the final
        // field is the local header offset.
        put32(dir, 0x02014b50);
        put16(dir, 20);
        put16(dir, 20);
        put16(dir, 0);
        put16(dir, method);
        put32(dir, 0);
        put32(dir, k.crc);
        put32(dir, std::uint32_t(k.bytes.size()));
        put32(dir, size);
        put16(dir, std::uint32_t(name.size()));
        put16(dir, 0);
        put16(dir, 0);
        put16(dir, 0);
        put16(dir, 0);
        put32(dir, 0);
        put32(dir, offset);
        dir += name;
    }
    // The directory starts right after the last part's data. The end record gives the entry count
    // twice (this disk and total), the directory's size, its offset and a zero comment length.
    const std::uint32_t dir_offset = std::uint32_t(file.size());
    file += dir;
    put32(file, 0x06054b50);
    put16(file, 0);
    put16(file, 0);
    put16(file, std::uint32_t(parts.size()));
    put16(file, std::uint32_t(parts.size()));
    put32(file, std::uint32_t(dir.size()));
    put32(file, dir_offset);
    put16(file, 0);
    return file;
}

// Wraps the given rows in sheetData inside a worksheet element with the spreadsheetml namespace,
// so callers supply only <row> elements.
QByteArray xlsx_with_sheet_xml(const QByteArray& sheet_data, bool absolute_target)
{
    return xlsx_with_sheet_part(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetData>" + sheet_data + "</sheetData></worksheet>",
        absolute_target);
}

QByteArray ods_with_content(const QByteArray& content)
{
    // mimetype comes first and stored, with the media type as its content, as OpenDocument
    // packages lay it out.
    return build({{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                  {QStringLiteral("content.xml"), content}});
}

QByteArray xlsx_with_sheet_part(const QByteArray& sheet, bool absolute_target)
{
    const QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "</Types>";
    const QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
        "</Relationships>";
    const QByteArray workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    // By default the sheet target is relative to xl/. With absolute_target it becomes a path from
    // the package root, so a reader has to resolve both forms.
    const QByteArray workbook_rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"" +
        QByteArray(absolute_target ? "/xl/" : "") + "worksheets/sheet1.xml\"/></Relationships>";
    // Five parts; only the sheet is deflated, so the reader's stored and deflated paths are both
    // exercised.
    return build({{QStringLiteral("[Content_Types].xml"), types},
                  {QStringLiteral("_rels/.rels"), rels},
                  {QStringLiteral("xl/workbook.xml"), workbook},
                  {QStringLiteral("xl/_rels/workbook.xml.rels"), workbook_rels},
                  {QStringLiteral("xl/worksheets/sheet1.xml"), sheet, true}});
}

}  // namespace test_zip
