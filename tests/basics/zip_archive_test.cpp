// The shared bounded zip reader: parts listed and inflated to exactly their declared size
// and checksum; lying sizes, bombs and cut containers refused with a message.
#include "basics/zip_archive.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// hello is 23 bytes long. The deflated bytes are the stored data of the method-8 entries and must
// inflate back to hello, whose CRC-32 is hello_crc.
const QByteArray hello = "hello hello hello hello";
const QByteArray hello_deflated("\xcb\x48\xcd\xc9\xc9\x57\xc8\x40\x27\x01", 10);
constexpr std::uint32_t hello_crc = 0x8d3d51e3;

// method 0 stores the data as is and method 8 deflates it. inflated is the declared uncompressed
// size, while the compressed size is always taken from data.size().
struct entry {
    QByteArray name, data;
    std::uint16_t method;
    std::uint32_t crc, inflated;
};

// Writes the low byte first, which matches the little-endian zip format.
void le16(QByteArray& b, std::uint16_t v) { b.append(char(v & 0xff)).append(char(v >> 8)); }
void le32(QByteArray& b, std::uint32_t v)
{
    le16(b, std::uint16_t(v & 0xffff));
    le16(b, std::uint16_t(v >> 16));
}

// A container of the entries, local headers and directory agreeing.
QByteArray zip_of(const std::vector<entry>& entries)
{
    QByteArray out, dir;
    for (const entry& e : entries) {
        // The offset of this local header, which the directory entry points back to.
        const std::uint32_t local = std::uint32_t(out.size());
        // Local header: signature, version 20, flags, method, time and date as 0, CRC, compressed
        // size, uncompressed size, name length and an extra-field length of 0.
        le32(out, 0x04034b50);
        le16(out, 20), le16(out, 0), le16(out, e.method), le32(out, 0);
        le32(out, e.crc), le32(out, std::uint32_t(e.data.size())), le32(out, e.inflated);
        le16(out, std::uint16_t(e.name.size())), le16(out, 0);
        out += e.name + e.data;
        // Directory header: the same sizes and CRC, then zero comment, disk and attribute fields,
        // and the local header offset.
        le32(dir, 0x02014b50);
        le16(dir, 20), le16(dir, 20), le16(dir, 0), le16(dir, e.method), le32(dir, 0);
        le32(dir, e.crc), le32(dir, std::uint32_t(e.data.size())), le32(dir, e.inflated);
        le16(dir, std::uint16_t(e.name.size())), le16(dir, 0), le16(dir, 0), le16(dir, 0), le16(dir, 0);
        le32(dir, 0), le32(dir, local);
        dir += e.name;
    }
    const std::uint32_t dir_offset = std::uint32_t(out.size());
    out += dir;
    // End record: disk numbers 0, the entry count twice, the directory's size and offset, and an
    // empty comment.
    le32(out, 0x06054b50);
    le16(out, 0), le16(out, 0), le16(out, std::uint16_t(entries.size())), le16(out, std::uint16_t(entries.size()));
    le32(out, std::uint32_t(dir.size())), le32(out, dir_offset), le16(out, 0);
    return out;
}

}  // namespace

TEST(ZipArchive, PartsInflateToTheirDeclaredBytes)
{
    const QByteArray zip = zip_of({{"a.xml", hello_deflated, 8, hello_crc, std::uint32_t(hello.size())},
                                   {"b.txt", hello, 0, hello_crc, std::uint32_t(hello.size())}});
    const basics::zip_listing list = basics::list_zip(zip);
    ASSERT_TRUE(list.error.isEmpty()) << list.error.toStdString();
    ASSERT_EQ(list.parts.size(), 2u);
    for (const char* name : {"a.xml", "b.txt"}) {
        // find returns null for a name not in the listing.
        const basics::zip_part* part = list.find(QLatin1String(name));
        ASSERT_NE(part, nullptr);
        QByteArray out;
        QString error;
        ASSERT_TRUE(basics::zip_part_bytes(zip, *part, out, error)) << error.toStdString();
        EXPECT_EQ(out, hello);
    }
}

TEST(ZipArchive, LiesAndCutsAreRefusedWithAMessage)
{
    struct case_t {
        std::vector<entry> entries;
        const char* listing_error;  // "" when the listing passes
        const char* part_error;     // what inflating the first part says
    } const cases[] = {
        {{{"a", hello_deflated, 8, hello_crc ^ 1, std::uint32_t(hello.size())}}, "", "checksum"},
        {{{"a", hello_deflated, 8, hello_crc, std::uint32_t(hello.size() - 1)}}, "", "declared"},
        {{{"a", hello_deflated, 8, hello_crc, std::uint32_t(hello.size() + 1)}}, "", "declared"},
        {{{"a", hello, 0, hello_crc, std::uint32_t(hello.size() + 1)}}, "", "disagree"},
        {{{"a", hello_deflated, 8, hello_crc, 200u << 20}}, "zip bomb", ""},
        {{{"a", hello_deflated, 9, hello_crc, std::uint32_t(hello.size())}}, "unknown compression", ""},
    };
    for (const case_t& c : cases) {
        const QByteArray zip = zip_of(c.entries);
        const basics::zip_listing list = basics::list_zip(zip);
        if (*c.listing_error) {
            EXPECT_TRUE(list.error.contains(QLatin1String(c.listing_error))) << list.error.toStdString();
            EXPECT_TRUE(list.parts.empty());
            continue;
        }
        ASSERT_TRUE(list.error.isEmpty()) << list.error.toStdString();
        QByteArray out;
        QString error;
        EXPECT_FALSE(basics::zip_part_bytes(zip, list.parts.front(), out, error));
        // After any failure the output stays empty.
        EXPECT_TRUE(out.isEmpty());
        EXPECT_TRUE(error.contains(QLatin1String(c.part_error))) << error.toStdString();
    }
    // Cut anywhere, the container has no directory or misses its part.
    const QByteArray zip = zip_of({{"a.xml", hello_deflated, 8, hello_crc, std::uint32_t(hello.size())}});
    // Every prefix shorter than the whole container is tried, from empty up to size - 1.
    for (qsizetype length = 0; length < zip.size(); ++length) {
        const basics::zip_listing list = basics::list_zip(zip.first(length));
        EXPECT_FALSE(list.error.isEmpty()) << length;
    }
}
