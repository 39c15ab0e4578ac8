#include "workbook/formats/zip_guard.h"

#include <QFile>

#include <algorithm>

namespace workbook::detail {

namespace {

std::uint32_t u16(const unsigned char* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
std::uint32_t u32(const unsigned char* p) { return u16(p) | u16(p + 2) << 16; }

QByteArray read_at(QFile& file, qint64 offset, qint64 size)
{
    if (offset < 0 || size < 0 || offset + size > file.size() || !file.seek(offset)) return {};
    QByteArray bytes = file.read(size);
    return bytes.size() == size ? bytes : QByteArray();
}

}  // namespace

bool zip_listing::has(const QString& name) const
{
    return std::any_of(parts.begin(), parts.end(), [&](const zip_part& p) { return p.name == name; });
}

zip_listing check_zip(const QString& path, const zip_limits& limits)
{
    zip_listing out;
    const auto fail = [&](const QString& why) {
        out.parts.clear();
        out.error = why;
        return out;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return fail(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    const qint64 size = file.size();
    if (size > limits.max_file_bytes) return fail(QStringLiteral("The file is too large (%1 bytes).").arg(size));
    if (size < 22) return fail(QStringLiteral("The file is not a complete zip container."));

    // The end record sits in the last 22 + 65535 bytes (its comment may follow it). The
    // reader behind this check takes the last end-record signature there, so that one must
    // be the real end record, or the two would read different directories.
    const qint64 tail_size = std::min<qint64>(size, 22 + 65535);
    const QByteArray tail = read_at(file, size - tail_size, tail_size);
    const auto* t = reinterpret_cast<const unsigned char*>(tail.constData());
    // Its backward byte match, quirk included: after a mismatch the byte is not tried as the
    // start of the signature again.
    static constexpr unsigned char magic[] = {0x06, 0x05, 0x4b, 0x50};
    qint64 found = -1;
    for (qint64 i = tail.size() - 1, matched = 0; i >= 0; --i) {
        if (t[i] != magic[matched]) {
            matched = 0;
        } else if (++matched == 4) {
            found = i;
            break;
        }
    }
    qint64 end = -1;
    if (found >= 0 && found + 22 <= tail.size() && found + 22 + u16(t + found + 20) == tail.size()) end = found;
    if (end < 0) return fail(QStringLiteral("The file is damaged or truncated: its zip directory is missing."));
    const unsigned char* e = t + end;
    const std::uint32_t count = u16(e + 10), dir_size = u32(e + 12), dir_offset = u32(e + 16);
    if (count == 0xFFFF || dir_size == 0xFFFFFFFF || dir_offset == 0xFFFFFFFF)
        return fail(QStringLiteral("The file is too large: its zip directory needs 64-bit sizes."));
    if (int(count) > limits.max_parts) return fail(QStringLiteral("The file holds too many parts (%1).").arg(count));
    const qint64 end_offset = size - tail_size + end;
    if (qint64(dir_offset) + dir_size > end_offset)
        return fail(QStringLiteral("The file is damaged or truncated: its zip directory lies outside the file."));

    const QByteArray dir = read_at(file, dir_offset, dir_size);
    const auto* d = reinterpret_cast<const unsigned char*>(dir.constData());
    std::uint64_t total = 0;
    qint64 at = 0;
    for (std::uint32_t n = 0; n < count; ++n) {
        if (at + 46 > dir.size() || u32(d + at) != 0x02014b50)
            return fail(QStringLiteral("The file is damaged: its zip directory is broken."));
        const unsigned char* h = d + at;
        const std::uint32_t method = u16(h + 10), csize = u32(h + 20), usize = u32(h + 24);
        const std::uint32_t name_len = u16(h + 28), extra_len = u16(h + 30), comment_len = u16(h + 32);
        const std::uint32_t local = u32(h + 42);
        if (at + 46 + name_len > dir.size()) return fail(QStringLiteral("The file is damaged: its zip directory is broken."));
        zip_part part;
        part.name = QString::fromUtf8(dir.constData() + at + 46, int(name_len));
        part.compressed = csize;
        part.inflated = usize;
        at += 46 + qint64(name_len) + extra_len + comment_len;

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
        if (usize > (1u << 20) && double(usize) > limits.max_ratio * double(std::max<std::uint32_t>(csize, 1)))
            return fail(QStringLiteral("The part %1 claims to inflate %2 bytes to %3: a zip bomb or a damaged file.")
                            .arg(part.name).arg(csize).arg(usize));
        // The local header must agree with the directory, so that a reader trusting either
        // gets the same checked sizes.
        const QByteArray lh = read_at(file, local, 30);
        const auto* l = reinterpret_cast<const unsigned char*>(lh.constData());
        if (lh.isEmpty() || u32(l) != 0x04034b50 || qint64(local) + 30 + u16(l + 26) + u16(l + 28) + csize > end_offset)
            return fail(QStringLiteral("The file is damaged or truncated: the part %1 is missing.").arg(part.name));
        const bool sizes_follow = u16(l + 6) & 0x8;
        if (!sizes_follow && (u32(l + 18) != csize || u32(l + 22) != usize))
            return fail(QStringLiteral("The file is damaged: the sizes of the part %1 disagree.").arg(part.name));
        out.parts.push_back(std::move(part));
    }
    // The reader behind this check goes on through the directory while entries follow,
    // whatever their declared number: one more would go unchecked.
    const QByteArray next = read_at(file, qint64(dir_offset) + at, 4);
    if (next.size() == 4 && u32(reinterpret_cast<const unsigned char*>(next.constData())) == 0x02014b50)
        return fail(QStringLiteral("The file is damaged: its zip directory holds more parts than it declares."));
    return out;
}

}  // namespace workbook::detail
