// The compound-file reader on small files built here: streams in the mini-stream and in
// sector chains, a storage, and damaged files (cycles, sizes beyond the file, absurd
// counts, cuts) that each end with one clear message.
#include "basics/compound_file.h"
#include "compound_file_builder.h"

#include <gtest/gtest.h>

#include <functional>

using basics::compound_file;
using test_support::compound_file_builder;

namespace {

// Byte i is (7i + seed) mod 256; seed 1 gives 1, 8, 15. Streams with different seeds differ, so a
// sector read from the wrong place shows up as a mismatch.
QByteArray pattern(qsizetype n, int seed)
{
    QByteArray b(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char((i * 7 + seed) & 0xFF);
    return b;
}

// Writes v little-endian into the four bytes starting at at. The damage cases use it to overwrite
// header, FAT and directory fields.
void put_u32(QByteArray& b, qsizetype at, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + k] = char((v >> (8 * k)) & 0xFF);
}

// Under the format's 4096-byte cutoff, Small (100) and Box/Inner (64) fall in the mini-stream,
// while Big (5000) and Box/Large (exactly 4096) take regular sector chains. Empty has no data. The
// builder is returned so tests can locate sectors and directory entries.
compound_file_builder sample(QByteArray& out)
{
    compound_file_builder f;
    f.add(QStringLiteral("Small"), pattern(100, 1));
    f.add(QStringLiteral("Big"), pattern(5000, 2));
    f.add(QStringLiteral("Box/Inner"), pattern(64, 3));
    f.add(QStringLiteral("Box/Large"), pattern(4096, 4));
    f.add(QStringLiteral("Empty"), {});
    out = f.build();
    return f;
}

}  // namespace

TEST(CompoundFile, ListsAndReadsStreams)
{
    QByteArray bytes;
    sample(bytes);
    ASSERT_TRUE(compound_file::has_signature(bytes));
    const compound_file f = compound_file::open(bytes);
    ASSERT_TRUE(f.ok()) << f.error().toStdString();
    // Paths come back in the order the builder added them, with storages joined by a slash.
    EXPECT_EQ(f.stream_paths(), (QStringList{QStringLiteral("Small"), QStringLiteral("Big"), QStringLiteral("Box/Inner"),
                                             QStringLiteral("Box/Large"), QStringLiteral("Empty")}));
    EXPECT_EQ(f.read_stream(QStringLiteral("Small")), pattern(100, 1));
    EXPECT_EQ(f.read_stream(QStringLiteral("Big")), pattern(5000, 2));
    EXPECT_EQ(f.read_stream(QStringLiteral("box/inner")), pattern(64, 3));  // names ignore case
    EXPECT_EQ(f.read_stream(QStringLiteral("Box/Large")), pattern(4096, 4));
    EXPECT_EQ(f.read_stream(QStringLiteral("Empty")), QByteArray());
    QString error;
    // A stream inside a storage is found only by its full path, so the bare name "Inner" fails
    // with a message.
    EXPECT_FALSE(f.read_stream(QStringLiteral("Inner"), &error));
    EXPECT_EQ(error, QStringLiteral("The compound file holds no stream \"Inner\"."));
}

TEST(CompoundFile, DamagedFilesGiveOneClearMessage)
{
    QByteArray good;
    const compound_file_builder layout = sample(good);
    const std::uint32_t big = layout.first_sector[QStringLiteral("Big")];
    const qsizetype dir = compound_file_builder::sector_offset(layout.directory_sector);
    // Directory entries are 128 bytes each, so entry k starts at dir + 128k. The offsets added
    // below select fields inside an entry: 0x48 is the sibling link the tree cases change, and
    // 0x78 is the stream size.
    const qsizetype big_entry = dir + 128 * layout.entry_index[QStringLiteral("Big")];
    const qsizetype small_entry = dir + 128 * layout.entry_index[QStringLiteral("Small")];
    struct case_t {
        const char* what;
        std::function<void(QByteArray&)> damage;
        const char* open_error;   // the opening's message, or empty: it opens
        const char* stream;       // then this stream's reading fails
        const char* read_error;
    } const cases[] = {
        {"no signature", [](QByteArray& b) { b[0] = 'X'; }, "no compound file", "", ""},
        {"sector size", [](QByteArray& b) { b[0x1E] = 10; }, "sectors of an unknown size", "", ""},
        {"absurd FAT count", [](QByteArray& b) { put_u32(b, 0x2C, 0xFFFFFFF0); }, "table sectors, but the file holds",
         "", ""},
        {"FAT sector beyond the file", [](QByteArray& b) { put_u32(b, 0x4C, 5000); }, "not in the file", "", ""},
        {"directory beyond the file", [](QByteArray& b) { put_u32(b, 0x30, 999); }, "directory names sector 999", "", ""},
        {"directory chain cycle",
         [&](QByteArray& b) {
             // The directory sector's FAT entry points at itself, so its chain never ends.
             put_u32(b, compound_file_builder::fat_entry_offset(layout.directory_sector), layout.directory_sector);
         },
         "directory runs in a cycle", "", ""},
        {"directory tree cycle", [&](QByteArray& b) { put_u32(b, big_entry + 0x48, 1); }, "directory runs in a cycle",
         "", ""},
        {"entry beyond the directory", [&](QByteArray& b) { put_u32(b, big_entry + 0x48, 4000); },
         "names entry 4000", "", ""},
        {"stream chain cycle", [&](QByteArray& b) { put_u32(b, compound_file_builder::fat_entry_offset(big + 3), big); },
         "", "Big", "stream runs in a cycle"},
        {"stream size beyond the file", [&](QByteArray& b) { put_u32(b, big_entry + 0x78, 0x7FFFFFFF); }, "", "Big",
         "claims 2147483647 bytes, more than the file holds"},
        {"stream chain too short",
         [&](QByteArray& b) { put_u32(b, compound_file_builder::fat_entry_offset(big + 1), 0xFFFFFFFE); }, "", "Big",
         "ends after 1024 of its 5000 bytes"},
        {"mini size beyond the mini-stream", [&](QByteArray& b) { put_u32(b, small_entry + 0x78, 4000); }, "",
         "Small", "more than its mini-stream holds"},
        {"mini chain cycle",
         [&](QByteArray& b) { put_u32(b, compound_file_builder::sector_offset(layout.mini_fat_sector), 0); }, "",
         "Small", "runs in a cycle"},
    };
    // Each case damages a fresh copy of the intact file.
    for (const case_t& c : cases) {
        QByteArray b = good;
        c.damage(b);
        const compound_file f = compound_file::open(b);
        // An empty open_error means the file must still open, and only reading the named stream
        // must fail.
        if (*c.open_error) {
            EXPECT_FALSE(f.ok()) << c.what;
            EXPECT_TRUE(f.error().contains(QLatin1String(c.open_error))) << c.what << ": " << f.error().toStdString();
            // A file that fails to open exposes no stream names.
            EXPECT_TRUE(f.stream_paths().isEmpty()) << c.what;
            continue;
        }
        ASSERT_TRUE(f.ok()) << c.what << ": " << f.error().toStdString();
        QString error;
        EXPECT_FALSE(f.read_stream(QLatin1String(c.stream), &error)) << c.what;
        EXPECT_TRUE(error.contains(QLatin1String(c.read_error))) << c.what << ": " << error.toStdString();
    }
}

TEST(CompoundFile, CutFilesOpenWholeOrSayWhy)
{
    QByteArray good;
    sample(good);
    // Cuts run from 0 in steps of 97, which does not divide 512, so they fall at varied points
    // within sectors and headers.
    for (qsizetype cut = 0; cut < good.size(); cut += 97) {
        const compound_file f = compound_file::open(good.left(cut));
        if (!f.ok()) {
            EXPECT_FALSE(f.error().isEmpty()) << cut;
            continue;
        }
        // Each stream reads whole or not at all.
        for (const QString& path : f.stream_paths()) {
            QString error;
            const auto s = f.read_stream(path, &error);
            if (s) {
                // A stream read from a cut file must match the same stream in the intact file,
                // never a partial copy.
                EXPECT_EQ(*s, compound_file::open(good).read_stream(path)) << cut << ' ' << path.toStdString();
            } else {
                EXPECT_FALSE(error.isEmpty()) << cut;
            }
        }
    }
}
