/*
 * Turns a control file's bytes into lines and cuts the lines of extensions.txt into groups of six.
 * read_control_lines opens and reads the file and hands the bytes to control_lines, which decodes
 * them; extension_groups then works on the resulting list.
 */
#include "setup/control_files.h"

#include "basics/number_text.h"
#include "basics/text_file.h"

#include <QFile>
#include <QStringDecoder>

namespace setup {

bool read_control_lines(const QString& path, QStringList& lines)
{
    // Cleared first, so a false return always leaves lines empty.
    lines.clear();
    QFile f(path);
    // Control files are a few lines; anything huge is not one.
    constexpr qint64 largest = 4 * 1024 * 1024;
    if (!f.open(QIODevice::ReadOnly) || f.size() > largest)
        return false;
    // Reads at most the limit, so a file that grows after the size check still stays bounded.
    const QByteArray bytes = f.read(largest);
    if (f.error() != QFileDevice::NoError)
        return false;
    lines = control_lines(bytes);
    return true;
}

QStringList control_lines(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // Bytes that are not valid UTF-8 go whole to basics::split_text_lines, with the byte-order
    // mark already removed.
    if (utf8.hasError())
        return basics::split_text_lines(bytes);
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line end leaves one empty piece: "a\nb\n" gives "a", "b", "" and then two lines.
    // Only that one piece is dropped, so "a\n\n" keeps an empty second line.
    if (lines.back().isEmpty())
        lines.removeLast();
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return lines;
}

QList<extension_group> extension_groups(const QStringList& lines)
{
    QList<extension_group> groups;
    for (qsizetype i = 0; i + 6 <= lines.size(); i += 6) {
        extension_group g;
        g.extension = lines[i];
        g.type_name = lines[i + 1];
        g.description = lines[i + 2];
        g.program = lines[i + 3];
        g.arguments = lines[i + 4];
        g.icon_text = lines[i + 5];
        int status = 0;
        g.icon_index = basics::text_to_int(g.icon_text, status);
        // An empty sixth line is invalid even if it converts; register_components skips invalid
        // groups without asking.
        g.icon_valid = status == 0 && !g.icon_text.isEmpty();
        groups << g;
    }
    return groups;
}

}  // namespace setup
