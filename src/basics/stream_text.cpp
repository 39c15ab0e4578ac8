/*
 * Writes and reads strings in configuration streams, choosing the format by generation. Above 3.18
 * it uses a 4-byte byte count and UTF-16LE code units. Otherwise it uses a 4-byte character count
 * and 256-byte blocks of Windows-1252 bytes. Short texts use one fixed-size block.
 */
#include "basics/stream_text.h"

#include "basics/generation.h"
#include "basics/text_file.h"

namespace basics {

namespace {
constexpr decimal_constant g3_18{318, 2};
}

void write_stream_text(const QString& text, byte_writer& stream)
{
    if (generation_above(current_generation, g3_18)) {
        // The count is in bytes, two per UTF-16 code unit, so "ab" writes 4.
        stream.i32(std::int32_t(text.size() * 2));
        for (QChar c : text)
            stream.u16(c.unicode());
        return;
    }
    const QByteArray chars = text_to_cp1252(text);
    const qsizetype length = chars.size();
    stream.i32(std::int32_t(length));
    // There is always one block more than the full ones: 0 characters give one empty block, 255
    // give a full block and an empty one, and 300 give 255 + 45.
    const qsizetype blocks = length / 255 + 1;
    for (qsizetype k = 0; k < blocks; ++k) {
        const QByteArray part = chars.mid(k * 255, 255);
        stream.u8(std::uint8_t(part.size()));
        stream.bytes(part);
        stream.zeros(255 - part.size());
    }
}

QString read_stream_text(byte_reader& stream)
{
    if (generation_above(file_generation, g3_18)) {
        if (stream.remaining() < 4)
            return QString();
        const std::int32_t count = stream.i32();
        // A zero, negative or too large count gives an empty text after its 4 bytes are consumed;
        // an odd count drops the last byte.
        if (count <= 0 || count > stream.remaining())
            return QString();
        const QByteArray bytes = stream.bytes(count);
        QString t(count / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < count / 2; ++i)
            t[i] = QChar(char16_t(std::uint8_t(bytes[2 * i]) | (std::uint8_t(bytes[2 * i + 1]) << 8)));
        return t;
    }
    const std::int32_t length = stream.i32();
    if (length < 0)
        throw read_error("negative text length");
    // The stored length only sets the block count; the characters come from each block's own
    // length byte.
    const qsizetype blocks = qsizetype(length) / 255 + 1;
    stream.require(blocks * 256);
    QByteArray chars;
    for (qsizetype k = 0; k < blocks; ++k) {
        const QByteArray block = stream.bytes(256);
        const int c = std::uint8_t(block[0]);
        chars += block.mid(1, c);
    }
    return cp1252_to_text(chars);
}

void write_short_text(const QString& text, byte_writer& stream, int size)
{
    // Characters past size - 1 are cut, so size 21 keeps 20, and the block is padded with zeros to
    // size bytes.
    const QByteArray chars = text_to_cp1252(text).left(size - 1);
    stream.u8(std::uint8_t(chars.size()));
    stream.bytes(chars);
    stream.zeros(size - 1 - chars.size());
}

QString read_short_text(byte_reader& stream, int size)
{
    const QByteArray block = stream.bytes(size);
    const int n = std::min<int>(std::uint8_t(block[0]), size - 1);
    return cp1252_to_text(block.mid(1, n));
}

}  // namespace basics
