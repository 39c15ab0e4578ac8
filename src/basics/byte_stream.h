#pragma once
// Little-endian binary reading and writing. The reader never reads past the end: a read
// that the remaining bytes cannot back throws read_error, which the operation that
// started the reading catches at its boundary.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>

namespace basics {

struct read_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class byte_reader {
public:
    explicit byte_reader(QByteArray data) : data_(std::move(data)) {}

    qsizetype position() const { return pos_; }
    qsizetype size() const { return data_.size(); }
    qsizetype remaining() const { return data_.size() - pos_; }
    bool at_end() const { return pos_ >= data_.size(); }
    void seek(qsizetype p);
    void skip(qsizetype n);

    std::uint8_t u8();
    std::int8_t i8() { return std::int8_t(u8()); }
    std::uint16_t u16();
    std::int16_t i16() { return std::int16_t(u16()); }
    std::uint32_t u32();
    std::int32_t i32() { return std::int32_t(u32()); }
    std::uint64_t u64();
    float f32();
    double f64();
    long double f80();  // 10-byte extended
    QByteArray bytes(qsizetype n);
    // Throws unless n bytes are left; use before allocating by a count from the file.
    void require(qsizetype n) const;

private:
    QByteArray data_;
    qsizetype pos_ = 0;
};

class byte_writer {
public:
    const QByteArray& data() const { return data_; }
    QByteArray& data() { return data_; }
    qsizetype size() const { return data_.size(); }

    void u8(std::uint8_t v) { data_.append(char(v)); }
    void i8(std::int8_t v) { u8(std::uint8_t(v)); }
    void u16(std::uint16_t v);
    void i16(std::int16_t v) { u16(std::uint16_t(v)); }
    void u32(std::uint32_t v);
    void i32(std::int32_t v) { u32(std::uint32_t(v)); }
    void u64(std::uint64_t v);
    void f32(float v);
    void f64(double v);
    void f80(long double v);
    void bytes(const QByteArray& b) { data_.append(b); }
    void zeros(qsizetype n) { data_.append(QByteArray(n, '\0')); }

private:
    QByteArray data_;
};

}  // namespace basics
