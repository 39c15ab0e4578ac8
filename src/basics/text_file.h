#pragma once
// 8-bit text files (Windows-1252): CR LF written, CR LF or LF read. Writes are atomic:
// a temporary file in the target folder is renamed over the target.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace basics {

QString cp1252_to_text(const QByteArray& bytes);
QByteArray text_to_cp1252(const QString& text);  // unmappable characters become '?'

// Splits 8-bit text into lines at LF, dropping a CR before it; a final line end adds no
// empty line.
QStringList split_text_lines(const QByteArray& bytes);

// false when the file cannot be opened or read.
bool read_text_lines(const QString& path, QStringList& lines);
// A file's bytes, whole; false when it cannot be opened or read.
bool read_whole_file(const QString& path, QByteArray& bytes);
// false when the file cannot be written; the previous file then stays as it was.
bool write_text_lines(const QString& path, const QStringList& lines);
// Writes bytes atomically in the same way.
bool write_file_atomically(const QString& path, const QByteArray& bytes);

// The same for writers that need a file name: write fills the temporary file beside the
// target (given its path) and returns an empty text, or why it failed; the temporary file is
// then renamed over the target, so that the old file survives any failure. Returns an empty
// text or the reason.
QString replace_file_atomically(const QString& target, const std::function<QString(const QString& temp)>& write);

// Every atomic save leaves the file with the permissions of the file it replaced, or those
// of any new file (0666 less the umask) instead of the temporary file's 0600.
void give_saved_file_permissions(const QString& written, const QString& replaced);

}  // namespace basics
