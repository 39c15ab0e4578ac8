/*
 * Reads an OLE2 compound file held in memory and turns it into a flat list of streams that can
 * then be read by path. open() keeps the bytes and runs load(), which checks the header, builds
 * the FAT from the header's and the DIFAT sectors' lists, reads the directory, mini-sector table
 * and mini-stream through chain(), and walks the directory tree to collect the stream entries.
 * Every failed check throws cfb_error through fail(). open() and read_stream() are the only places
 * that catch it. read_stream() uses mini_chain() for streams below mini_cutoff_ bytes and chain()
 * otherwise, and both depend on the fat_, mini_fat_ and mini_stream_ that load() filled.
 */
#include "basics/compound_file.h"

#include <algorithm>
#include <cstring>

namespace basics {

namespace {

constexpr unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr qsizetype header_size = 512;
constexpr qsizetype entry_size = 128;
constexpr int header_difat_entries = 109;
// Sector numbers from here on are markers (free, end of chain, FAT or DIFAT sector).
constexpr std::uint32_t max_regular_sector = 0xFFFFFFFA;
// Marks the end of a sector chain in the FAT and the mini-sector table; chain() stops on it.
constexpr std::uint32_t end_of_chain = 0xFFFFFFFE;
// A directory link (sibling or child) that names no entry.
constexpr std::uint32_t no_entry = 0xFFFFFFFF;

// Values of an entry's type byte at offset 0x42.
constexpr std::uint8_t type_storage = 1;
constexpr std::uint8_t type_stream = 2;
constexpr std::uint8_t type_root = 5;

// A message that ends the opening or a stream's reading.
struct cfb_error {
    QString text;
};

// Every check in load(), chain() and mini_chain() leaves through here; the exception is caught
// only in open() and read_stream().
[[noreturn]] void fail(const QString& text) { throw cfb_error{text}; }

// Little-endian; it reads b[at] and b[at + 1] unchecked, so callers must already know that both
// lie inside b.
std::uint16_t u16_at(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t u32_at(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
           | (std::uint32_t(p[3]) << 24);
}

// Low word first, matching the file's little-endian order.
std::uint64_t u64_at(const QByteArray& b, qsizetype at)
{
    return std::uint64_t(u32_at(b, at)) | (std::uint64_t(u32_at(b, at + 4)) << 32);
}

}  // namespace

// Fewer than eight bytes never match.
bool compound_file::has_signature(QByteArrayView head)
{
    return head.size() >= 8 && std::memcmp(head.data(), signature, 8) == 0;
}

// When a check fails, the tables are cleared, so ok() is false, stream_paths() is empty and every
// read_stream() reports the stream as absent. bytes_ is kept either way.
compound_file compound_file::open(QByteArray bytes)
{
    compound_file f;
    f.bytes_ = std::move(bytes);
    try {
        f.load();
    } catch (const cfb_error& e) {
        f.error_ = e.text;
        f.fat_.clear();
        f.mini_fat_.clear();
        f.mini_stream_.clear();
        f.streams_.clear();
    }
    return f;
}

// The sectors follow the header, each sector_size_ long; the last may be cut by the
// file's end.
QByteArray compound_file::chain(std::uint32_t start, std::uint64_t size, bool whole_chain, const char* what) const
{
    // Counts whole and partial sectors after the header: with 512-byte sectors, a 1600-byte file
    // gives 1599 / 512 = 3, namely sectors 0 and 1 whole and sector 2 at offset 1536 with only 64
    // bytes.
    const qsizetype sectors_in_file = (bytes_.size() - 1) / sector_size_;  // the header's sector excluded
    // Rejects an impossible size before anything is appended, so a forged size cannot drive the
    // allocation.
    if (!whole_chain && size > std::uint64_t(bytes_.size()))
        fail(QStringLiteral("The compound file's %1 claims %2 bytes, more than the file holds.")
                 .arg(QLatin1String(what))
                 .arg(size));
    QByteArray out;
    std::vector<bool> visited(fat_.size(), false);
    std::uint32_t s = start;
    // With whole_chain the loop runs until end_of_chain and size is ignored (callers pass 0);
    // otherwise it stops once size bytes are collected, even if the chain goes on.
    while (whole_chain || std::uint64_t(out.size()) < size) {
        if (s == end_of_chain)
            break;
        // end_of_chain was handled above, so any other marker (free, FAT or DIFAT sector) fails
        // here. The bound on fat_ keeps visited[s] and fat_[s] in range, and the bound on
        // sectors_in_file keeps `at` inside bytes_.
        if (s >= max_regular_sector || s >= fat_.size() || qsizetype(s) >= sectors_in_file)
            fail(QStringLiteral("The compound file's %1 names sector %2, which is not in the file.")
                     .arg(QLatin1String(what))
                     .arg(s));
        if (visited[s])
            fail(QStringLiteral("The compound file's %1 runs in a cycle.").arg(QLatin1String(what)));
        visited[s] = true;
        const qsizetype at = (qsizetype(s) + 1) * sector_size_;
        // Only the file's last sector can be short; min() stops the copy at the end of the file.
        out.append(bytes_.constData() + at, std::min(sector_size_, bytes_.size() - at));
        s = fat_[s];
    }
    if (!whole_chain) {
        // A chain that hit end_of_chain before size bytes were collected.
        if (std::uint64_t(out.size()) < size)
            fail(QStringLiteral("The compound file's %1 ends after %2 of its %3 bytes.")
                     .arg(QLatin1String(what))
                     .arg(out.size())
                     .arg(size));
        // Cuts off the rest of the last sector, e.g. a 700-byte stream in 512-byte sectors reads
        // 1024 bytes and keeps 700.
        out.truncate(qsizetype(size));
    }
    return out;
}

// Mini-sectors are mini_sector_size_ slices of mini_stream_, numbered from 0 and linked through
// mini_fat_. There is no whole-chain mode: the loop ends only when size bytes are collected, so an
// end_of_chain met earlier fails as out of range. A size of 0 returns an empty array without
// touching the tables.
QByteArray compound_file::mini_chain(std::uint32_t start, std::uint64_t size) const
{
    if (size > std::uint64_t(mini_stream_.size()))
        fail(QStringLiteral("A small stream of the compound file claims %1 bytes, more than its mini-stream holds.")
                 .arg(size));
    QByteArray out;
    std::vector<bool> visited(mini_fat_.size(), false);
    std::uint32_t s = start;
    while (std::uint64_t(out.size()) < size) {
        const qsizetype at = qsizetype(s) * mini_sector_size_;
        if (s >= max_regular_sector || s >= mini_fat_.size() || at >= mini_stream_.size())
            fail(QStringLiteral("A small stream of the compound file names mini-sector %1, which is not in the file.")
                     .arg(s));
        if (visited[s])
            fail(QStringLiteral("A small stream's chain in the compound file runs in a cycle."));
        visited[s] = true;
        // The mini-stream's last mini-sector may be short.
        out.append(mini_stream_.constData() + at, std::min(mini_sector_size_, mini_stream_.size() - at));
        s = mini_fat_[s];
    }
    out.truncate(qsizetype(size));
    return out;
}

// The order is required: sector sizes before any offset, fat_ before any chain() call, and the
// directory before the mini-stream, whose start and size sit in the root entry.
void compound_file::load()
{
    if (bytes_.size() < header_size || !has_signature(bytes_))
        fail(QStringLiteral("The file is no compound file (its first bytes are not the OLE2 signature)."));
    // The byte-order mark must read 0xFFFE.
    if (u16_at(bytes_, 0x1C) != 0xFFFE)
        fail(QStringLiteral("The compound file's header names an unknown byte order."));
    const std::uint16_t major = u16_at(bytes_, 0x1A);
    const std::uint16_t sector_shift = u16_at(bytes_, 0x1E);
    const std::uint16_t mini_shift = u16_at(bytes_, 0x20);
    // Version 4 must use 4096-byte sectors (shift 12), every other version 512-byte sectors (shift
    // 9), and mini-sectors must be 64 bytes.
    if (!((sector_shift == 9 && major != 4) || (sector_shift == 12 && major == 4)) || mini_shift != 6)
        fail(QStringLiteral("The compound file's header gives sectors of an unknown size."));
    sector_size_ = qsizetype(1) << sector_shift;
    mini_sector_size_ = qsizetype(1) << mini_shift;
    // The header occupies a whole first sector; the file needs at least one byte beyond it, e.g.
    // more than 4096 bytes for version 4.
    if (bytes_.size() < sector_size_ + 1)
        fail(QStringLiteral("The compound file ends inside its header."));
    const qsizetype sectors_in_file = (bytes_.size() - 1) / sector_size_;

    const std::uint32_t fat_sectors = u32_at(bytes_, 0x2C);
    const std::uint32_t directory_start = u32_at(bytes_, 0x30);
    mini_cutoff_ = u32_at(bytes_, 0x38);
    const std::uint32_t mini_fat_start = u32_at(bytes_, 0x3C);
    const std::uint32_t difat_start = u32_at(bytes_, 0x44);
    const std::uint32_t difat_sectors = u32_at(bytes_, 0x48);
    // Counts above the number of sectors are rejected before any vector is sized from them, and a
    // FAT of zero sectors is rejected as well.
    if (fat_sectors == 0 || fat_sectors > std::uint64_t(sectors_in_file)
        || difat_sectors > std::uint64_t(sectors_in_file))
        fail(QStringLiteral("The compound file's header gives %1 table sectors, but the file holds only %2 sectors.")
                 .arg(std::max(fat_sectors, difat_sectors))
                 .arg(sectors_in_file));

    // The FAT's sectors: 109 in the header, the rest in a chain of DIFAT sectors.
    std::vector<std::uint32_t> fat_list;
    // The header holds up to 109 FAT sector numbers starting at offset 0x4C.
    for (int i = 0; i < header_difat_entries && fat_list.size() < fat_sectors; ++i)
        fat_list.push_back(u32_at(bytes_, 0x4C + 4 * i));
    std::vector<bool> difat_seen(std::size_t(sectors_in_file), false);
    std::uint32_t d = difat_start;
    // A DIFAT sector holds sector_size_ / 4 - 1 FAT sector numbers, and its last four bytes name
    // the next DIFAT sector: 127 entries plus the link for 512-byte sectors.
    const qsizetype per_difat = sector_size_ / 4 - 1;
    // The loop stops as soon as enough FAT sectors are listed, so the link field of the last DIFAT
    // sector used is never examined.
    for (std::uint32_t k = 0; k < difat_sectors && fat_list.size() < fat_sectors; ++k) {
        if (d >= max_regular_sector || qsizetype(d) >= sectors_in_file)
            fail(QStringLiteral("The compound file's sector table list names sector %1, which is not in the file.")
                     .arg(d));
        if (difat_seen[d])
            fail(QStringLiteral("The compound file's sector table list runs in a cycle."));
        difat_seen[d] = true;
        const qsizetype at = (qsizetype(d) + 1) * sector_size_;
        // Table sectors must lie whole in the file, unlike stream sectors in chain().
        if (at + sector_size_ > bytes_.size())
            fail(QStringLiteral("The compound file ends inside its sector table list."));
        for (qsizetype i = 0; i < per_difat && fat_list.size() < fat_sectors; ++i)
            fat_list.push_back(u32_at(bytes_, at + 4 * i));
        d = u32_at(bytes_, at + 4 * per_difat);
    }
    if (fat_list.size() < fat_sectors)
        fail(QStringLiteral("The compound file lists %1 of its %2 sector table sectors.")
                 .arg(fat_list.size())
                 .arg(fat_sectors));
    // Each FAT sector adds sector_size_ / 4 next-sector entries, e.g. 128 for 512-byte sectors;
    // fat_ therefore indexes every sector that these FAT sectors describe.
    fat_.reserve(fat_list.size() * std::size_t(sector_size_ / 4));
    for (std::uint32_t s : fat_list) {
        if (s >= max_regular_sector || qsizetype(s) >= sectors_in_file)
            fail(QStringLiteral("The compound file's sector table lies in sector %1, which is not in the file.").arg(s));
        const qsizetype at = (qsizetype(s) + 1) * sector_size_;
        if (at + sector_size_ > bytes_.size())
            fail(QStringLiteral("The compound file ends inside its sector table."));
        for (qsizetype i = 0; i < sector_size_ / 4; ++i)
            fat_.push_back(u32_at(bytes_, at + 4 * i));
    }

    // The directory, 128 bytes an entry; entry 0 is the root, whose stream is the
    // mini-stream.
    const QByteArray directory = chain(directory_start, 0, true, "directory");
    // A partial entry at the end of the directory chain is ignored.
    const qsizetype entries = directory.size() / entry_size;
    if (entries < 1 || std::uint8_t(directory[0x42]) != type_root)
        fail(QStringLiteral("The compound file has no root entry in its directory."));
    // Reads the 64-bit size at offset 0x78 of the entry that starts at `at`.
    const auto entry_size_at = [&](qsizetype at) {
        const std::uint64_t size = u64_at(directory, at + 0x78);
        // Version 3 files keep only the lower 32 bits (some writers leave junk above).
        return major == 4 ? size : (size & 0xFFFFFFFFu);
    };
    // Without a mini-sector table, mini_fat_ stays empty, and any small stream then fails in
    // mini_chain() on the mini_fat_.size() bound.
    if (mini_fat_start != end_of_chain && mini_fat_start < max_regular_sector) {
        const QByteArray mf = chain(mini_fat_start, 0, true, "mini-sector table");
        mini_fat_.reserve(std::size_t(mf.size() / 4));
        for (qsizetype i = 0; i + 4 <= mf.size(); i += 4)
            mini_fat_.push_back(u32_at(mf, i));
    }
    // The root's start (0x74) and size locate the mini-stream. An empty root leaves mini_stream_
    // empty, so every non-empty small stream fails the size check in mini_chain().
    const std::uint32_t root_start = u32_at(directory, 0x74);
    const std::uint64_t root_size = entry_size_at(0);
    if (root_size > 0 && root_start != end_of_chain)
        mini_stream_ = chain(root_start, root_size, false, "mini-stream");

    // Storages and streams below the root: a tree of left/right siblings and children.
    // Walked with an explicit stack; an entry met twice is a cycle.
    std::vector<bool> seen(std::size_t(entries), false);
    // Marking the root as seen makes any link back to entry 0 count as a cycle.
    seen[0] = true;
    // An entry still to be visited, with the path of the storage that contains it.
    struct pending {
        std::uint32_t index;
        QString prefix;
    };
    std::vector<pending> stack;
    std::vector<std::pair<std::uint32_t, entry>> found;
    // The root's child link at 0x4C opens the tree.
    const std::uint32_t root_child = u32_at(directory, 0x4C);
    if (root_child != no_entry)
        stack.push_back({root_child, QString()});
    while (!stack.empty()) {
        const pending p = stack.back();
        stack.pop_back();
        // The index is bounded before seen[] and the directory are indexed with it.
        if (p.index >= std::uint64_t(entries))
            fail(QStringLiteral("The compound file's directory names entry %1 of %2.").arg(p.index).arg(entries));
        if (seen[p.index])
            fail(QStringLiteral("The compound file's directory runs in a cycle."));
        seen[p.index] = true;
        const qsizetype at = qsizetype(p.index) * entry_size;
        const std::uint8_t type = std::uint8_t(directory[at + 0x42]);
        // The name length in bytes at 0x40 is capped at 64, the size of the name field; the loop
        // reads UTF-16 units until a zero unit or that length, e.g. a length of 18 reads at most 9
        // units.
        const int name_bytes = std::min<int>(u16_at(directory, at + 0x40), 64);
        QString name;
        for (int i = 0; i + 1 < name_bytes; i += 2) {
            const char16_t c = char16_t(u16_at(directory, at + i));
            if (c == 0)
                break;
            name.append(QChar(c));
        }
        const QString path = p.prefix.isEmpty() ? name : p.prefix + QLatin1Char('/') + name;
        // The left (0x44) and right (0x48) siblings share this entry's parent, so they get the
        // parent's prefix; only a child gets this entry's own path.
        for (const qsizetype link : {qsizetype(0x44), qsizetype(0x48)}) {
            const std::uint32_t sibling = u32_at(directory, at + link);
            if (sibling != no_entry)
                stack.push_back({sibling, p.prefix});
        }
        // Only storages have their children followed; streams are recorded with their start and
        // size; other types add nothing but their siblings.
        if (type == type_storage) {
            const std::uint32_t child = u32_at(directory, at + 0x4C);
            if (child != no_entry)
                stack.push_back({child, path});
        } else if (type == type_stream) {
            found.push_back({p.index, entry{path, u32_at(directory, at + 0x74), entry_size_at(at)}});
        }
    }
    // The stack visits entries in an arbitrary order, so the streams are sorted by directory index
    // to give a fixed order.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& f : found)
        streams_.push_back(std::move(f.second));
}

QStringList compound_file::stream_paths() const
{
    QStringList paths;
    for (const entry& e : streams_)
        paths << e.path;
    return paths;
}

// Case-insensitive; when two paths differ only in case, the one with the lower directory index
// wins.
const compound_file::entry* compound_file::find(const QString& path) const
{
    for (const entry& e : streams_)
        if (e.path.compare(path, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

bool compound_file::has_stream(const QString& path) const { return find(path) != nullptr; }

// Errors are caught here, so one bad stream leaves the others readable. A size of 0 returns an
// empty array without following any chain. With a cutoff of 4096, a 4095-byte stream is read from
// the mini-stream and a 4096-byte stream from regular sectors.
std::optional<QByteArray> compound_file::read_stream(const QString& path, QString* error) const
{
    const entry* e = find(path);
    if (!e) {
        if (error)
            *error = QStringLiteral("The compound file holds no stream \"%1\".").arg(path);
        return std::nullopt;
    }
    try {
        if (e->size == 0)
            return QByteArray();
        if (e->size < mini_cutoff_)
            return mini_chain(e->start, e->size);
        return chain(e->start, e->size, false, "stream");
    } catch (const cfb_error& x) {
        if (error)
            *error = x.text;
        return std::nullopt;
    }
}

}  // namespace basics
