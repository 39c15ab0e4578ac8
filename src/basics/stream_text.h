#pragma once
// Texts inside configuration streams: above generation 3.18 a byte count and UTF-16LE
// characters; up to 3.18 a character count and 256-byte blocks of 8-bit characters.
// The writer decides by current_generation, the reader by file_generation.

#include "basics/byte_stream.h"

#include <QString>

namespace basics {

void write_stream_text(const QString& text, byte_writer& stream);
QString read_stream_text(byte_reader& stream);

// The fixed "short text" of n bytes: a length byte and n - 1 character bytes (8-bit).
// Longer texts are cut.
void write_short_text(const QString& text, byte_writer& stream, int size);
QString read_short_text(byte_reader& stream, int size);

}  // namespace basics
