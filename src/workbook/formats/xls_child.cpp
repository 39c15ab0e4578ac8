// Legacy .xls files are read by freexl in a helper program: freexl is not safe on
// hostile files, and a crash or hang there must become a message, not end Tracto.
#include "workbook/formats/workbook_files.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>

#include <cstring>

namespace workbook {

namespace {

// Tags after the magic: 'B' introduces a book, 'E' a message, in the form child_answer writes and
// read_child_answer checks.
constexpr char book_tag = 'B', message_tag = 'E';
constexpr char magic[] = "TXLS1";
// The answer may grow to 2^30 bytes (1 GiB) before the parent stops reading; with the two-minute
// limit below, this bounds what one file can cost the parent.
constexpr qint64 largest_answer = qint64(1) << 30;
constexpr int child_milliseconds = 120'000;

// Little-endian, lowest byte first: 0x01020304 becomes the bytes 04 03 02 01, which
// answer_reader::u32 puts back together in the same order.
void put_u32(QByteArray& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// A text is its UTF-8 byte count as a u32, then the bytes, with no terminator; an empty text is
// just four zero bytes.
void put_text(QByteArray& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    put_u32(out, quint32(utf8.size()));
    out.append(utf8);
}

// Reads what put_* wrote; every length is checked against the bytes left.
class answer_reader {
public:
    // Holds a reference, so the byte array must outlive the reader; at_ only moves forward, and
    // text() has already consumed its count when its length check fails.
    explicit answer_reader(const QByteArray& bytes) : bytes_(bytes) {}
    bool u32(quint32& v)
    {
        if (bytes_.size() - at_ < 4)
            return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= quint32(quint8(bytes_[at_ + i])) << (8 * i);
        at_ += 4;
        return true;
    }
    bool text(QString& t)
    {
        quint32 n = 0;
        // The count is compared with the bytes left before anything is copied, so a length such as
        // 0xFFFFFFFF fails instead of reading past the end.
        if (!u32(n) || qint64(n) > bytes_.size() - at_)
            return false;
        t = QString::fromUtf8(bytes_.constData() + at_, qsizetype(n));
        at_ += n;
        return true;
    }
    bool f64(double& v)
    {
        if (bytes_.size() - at_ < 8)
            return false;
        // The double is taken in this machine's byte order, as child_answer appends the raw bytes
        // of v; parent and helper run on the same machine.
        std::memcpy(&v, bytes_.constData() + at_, 8);
        at_ += 8;
        return true;
    }
    bool byte(char& c)
    {
        if (at_ >= bytes_.size())
            return false;
        c = bytes_[at_++];
        return true;
    }
    qint64 left() const { return bytes_.size() - at_; }

private:
    const QByteArray& bytes_;
    qint64 at_ = 0;
};

// Candidates in order: the program named by TRACTO_XLS_READER, the one next to the application,
// the one in ../libexec/tracto beside it, then the path fixed at build time; the first executable
// one wins, and an empty result makes read_xls read the file in this process.
QString helper_program()
{
    QStringList candidates;
    const QString named = qEnvironmentVariable("TRACTO_XLS_READER");
    if (!named.isEmpty())
        candidates << named;
    // Without an application object there is no application directory, so only the named and
    // build-time paths are tried.
    if (QCoreApplication::instance()) {
        const QString here = QCoreApplication::applicationDirPath();
        candidates << here + QStringLiteral("/tracto-xls-reader")
                   << here + QStringLiteral("/../libexec/tracto/tracto-xls-reader");
    }
#ifdef TRACTO_XLS_READER_BUILD
    candidates << QStringLiteral(TRACTO_XLS_READER_BUILD);
#endif
    for (const QString& c : candidates)
        if (QFileInfo(c).isExecutable())
            return c;
    return {};
}

}  // namespace

// Serialises a read result: magic, then 'E' and the message, or 'B', the active sheet, the sheet
// count, and for each sheet its name, its cell count and each cell as row, column, text, a
// has-value byte and eight value bytes.
QByteArray child_answer(const read_result& r)
{
    QByteArray out(magic, sizeof magic - 1);
    if (!r.ok()) {
        out.append(message_tag);
        put_text(out, r.message);
        return out;
    }
    out.append(book_tag);
    put_u32(out, quint32(r.book->active_sheet));
    put_u32(out, quint32(r.book->sheets.size()));
    for (const sheet_data& s : r.book->sheets) {
        put_text(out, s.name);
        put_u32(out, quint32(s.cells.size()));
        for (const cell_data& c : s.cells) {
            put_u32(out, quint32(c.row));
            put_u32(out, quint32(c.column));
            put_text(out, c.text);
            out.append(c.value ? '\1' : '\0');
            // The eight value bytes are written even without a value (as 0), so every cell has the
            // same shape; the flag byte tells read_child_answer whether to keep them.
            const double v = c.value.value_or(0);
            out.append(reinterpret_cast<const char*>(&v), 8);
        }
    }
    return out;
}

// Any answer that breaks the layout, leaves bytes over or names a cell outside the sheet gives the
// one "damaged" message; a well-formed 'E' answer passes the helper's own message on.
read_result read_child_answer(const QByteArray& bytes, const QString& path)
{
    const read_result damaged{std::nullopt,
                              QStringLiteral("Cannot read %1 as Excel workbook: the file is damaged.").arg(path)};
    if (!bytes.startsWith(QByteArray(magic, sizeof magic - 1)))
        return damaged;
    answer_reader in(bytes);
    char skip = 0, tag = 0;
    // startsWith has already matched the magic, so these reads cannot fail; they only move past
    // it.
    for (std::size_t i = 0; i + 1 < sizeof magic; ++i)
        in.byte(skip);
    if (!in.byte(tag))
        return damaged;
    if (tag == message_tag) {
        read_result r;
        if (!in.text(r.message) || r.message.isEmpty())
            return damaged;
        return r;
    }
    // Both counts are bounded by the bytes left before anything is resized, so a forged count of
    // millions of sheets cannot allocate more than the answer could describe; a book needs one
    // sheet and its active index must name one of them.
    quint32 active = 0, sheets = 0;
    // A sheet takes at least 8 bytes, a cell at least 17.
    if (tag != book_tag || !in.u32(active) || !in.u32(sheets) || qint64(sheets) > in.left() / 8 || sheets == 0
        || active >= sheets)
        return damaged;
    book_data book;
    book.active_sheet = int(active);
    book.sheets.resize(sheets);
    for (sheet_data& s : book.sheets) {
        quint32 cells = 0;
        if (!in.text(s.name) || !in.u32(cells) || qint64(cells) > in.left() / 17)
            return damaged;
        s.cells.resize(cells);
        for (cell_data& c : s.cells) {
            quint32 row = 0, column = 0;
            char has_value = 0;
            double v = 0;
            // Rows and columns arrive 1-based and must lie within max_rows and max_columns; zero
            // or a value past the limit marks the answer damaged.
            if (!in.u32(row) || !in.u32(column) || !in.text(c.text) || !in.byte(has_value) || !in.f64(v) || row < 1
                || row > quint32(max_rows) || column < 1 || column > quint32(max_columns))
                return damaged;
            c.row = int(row);
            c.column = int(column);
            if (has_value)
                c.value = v;
        }
    }
    // Every byte must be consumed: leftover data means the layout disagrees with what the helper
    // wrote.
    if (in.left() != 0)
        return damaged;
    return {std::move(book), {}};
}

// Runs the helper with the path as its only argument and reads its standard output; standard error
// stays on its own channel so nothing written there mixes into the answer.
read_result read_xls(const QString& path)
{
    const QString program = helper_program();
    if (program.isEmpty())
        return read_xls_here(path);
    QProcess child;
    child.setProgram(program);
    child.setArguments({path});
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QIODevice::ReadOnly);
    QByteArray answer;
    bool finished = false;
    if (child.waitForStarted()) {
        QElapsedTimer clock;
        clock.start();
        // Polls in 200 ms steps and drains standard output each time, so a helper writing a large
        // answer is not left blocked on a full pipe; stops after two minutes or once more than 1
        // GiB has arrived.
        while (clock.elapsed() < child_milliseconds && answer.size() <= largest_answer) {
            // NotRunning also counts as finished, for a helper that ended before this wait began.
            finished = child.waitForFinished(200) || child.state() == QProcess::NotRunning;
            answer += child.readAllStandardOutput();
            if (finished)
                break;
        }
    }
    // A helper still running when the loop ends, or one that never started, is killed and waited
    // for so no process is left behind.
    if (!finished) {
        child.kill();
        child.waitForFinished();
        return {std::nullopt, QStringLiteral("Cannot read %1 as Excel workbook: reading it took too long or "
                                             "too much memory.")
                                  .arg(path)};
    }
    // A crash or a nonzero exit says nothing more than that the file could not be read, so the
    // reply is the generic damaged message.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {std::nullopt, QStringLiteral("Cannot read %1 as Excel workbook: the file is damaged.").arg(path)};
    return read_child_answer(answer, path);
}

}  // namespace workbook
