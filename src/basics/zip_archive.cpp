/*
 * Checks a zip container's central directory before any part is inflated, then inflates single
 * parts either into memory or as a read-only stream. list_zip finds the end record, walks the
 * directory, tests each entry against the limits and against its local header, and records where
 * each part's compressed bytes begin. zip_part_bytes and zip_part_device take a zip_part from that
 * listing together with the same container bytes. A failed check leaves an empty listing with the
 * reason, and a part yields no bytes unless it inflates to exactly its declared size with a
 * matching CRC-32.
 */
#include "basics/zip_archive.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace basics {

namespace {

// Little-endian readers: bytes 0x34 0x12 give 0x1234, and u32 joins two such halves.
std::uint32_t u16(const unsigned char* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
std::uint32_t u32(const unsigned char* p) { return u16(p) | u16(p + 2) << 16; }
const unsigned char* bytes_of(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

}  // namespace

bool zip_listing::has(const QString& name) const { return find(name) != nullptr; }

// Among repeated names the first listed part wins; the pointer points into parts and is valid only
// while that vector is unchanged.
const zip_part* zip_listing::find(const QString& name) const
{
    const auto it = std::find_if(parts.begin(), parts.end(), [&](const zip_part& p) { return p.name == name; });
    return it == parts.end() ? nullptr : &*it;
}

zip_listing list_zip(std::int64_t size, const zip_piece_reader& piece, const zip_limits& limits)
{
    zip_listing out;
    // Every error return clears the parts, so a caller testing error never sees a half-checked
    // listing.
    const auto fail = [&](const QString& why) {
        out.parts.clear();
        out.error = why;
        return out;
    };
    // Out-of-range requests and short reads both give an empty array; writing offset > size - n
    // keeps offset + n from overflowing.
    const auto read_at = [&](std::int64_t offset, std::int64_t n) {
        if (offset < 0 || n < 0 || offset > size - n)
            return QByteArray();
        QByteArray b = piece(offset, n);
        return b.size() == n ? b : QByteArray();
    };
    if (size > limits.max_file_bytes) return fail(QStringLiteral("The file is too large (%1 bytes).").arg(size));
    // 22 bytes is the end record with no comment.
    if (size < 22) return fail(QStringLiteral("The file is not a complete zip container."));

    // The end record sits in the last 22 + 65535 bytes (its comment may follow it). The
    // workbook library takes the last end-record signature there, so that one must be the
    // real end record, or the two would read different directories.
    const std::int64_t tail_size = std::min<std::int64_t>(size, 22 + 65535);
    const QByteArray tail = read_at(size - tail_size, tail_size);
    const unsigned char* t = bytes_of(tail);
    // Its backward byte match, quirk included: after a mismatch the byte is not tried as the
    // start of the signature again.
    static constexpr unsigned char magic[] = {0x06, 0x05, 0x4b, 0x50};
    // The walk runs backward, so the signature bytes are listed last first and found stops at the
    // signature's first byte.
    std::int64_t found = -1;
    for (std::int64_t i = tail.size() - 1, matched = 0; i >= 0; --i) {
        if (t[i] != magic[matched]) {
            matched = 0;
        } else if (++matched == 4) {
            found = i;
            break;
        }
    }
    std::int64_t end = -1;
    // The candidate counts only if its 22 bytes plus the comment length at offset 20 reach exactly
    // the file's end: with no comment it must start 22 bytes before the end.
    if (found >= 0 && found + 22 <= tail.size() && found + 22 + u16(t + found + 20) == tail.size()) end = found;
    if (end < 0) return fail(QStringLiteral("The file is damaged or truncated: its zip directory is missing."));
    const unsigned char* e = t + end;
    const std::uint32_t count = u16(e + 10), dir_size = u32(e + 12), dir_offset = u32(e + 16);
    // All-ones counts, sizes or offsets mark a ZIP64 container, which is refused.
    if (count == 0xFFFF || dir_size == 0xFFFFFFFF || dir_offset == 0xFFFFFFFF)
        return fail(QStringLiteral("The file is too large: its zip directory needs 64-bit sizes."));
    if (int(count) > limits.max_parts) return fail(QStringLiteral("The file holds too many parts (%1).").arg(count));
    // The directory must end before the end record's absolute position; the sum is taken in 64
    // bits so two large fields cannot wrap.
    const std::int64_t end_offset = size - tail_size + end;
    if (std::int64_t(dir_offset) + dir_size > end_offset)
        return fail(QStringLiteral("The file is damaged or truncated: its zip directory lies outside the file."));

    const QByteArray dir = read_at(dir_offset, dir_size);
    const unsigned char* d = bytes_of(dir);
    std::uint64_t total = 0;
    std::int64_t at = 0;
    // Each entry is 46 fixed bytes followed by name, extra field and comment. A declared count of
    // zero skips the loop and leaves an empty listing unless an entry follows.
    for (std::uint32_t n = 0; n < count; ++n) {
        if (at + 46 > dir.size() || u32(d + at) != 0x02014b50)
            return fail(QStringLiteral("The file is damaged: its zip directory is broken."));
        const unsigned char* h = d + at;
        const std::uint32_t method = u16(h + 10), crc = u32(h + 16), csize = u32(h + 20), usize = u32(h + 24);
        const std::uint32_t name_len = u16(h + 28), extra_len = u16(h + 30), comment_len = u16(h + 32);
        const std::uint32_t local = u32(h + 42);
        // Only the name is bounds-checked, being the only variable part read; the extra and
        // comment lengths just move at past them.
        if (at + 46 + name_len > dir.size()) return fail(QStringLiteral("The file is damaged: its zip directory is broken."));
        zip_part part;
        part.name = QString::fromUtf8(dir.constData() + at + 46, int(name_len));
        part.compressed = csize;
        part.inflated = usize;
        part.method = std::uint16_t(method);
        part.crc = crc;
        at += 46 + std::int64_t(name_len) + extra_len + comment_len;

        if (csize == 0xFFFFFFFF || usize == 0xFFFFFFFF || local == 0xFFFFFFFF)
            return fail(QStringLiteral("The part %1 is too large: it needs 64-bit sizes.").arg(part.name));
        if (method != 0 && method != 8)
            return fail(QStringLiteral("The part %1 uses an unknown compression (%2).").arg(part.name).arg(method));
        if (usize > limits.max_part_bytes)
            return fail(QStringLiteral("The part %1 would inflate to %2 bytes, more than the limit of %3.")
                            .arg(part.name).arg(usize).arg(limits.max_part_bytes));
        total += usize;
        if (total > limits.max_total_bytes)
            return fail(QStringLiteral("The parts would inflate to more than %1 bytes in all.").arg(limits.max_total_bytes));
        // The ratio test applies only above 1 MiB, with a compressed size of 0 counted as 1: 1000
        // bytes declared to give 2,000,000 (ratio 2000) is refused, while 1000 to 1,000,000
        // passes, being under 1,048,576.
        if (usize > (1u << 20) && double(usize) > limits.max_ratio * double(std::max<std::uint32_t>(csize, 1)))
            return fail(QStringLiteral("The part %1 claims to inflate %2 bytes to %3: a zip bomb or a damaged file.")
                            .arg(part.name).arg(csize).arg(usize));
        // The local header must agree with the directory, so that a reader trusting either
        // gets the same checked sizes.
        const QByteArray lh = read_at(local, 30);
        const unsigned char* l = bytes_of(lh);
        // The local header's name and extra lengths, at 26 and 28, may differ from the
        // directory's, and the data they lead to must end before the end record.
        if (lh.isEmpty() || u32(l) != 0x04034b50 || std::int64_t(local) + 30 + u16(l + 26) + u16(l + 28) + csize > end_offset)
            return fail(QStringLiteral("The file is damaged or truncated: the part %1 is missing.").arg(part.name));
        // With flag bit 3 the sizes follow the data in a descriptor and the local fields may be
        // zero, so they are not compared.
        const bool sizes_follow = u16(l + 6) & 0x8;
        if (!sizes_follow && (u32(l + 18) != csize || u32(l + 22) != usize))
            return fail(QStringLiteral("The file is damaged: the sizes of the part %1 disagree.").arg(part.name));
        // The local header's lengths, not the directory's, decide where the compressed bytes
        // begin.
        part.data_offset = std::int64_t(local) + 30 + u16(l + 26) + u16(l + 28);
        out.parts.push_back(std::move(part));
    }
    // The workbook library goes on through the directory while entries follow, whatever
    // their declared number: one more would go unchecked.
    const QByteArray next = read_at(std::int64_t(dir_offset) + at, 4);
    // Another directory signature right after the declared entries means the count understates the
    // directory.
    if (next.size() == 4 && u32(bytes_of(next)) == 0x02014b50)
        return fail(QStringLiteral("The file is damaged: its zip directory holds more parts than it declares."));
    return out;
}

zip_listing list_zip(QByteArrayView bytes, const zip_limits& limits)
{
    // read_at has already bounded offset and n, so sliced stays inside the view, which is used
    // only during this call.
    return list_zip(bytes.size(),
                    [bytes](std::int64_t offset, std::int64_t n) { return bytes.sliced(offset, n).toByteArray(); },
                    limits);
}

bool zip_part_bytes(QByteArrayView container, const zip_part& part, QByteArray& out, QString& error)
{
    out.clear();
    // The compressed bytes must lie in the given container, and the inflated size must fit a
    // QByteArray.
    if (part.data_offset < 0 || part.data_offset > container.size()
        || part.compressed > std::uint64_t(container.size() - part.data_offset) || part.inflated > std::uint64_t(INT_MAX)) {
        error = QStringLiteral("The file is damaged or truncated: the part %1 is missing.").arg(part.name);
        return false;
    }
    const QByteArrayView packed = container.sliced(part.data_offset, qsizetype(part.compressed));
    if (part.method == 0) {
        if (part.compressed != part.inflated) {
            error = QStringLiteral("The file is damaged: the sizes of the part %1 disagree.").arg(part.name);
            return false;
        }
        out = packed.toByteArray();
    } else {
        // The declared size bounds the output: a stream that would give more is refused.
        out.resize(qsizetype(part.inflated));
        z_stream z{};
        // Negative window bits select raw deflate, the form zip stores without zlib's header or
        // trailer.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
            error = QStringLiteral("The part %1 cannot be inflated.").arg(part.name);
            return false;
        }
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
        z.avail_in = uInt(packed.size());
        unsigned char spare = 0;
        // An empty part still hands zlib a valid output pointer, with no room behind it.
        z.next_out = out.isEmpty() ? &spare : reinterpret_cast<Bytef*>(out.data());
        z.avail_out = out.isEmpty() ? 0 : uInt(out.size());
        int rc = inflate(&z, Z_FINISH);
        // One more byte of room tells a stream that ends exactly from one that goes on.
        if (rc != Z_STREAM_END && z.avail_out == 0) {
            z.next_out = &spare;
            z.avail_out = 1;
            rc = inflate(&z, Z_FINISH);
            if (z.avail_out == 0)
                rc = Z_BUF_ERROR;
        }
        // total_out is read before inflateEnd releases the stream; a stream ending early leaves
        // produced below the declared size.
        const std::uint64_t produced = z.total_out;
        inflateEnd(&z);
        if (rc != Z_STREAM_END || produced != part.inflated) {
            out.clear();
            error = QStringLiteral("The file is damaged: the part %1 does not inflate to its declared %2 bytes.")
                        .arg(part.name).arg(part.inflated);
            return false;
        }
    }
    // Stored and inflated parts alike must match the directory's CRC, computed from a fresh start.
    if (crc32(0, reinterpret_cast<const Bytef*>(out.constData()), uInt(out.size())) != part.crc) {
        out.clear();
        error = QStringLiteral("The file is damaged: the part %1 fails its checksum.").arg(part.name);
        return false;
    }
    return true;
}

// Holding the z_stream here keeps zlib's types out of the header.
struct zip_part_device::inflater {
    z_stream z{};
};

zip_part_device::zip_part_device(QByteArrayView container, const zip_part& part) : part_(part)
{
    // Starts from zlib's initial CRC value; each read extends it.
    crc_ = crc32(0, nullptr, 0);
    // Opening comes before any check, so a failure shows as read() giving -1 with failure() set
    // rather than as an unopened device.
    QIODevice::open(QIODevice::ReadOnly);
    if (part.data_offset < 0 || part.data_offset > container.size()
        || part.compressed > std::uint64_t(container.size() - part.data_offset)) {
        fail(QStringLiteral("The file is damaged or truncated: the part %1 is missing.").arg(part.name));
        return;
    }
    packed_ = container.sliced(part.data_offset, qsizetype(part.compressed));
    // Stored parts need no inflater: readData copies from packed_ while z_ stays null.
    if (part.method == 0) {
        if (part.compressed != part.inflated)
            fail(QStringLiteral("The file is damaged: the sizes of the part %1 disagree.").arg(part.name));
        return;
    }
    z_ = new inflater;
    if (inflateInit2(&z_->z, -MAX_WBITS) != Z_OK) {
        // z_ is nulled so the destructor ends no stream that never started; the recorded failure
        // makes readData return before its stored-copy path.
        delete z_;
        z_ = nullptr;
        fail(QStringLiteral("The part %1 cannot be inflated.").arg(part.name));
        return;
    }
    z_->z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed_.data()));
    z_->z.avail_in = uInt(packed_.size());
}

zip_part_device::~zip_part_device()
{
    if (z_) inflateEnd(&z_->z);
    delete z_;
}

void zip_part_device::fail(const QString& why)
{
    // Only the first reason is kept, so later checks cannot hide the cause.
    if (failure_.isEmpty()) failure_ = why;
}

qint64 zip_part_device::readData(char* data, qint64 max)
{
    if (!failure_.isEmpty()) return -1;
    if (done_ || max <= 0) return 0;
    const QString short_stream = QStringLiteral("The file is damaged: the part %1 does not inflate to its declared %2 bytes.")
                                     .arg(part_.name).arg(part_.inflated);
    // left counts declared bytes not yet delivered; it can reach 0 before a deflate stream reports
    // its end.
    const std::uint64_t left = part_.inflated - produced_;
    std::size_t n = 0;
    bool ended = false;
    if (!z_) {
        n = std::size_t(std::min<std::uint64_t>(left, std::uint64_t(max)));
        std::memcpy(data, packed_.data() + produced_, n);
        ended = produced_ + n == part_.inflated;
    } else {
        // Never more than the declared size; one spare byte past it tells a stream that
        // ends there from one that goes on.
        const uInt room = uInt(std::min<std::uint64_t>({left, std::uint64_t(max), std::uint64_t(1) << 30}));
        unsigned char spare = 0;
        z_stream& z = z_->z;
        for (;;) {
            z.next_out = room ? reinterpret_cast<Bytef*>(data) + n : &spare;
            z.avail_out = room ? uInt(room - n) : 1;
            const int rc = inflate(&z, Z_NO_FLUSH);
            if (room) n = room - z.avail_out;
            if (rc == Z_STREAM_END) {
                ended = true;
                break;
            }
            // Failures: a zlib error, the spare byte filled, a buffer error with the input used
            // up, or input used up with nothing produced, a stream cut short.
            if ((rc != Z_OK && rc != Z_BUF_ERROR) || (!room && z.avail_out == 0) || (rc == Z_BUF_ERROR && z.avail_in == 0)
                || (z.avail_in == 0 && n == 0)) {
                fail(short_stream);
                return -1;
            }
            // The loop repeats only while inflate consumes input without output, as over block
            // headers; any bytes produced are returned at once.
            if (n > 0) break;
        }
    }
    produced_ += n;
    // The CRC is extended over exactly the bytes handed out, so the final comparison covers the
    // whole part.
    crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(data), uInt(n));
    // At the end the delivered count and the CRC must both match the directory; either mismatch
    // turns this last read into -1.
    if (ended) {
        done_ = true;
        if (produced_ != part_.inflated)
            fail(short_stream);
        else if (crc_ != part_.crc)
            fail(QStringLiteral("The file is damaged: the part %1 fails its checksum.").arg(part_.name));
        if (!failure_.isEmpty()) return -1;
    }
    return qint64(n);
}

}  // namespace basics
