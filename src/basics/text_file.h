#pragma once
// 8-bit text files (Windows-1252): CR LF written, CR LF or LF read. Writes are atomic:
// a temporary file in the target folder is renamed over the target.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace basics {

QString cp1252_to_text(const QByteArray& bytes);
QByteArray text_to_cp1252(const QString& text);  // unmappable characters become '?'

// Splits 8-bit text into lines at LF, dropping a CR before it; a final line end adds no
// empty line.
QStringList split_text_lines(const QByteArray& bytes);

// false when the file cannot be opened or read.
bool read_text_lines(const QString& path, QStringList& lines);
// false when the file cannot be written; the previous file then stays as it was.
bool write_text_lines(const QString& path, const QStringList& lines);
// Writes bytes atomically in the same way.
bool write_file_atomically(const QString& path, const QByteArray& bytes);

}  // namespace basics
