/*
 * Converts between Windows-1252 bytes and QString, reads whole files into lines, and writes files
 * so that a failed write leaves any old file in place. Reading runs read_whole_file and then
 * split_text_lines, which decodes each line. Writing encodes each line and hands the bytes to
 * write_file_atomically. replace_file_atomically lets a caller fill a temporary file itself and
 * renames it over the target only on success.
 */
#include "basics/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace basics {

namespace {
// Windows-1252 positions 0x80..0x9F; 0 marks an unused position (kept as the C1 control).
const char16_t high_table[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

QString cp1252_to_text(const QByteArray& bytes)
{
    QString t(bytes.size(), Qt::Uninitialized);
    QChar* out = t.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        // Bytes below 0x80 and from 0xA0 up map to the same code point; only 0x80..0x9F go through
        // the table.
        char16_t u = c;
        if (c >= 0x80 && c < 0xA0 && high_table[c - 0x80] != 0)
            u = high_table[c - 0x80];
        out[i] = QChar(u);
    }
    return t;
}

QByteArray text_to_cp1252(const QString& text)
{
    QByteArray b(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        char c = '?';
        // Every code unit yields one byte, so text and bytes keep equal length; a character with
        // no Windows-1252 byte becomes '?'.
        if (u < 0x80 || (u >= 0xA0 && u < 0x100)) {
            c = char(u);
        } else if (u >= 0x80 && u < 0xA0) {
            // A C1 control survives only where its byte is unused; otherwise that byte stands for
            // another character, so it becomes '?'.
            c = high_table[u - 0x80] == 0 ? char(u) : '?';
        } else {
            for (int k = 0; k < 32; ++k)
                if (high_table[k] == u) {
                    c = char(0x80 + k);
                    break;
                }
        }
        b[i] = c;
    }
    return b;
}

QStringList split_text_lines(const QByteArray& bytes)
{
    QStringList lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        // Lines end at LF, and one CR before it is removed; a final line ending adds no empty
        // line, and empty input gives no lines.
        const bool last = end < 0;
        if (last)
            end = bytes.size();
        qsizetype stop = end;
        if (stop > start && bytes[stop - 1] == '\r')
            --stop;
        lines << cp1252_to_text(bytes.mid(start, stop - start));
        start = end + 1;
    }
    return lines;
}

bool read_whole_file(const QString& path, QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    // One read into a buffer of the file's size costs a third of readAll's time on
    // large files; a file without a size (a pipe, /proc) is read as a stream.
    const qint64 size = f.size();
    if (size <= 0) {
        bytes = f.readAll();
        return f.error() == QFileDevice::NoError;
    }
    QByteArray b(size, Qt::Uninitialized);
    qint64 got = 0;
    while (got < size) {
        const qint64 r = f.read(b.data() + got, size - got);
        if (r < 0)
            return false;
        if (r == 0)
            break;  // it shrank meanwhile
        got += r;
    }
    b.truncate(got);
    if (got == size)
        b += f.readAll();  // it grew meanwhile
    bytes = std::move(b);
    return f.error() == QFileDevice::NoError;
}

bool read_text_lines(const QString& path, QStringList& lines)
{
    QByteArray bytes;
    if (!read_whole_file(path, bytes))
        return false;
    lines = split_text_lines(bytes);
    return true;
}

bool write_text_lines(const QString& path, const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& l : lines) {
        // CRLF follows every line, the last one included.
        bytes += text_to_cp1252(l);
        bytes += "\r\n";
    }
    return write_file_atomically(path, bytes);
}

namespace {

#ifdef Q_OS_UNIX
mode_t current_umask()
{
    // Read without changing it (umask() would change it for every thread for a moment).
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        // The Umask line holds the mask in octal, for example "Umask:\t0022".
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
    }
    // This fallback serves where /proc cannot be read: it sets a mask to learn the old one, then
    // restores it at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}
#endif

}  // namespace

void give_saved_file_permissions(const QString& written, const QString& replaced)
{
#ifdef Q_OS_UNIX
    struct stat old {};
    const QByteArray replaced_name = QFile::encodeName(replaced);
    // An existing file's mode bits are kept; otherwise the mode is 0666 less the umask, so umask
    // 022 gives 0644.
    const mode_t mode = !replaced.isEmpty() && ::stat(replaced_name.constData(), &old) == 0 ? old.st_mode & 07777
                                                                                            : 0666 & ~current_umask();
    ::chmod(QFile::encodeName(written).constData(), mode);
#else
    (void)written;
    (void)replaced;
#endif
}

bool write_file_atomically(const QString& path, const QByteArray& bytes)
{
    // This is checked before writing, since after commit the file exists either way.
    const bool existed = QFileInfo::exists(path);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // commit() alone does not notice a failed flush (a full disk): check it first, so a
    // truncated file never replaces the old one.
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        f.cancelWriting();
        f.commit();  // removes the temporary file
        return false;
    }
    if (!f.commit())
        return false;
    if (!existed)  // a replaced file keeps its permissions through QSaveFile
        give_saved_file_permissions(path, {});
    return true;
}

QString replace_file_atomically(const QString& target, const std::function<QString(const QString& temp)>& write)
{
    const QFileInfo info(target);
    QString temp;
    {
        // The temporary file sits in the target's folder, named after it with a leading dot, so
        // the later rename stays within one file system.
        QTemporaryFile reserve(info.absoluteDir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".XXXXXX")));
        // The reservation object is closed at the end of this block, but its file must remain for
        // `write`.
        reserve.setAutoRemove(false);
        if (!reserve.open())
            return QStringLiteral("Cannot write into the folder of %1: %2").arg(target, reserve.errorString());
        temp = reserve.fileName();
    }
    QString error;
    try {
        // `write` fills the file at temp and returns an error text, where empty means success;
        // exceptions are turned into error texts as well.
        error = write(temp);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    if (error.isEmpty()) {
        give_saved_file_permissions(temp, target);
        // rename() replaces the target in one step; the old file stays until then.
        if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0)
            error = QStringLiteral("Cannot rename the new file to %1.").arg(target);
    }
    // On any error the temporary file is removed and the target is untouched; an empty return
    // means the target was replaced.
    if (!error.isEmpty())
        QFile::remove(temp);
    return error;
}

}  // namespace basics
