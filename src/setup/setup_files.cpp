/*
 * Implements the setup program's file-system helpers. Folder copies and the standard folders go to
 * platform::current(). The path tests and separator handling work on the path text and accept both
 * "/" and "\". install_copy_progress keeps one file-wide progress pointer, and every later
 * shell_copy_folder passes it to the platform copy.
 */
#include "setup/setup_files.h"

#include "platform/ui_services.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace setup {

namespace {
// Null until a program installs a display; one for the whole program, not per thread.
copy_progress* installed_progress = nullptr;

bool is_separator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }
}  // namespace

copy_progress* install_copy_progress(copy_progress* p)
{
    copy_progress* previous = installed_progress;
    installed_progress = p;
    return previous;
}

bool shell_copy_folder(const QString& source, const QString& destination)
{
    return platform::current().copy_folder(source, destination, installed_progress);
}

bool copy_missing_files(const QString& source_folder, const QString& destination_folder, const QString& mask)
{
    const QString source = with_separator(source_folder);
    const QString destination = with_separator(destination_folder);
    QDir dir(source);
    if (source_folder.isEmpty() || !dir.exists())
        return false;
    // Canonical root with a trailing "/", so the prefix test below does not accept a sibling such
    // as /a/srcX for the root /a/src.
    const QString root = QFileInfo(source).canonicalFilePath() + QLatin1Char('/');
    // QDir matches "*.*" only against names that contain a point, so it becomes "*" to take every
    // file.
    const QString pattern = mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
    // Special files (pipes, devices) are not listed; links count only when they lead to
    // a file inside the source folder.
    const QFileInfoList files = dir.entryInfoList({pattern}, QDir::Files | QDir::Hidden, QDir::Name);
    bool ok = true;
    for (const QFileInfo& fi : files) {
        // Links whose canonical target lies outside the source root are skipped, and so are broken
        // links, whose canonical path is empty.
        if (fi.isSymLink() && !fi.canonicalFilePath().startsWith(root))
            continue;
        const QFileInfo target_info(destination + fi.fileName());
        // Anything already at the destination name, even a broken link, is left alone.
        if (target_info.isFile() || target_info.isSymLink())
            continue;
        const QString target = target_info.filePath();
        // A failed copy does not stop the loop; the remaining files are still copied and the
        // result becomes false.
        if (!platform::current().copy_file_replacing(fi.absoluteFilePath(), target))
            ok = false;
    }
    return ok;
}

QString program_files_folder() { return platform::current().program_files_folder(); }

QString windows_folder() { return platform::current().windows_folder(); }

QString user_data_folder() { return platform::current().user_data_folder(); }

// mkpath also creates any missing intermediate folders.
bool ensure_folder(const QString& path) { return folder_exists(path) || (!path.isEmpty() && QDir().mkpath(path)); }

QString parent_folder(const QString& path)
{
    // Scans backwards for the last separator: "C:\a\b" gives "C:\a", "/x" gives "", and a path
    // without a separator gives "".
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (is_separator(path[i]))
            return path.left(i);
    return QString();
}

QString time_stamp()
{
    const QLocale l = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    // The long time format without its time zone, as the clock shows it.
    QString time_format = l.timeFormat(QLocale::LongFormat);
    // Drops the time-zone letters and the blanks before them, e.g. "HH:mm:ss t" becomes
    // "HH:mm:ss".
    time_format.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    return l.toString(now.date(), QLocale::ShortFormat) + QStringLiteral("  ") +
           l.toString(now.time(), time_format.trimmed());
}

QString select_folder(const QString& title, const QString& start_folder, bool)
{
    // A cancelled dialog gives empty text, which folder_exists then rejects in the callers.
    return ui::services().choose_folder(title, start_folder).value_or(QString());
}

bool folder_exists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

QString with_separator(const QString& path)
{
    // An empty path yields "/".
    return !path.isEmpty() && is_separator(path.back()) ? path : path + QLatin1Char('/');
}

QString without_separator(const QString& path)
{
    QString p = path;
    // Stops at one character so "/" survives; "a//" becomes "a".
    while (p.size() > 1 && is_separator(p.back()))
        p.chop(1);
    return p;
}

}  // namespace setup
