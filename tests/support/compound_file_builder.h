/*
 * Builds a complete version-3 compound file in memory from streams queued by add(), and records
 * where the directory, mini FAT and big streams landed so tests can patch bytes at known offsets.
 * After the 512-byte header, build() lays the regions out in a fixed order: FAT sectors,
 * directory, mini FAT, mini-stream, then each big stream in add order. Each region is one
 * contiguous chain that starts on a sector boundary. The public layout fields are rewritten by
 * each build() call, so read them only after building.
 */
#pragma once
// Small OLE2 compound files for the tests: version 3 (512-byte sectors), streams below the
// 4096-byte cutoff in the mini-stream, the others in their own sector chains, storages
// one level deep. The layout is recorded so that tests can damage it on purpose.

#include "basics/byte_stream.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <cstdint>
#include <vector>

namespace test_support {

class compound_file_builder {
public:
    // A stream at the root ("Name") or in a storage ("Storage/Name").
    void add(const QString& path, const QByteArray& data) { streams_.push_back({path, data}); }

    // Streams of 4096 bytes or more get whole sectors, so a stream of exactly 4096 bytes counts as
    // big. Example: one 100-byte root stream gives a 2-entry directory (1 sector), 2 mini FAT
    // entries (1 sector), 128 mini-stream bytes (1 sector) and 1 FAT sector. Sectors 0 to 3 then
    // hold the FAT, directory, mini FAT and mini-stream, and the file is 512 + 4 × 512 = 2560
    // bytes.
    QByteArray build()
    {
        constexpr std::uint32_t sector = 512, cutoff = 4096;
        // Directory entries: root, storages, streams.
        struct dir_entry {
            QString name;
            std::uint8_t type;
            // 0xFFFFFFFF is the compound-file marker for no sibling or child; the end-of-chain
            // marker 0xFFFFFFFE stays as the start of empty streams.
            std::uint32_t child = 0xFFFFFFFF, right = 0xFFFFFFFF;
            std::uint32_t start = 0xFFFFFFFE;
            std::uint32_t size = 0;
        };
        std::vector<dir_entry> dir{{QStringLiteral("Root Entry"), 5}};
        QMap<QString, std::uint32_t> storages;
        std::vector<std::uint32_t> stream_entry;
        // Children chained through their right links.
        auto link = [&](std::uint32_t parent, std::uint32_t index) {
            // Children form a plain right-sibling list in insertion order rather than a balanced
            // tree, which is why every entry is written black with no left sibling.
            std::uint32_t* slot = &dir[parent].child;
            while (*slot != 0xFFFFFFFF)
                slot = &dir[*slot].right;
            *slot = index;
        };
        for (const auto& s : streams_) {
            const qsizetype slash = s.path.indexOf(QLatin1Char('/'));
            std::uint32_t parent = 0;
            // Only the text before the first slash names a storage, so "A/B/C" puts stream "B/C"
            // in storage "A"; a path starting with a slash has slash 0 and stays a root stream.
            if (slash > 0) {
                const QString storage = s.path.left(slash);
                if (!storages.contains(storage)) {
                    storages[storage] = std::uint32_t(dir.size());
                    dir.push_back({storage, 1});
                    link(0, storages[storage]);
                }
                parent = storages[storage];
            }
            stream_entry.push_back(std::uint32_t(dir.size()));
            dir.push_back({slash > 0 ? s.path.mid(slash + 1) : s.path, 2});
            link(parent, stream_entry.back());
        }
        // The mini-stream and the big streams' sector counts.
        QByteArray mini;
        std::vector<std::uint32_t> mini_fat;
        std::vector<std::uint32_t> big;  // stream indexes stored in sectors
        for (std::size_t i = 0; i < streams_.size(); ++i) {
            const QByteArray& d = streams_[i].data;
            dir[stream_entry[i]].size = std::uint32_t(d.size());
            if (d.isEmpty())
                continue;
            if (std::uint32_t(d.size()) < cutoff) {
                // Mini-stream units are 64 bytes, and each stream is padded to whole units, so
                // mini_fat stays indexed by unit: a 100-byte stream after 128 bytes starts at unit
                // 2, takes 2 units, and gets mini FAT entries 3 then end-of-chain.
                const std::uint32_t first = std::uint32_t(mini.size() / 64);
                const std::uint32_t count = std::uint32_t((d.size() + 63) / 64);
                for (std::uint32_t k = 0; k < count; ++k)
                    mini_fat.push_back(k + 1 < count ? first + k + 1 : 0xFFFFFFFE);
                dir[stream_entry[i]].start = first;
                QByteArray padded = d;
                padded.append(QByteArray(qsizetype(count) * 64 - d.size(), '\0'));
                mini.append(padded);
            } else {
                big.push_back(std::uint32_t(i));
            }
        }
        auto sectors_for = [&](qsizetype bytes) { return std::uint32_t((bytes + sector - 1) / sector); };
        const std::uint32_t dir_sectors = sectors_for(qsizetype(dir.size()) * 128);
        const std::uint32_t mini_fat_sectors = sectors_for(qsizetype(mini_fat.size()) * 4);
        const std::uint32_t mini_sectors = sectors_for(mini.size());
        std::uint32_t big_sectors = 0;
        for (std::uint32_t i : big)
            big_sectors += sectors_for(streams_[i].data.size());
        // The FAT must also map its own sectors; with 300 other sectors, 2 FAT sectors give 256 <
        // 302 entries and 3 give 384 ≥ 303, so 3 are used.
        std::uint32_t fat_sectors = 1;
        while (fat_sectors * (sector / 4) < fat_sectors + dir_sectors + mini_fat_sectors + mini_sectors + big_sectors)
            ++fat_sectors;
        const std::uint32_t total = fat_sectors + dir_sectors + mini_fat_sectors + mini_sectors + big_sectors;
        std::vector<std::uint32_t> fat(std::size_t(fat_sectors) * (sector / 4), 0xFFFFFFFF);
        std::uint32_t next = 0;
        auto run = [&](std::uint32_t count) {
            const std::uint32_t first = next;
            for (std::uint32_t k = 0; k < count; ++k)
                fat[first + k] = k + 1 < count ? first + k + 1 : 0xFFFFFFFE;
            next += count;
            return count ? first : 0xFFFFFFFE;
        };
        // FAT sectors take sectors 0 upward, each marked 0xFFFFFFFD, which is what lets
        // fat_entry_offset assume the FAT begins right after the header.
        for (std::uint32_t k = 0; k < fat_sectors; ++k)
            fat[next++] = 0xFFFFFFFD;
        directory_sector = run(dir_sectors);
        mini_fat_sector = mini_fat_sectors ? run(mini_fat_sectors) : 0xFFFFFFFE;
        dir[0].start = mini_sectors ? run(mini_sectors) : 0xFFFFFFFE;
        dir[0].size = std::uint32_t(mini.size());
        first_sector.clear();
        for (std::uint32_t i : big) {
            dir[stream_entry[i]].start = run(sectors_for(streams_[i].data.size()));
            first_sector[streams_[i].path] = dir[stream_entry[i]].start;
        }
        entry_index.clear();
        for (std::size_t i = 0; i < streams_.size(); ++i)
            entry_index[streams_[i].path] = stream_entry[i];

        basics::byte_writer w;
        const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        w.bytes(QByteArray(reinterpret_cast<const char*>(sig), 8));
        w.zeros(16);
        w.u16(0x3E);
        w.u16(3);
        w.u16(0xFFFE);
        w.u16(9);
        w.u16(6);
        w.zeros(6);
        w.u32(0);
        w.u32(fat_sectors);
        w.u32(directory_sector);
        w.u32(0);
        w.u32(cutoff);
        w.u32(mini_fat_sector);
        w.u32(mini_fat_sectors);
        w.u32(0xFFFFFFFE);
        w.u32(0);
        // The header's 109 DIFAT slots list FAT sectors 0 to fat_sectors − 1 and mark the rest
        // free; no DIFAT sectors are written.
        for (std::uint32_t k = 0; k < 109; ++k)
            w.u32(k < fat_sectors ? k : 0xFFFFFFFF);
        for (std::uint32_t v : fat)
            w.u32(v);
        const auto pad = [&] {
            while ((w.size() - 512) % sector)
                w.u8(0);
        };
        for (const dir_entry& e : dir) {
            const qsizetype at = w.size();
            for (QChar c : e.name)
                w.u16(c.unicode());
            w.u16(0);
            // Names are UTF-16 with a terminator in a 64-byte field, and the length counts the
            // terminator in bytes: "Root Entry" gives 22.
            w.zeros(64 - (w.size() - at));
            w.u16(std::uint16_t((e.name.size() + 1) * 2));
            w.u8(e.type);
            w.u8(1);  // black
            w.u32(0xFFFFFFFF);
            w.u32(e.right);
            w.u32(e.child);
            w.zeros(16 + 4 + 16);
            w.u32(e.start);
            w.u32(e.size);
            w.u32(0);
        }
        pad();
        for (std::uint32_t v : mini_fat)
            w.u32(v);
        pad();
        w.bytes(mini);
        pad();
        for (std::uint32_t i : big) {
            w.bytes(streams_[i].data);
            pad();
        }
        Q_ASSERT(w.size() == 512 + qsizetype(total) * sector);
        return w.data();
    }

    // Where things went in the last build: sector numbers (file offset 512 (n + 1)).
    std::uint32_t directory_sector = 0, mini_fat_sector = 0;
    QMap<QString, std::uint32_t> first_sector;  // of the streams stored in sectors
    QMap<QString, std::uint32_t> entry_index;   // directory entry of each stream
    // Sector n starts at 512 × (n + 1); FAT entry n sits at 512 + 4n because the FAT is contiguous
    // from sector 0. A directory entry is at sector_offset(directory_sector) + 128 × entry_index.
    static qsizetype sector_offset(std::uint32_t s) { return 512 + qsizetype(s) * 512; }
    static qsizetype fat_entry_offset(std::uint32_t s) { return 512 + qsizetype(s) * 4; }

private:
    struct stream_data {
        QString path;
        QByteArray data;
    };
    std::vector<stream_data> streams_;
};

}  // namespace test_support
