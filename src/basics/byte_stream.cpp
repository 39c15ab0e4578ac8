/*
 * Implements little-endian reads and writes over a QByteArray. Each reader method checks the
 * remaining length through require before it touches data_, so a short read throws read_error. The
 * reader's u64 and float methods are built from narrower reads. The writer's multi-byte methods
 * append through u8 one byte at a time, low byte first. The 10-byte extended format is a 64-bit
 * mantissa followed by a sign-and-exponent word, in that order on both sides.
 */
#include "basics/byte_stream.h"

#include <cmath>
#include <cstring>

namespace basics {

void byte_reader::require(qsizetype n) const
{
    // Negative counts are rejected too, so a bad count read from the data throws instead of moving
    // backwards.
    if (n < 0 || n > remaining())
        throw read_error("unexpected end of data");
}

void byte_reader::seek(qsizetype p)
{
    // Seeking to exactly size() is allowed and leaves the reader at_end.
    if (p < 0 || p > data_.size())
        throw read_error("seek outside the data");
    pos_ = p;
}

void byte_reader::skip(qsizetype n)
{
    require(n);
    pos_ += n;
}

std::uint8_t byte_reader::u8()
{
    require(1);
    return std::uint8_t(data_[pos_++]);
}

std::uint16_t byte_reader::u16()
{
    require(2);
    // The bytes are read as unsigned char so values above 0x7F do not sign-extend into the higher
    // bits.
    const auto* p = reinterpret_cast<const unsigned char*>(data_.constData() + pos_);
    pos_ += 2;
    return std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t byte_reader::u32()
{
    require(4);
    const auto* p = reinterpret_cast<const unsigned char*>(data_.constData() + pos_);
    pos_ += 4;
    // Each byte is widened before shifting so the top byte does not shift into an int's sign bit.
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

std::uint64_t byte_reader::u64()
{
    // The two reads are separate statements so the low word is always read first.
    const std::uint64_t lo = u32();
    const std::uint64_t hi = u32();
    return lo | (hi << 32);
}

float byte_reader::f32()
{
    const std::uint32_t b = u32();
    float v;
    std::memcpy(&v, &b, 4);
    return v;
}

double byte_reader::f64()
{
    const std::uint64_t b = u64();
    double v;
    std::memcpy(&v, &b, 8);
    return v;
}

long double byte_reader::f80()
{
    // 64-bit mantissa with explicit integer bit, 15-bit exponent, sign.
    const std::uint64_t mantissa = u64();
    const std::uint16_t se = u16();
    // For example, 1.0 is stored as mantissa 0x8000000000000000 with exponent 16383, so
    // ldexp(2^63, 16383-16383-63) gives 1.
    const int exponent = se & 0x7FFF;
    const bool negative = se & 0x8000;
    long double v;
    if (exponent == 0 && mantissa == 0)
        v = 0.0L;
    else if (exponent == 0x7FFF)
        v = mantissa << 1 ? __builtin_nanl("") : __builtin_infl();
    else
        v = std::ldexp(static_cast<long double>(mantissa), (exponent == 0 ? 1 : exponent) - 16383 - 63);
    return negative ? -v : v;
}

QByteArray byte_reader::bytes(qsizetype n)
{
    require(n);
    QByteArray b = data_.mid(pos_, n);
    pos_ += n;
    return b;
}

void byte_writer::u16(std::uint16_t v)
{
    u8(std::uint8_t(v));
    u8(std::uint8_t(v >> 8));
}

void byte_writer::u32(std::uint32_t v)
{
    u16(std::uint16_t(v));
    u16(std::uint16_t(v >> 16));
}

void byte_writer::u64(std::uint64_t v)
{
    u32(std::uint32_t(v));
    u32(std::uint32_t(v >> 32));
}

void byte_writer::f32(float v)
{
    std::uint32_t b;
    std::memcpy(&b, &v, 4);
    u32(b);
}

void byte_writer::f64(double v)
{
    std::uint64_t b;
    std::memcpy(&b, &v, 8);
    u64(b);
}

void byte_writer::f80(long double v)
{
    std::uint16_t se = 0;
    std::uint64_t mantissa = 0;
    if (std::signbit(v)) {
        se = 0x8000;
        v = -v;
    }
    if (std::isnan(v)) {
        se |= 0x7FFF;
        mantissa = 0xC000000000000000ull;
    } else if (std::isinf(v)) {
        se |= 0x7FFF;
        mantissa = 0x8000000000000000ull;
    } else if (v != 0) {
        int e = 0;
        // For example, 1.0 gives m 0.5 and e 1, so the mantissa is 2^63 with its top bit set and
        // the exponent field is 16383.
        long double m = std::frexp(v, &e);  // v = m * 2^e, 0.5 <= m < 1
        mantissa = static_cast<std::uint64_t>(std::ldexp(m, 64));
        se |= std::uint16_t(e - 1 + 16383);
    }
    u64(mantissa);
    u16(se);
}

}  // namespace basics
