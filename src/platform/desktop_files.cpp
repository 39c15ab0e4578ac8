// Installing applications the freedesktop way: folder copies, file types, launchers.

#include "platform/platform.h"
#include "platform/ui_services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {
namespace fs = std::filesystem;

const QString copy_caption = QStringLiteral("Copy folder");

// Converts through Qt's file name encoding, so std::filesystem and QFile see the same bytes for a
// name; from_path is the inverse conversion.
fs::path to_path(const QString& s) { return fs::path(QFile::encodeName(s).toStdString()); }
QString from_path(const fs::path& p) { return QFile::decodeName(QByteArray::fromStdString(p.native())); }

// p equals root or lies below it (both already canonical).
bool within(const fs::path& root, const fs::path& p)
{
    const std::string r = root.native(), s = p.native();
    if (s == r)
        return true;
    // Adding the slash keeps a sibling that only shares the prefix from counting as inside, so
    // /srv/ab is not within root /srv/a; a root that already ends in a slash, such as "/", is used
    // as it stands.
    const std::string prefix = r.ends_with('/') ? r : r + '/';
    return s.starts_with(prefix);
}

// Flags C0 control characters and DEL; register_file_type refuses the whole registration if any of
// its text fields contains one.
bool has_control_characters(const QString& s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// One planned step of a copy: either a folder to create at target, or a file to copy from source
// to target. For a followed link, source is the file the link resolves to.
struct copy_item {
    fs::path source;
    fs::path target;
    bool folder = false;
};

// Lists the tree below dir in name order. Links count only when they lead to a regular
// file inside root; folders behind links are never entered.
bool collect(const fs::path& root, const fs::path& dir, const fs::path& target, std::vector<copy_item>& items)
{
    // An error while listing ends the listing and drops the entries read so far, so nothing below
    // this folder is copied and the caller learns the tree is incomplete.
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    if (ec)
        return false;
    // Sorting by name makes the plan, the progress sequence and the example file in the replace
    // question the same on every run.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    bool complete = true;
    for (const fs::directory_entry& e : entries) {
        const fs::path to = target / e.path().filename();
        // symlink_status describes the entry itself, so a link shows up as a link and not as what
        // it points to; an entry whose status cannot be read is skipped and marks the tree
        // incomplete.
        const fs::file_status st = e.symlink_status(ec);
        if (ec) {
            complete = false;
            continue;
        }
        if (fs::is_symlink(st)) {
            // canonical follows the whole chain of links. A broken link, or one that ends outside
            // root or at something other than a regular file, is left out silently and does not
            // mark the tree incomplete.
            const fs::path resolved = fs::canonical(e.path(), ec);
            if (!ec && within(root, resolved) && fs::is_regular_file(resolved, ec))
                items.push_back({resolved, to, false});
        } else if (fs::is_directory(st)) {
            // The folder item comes before its contents in the list, so copy_folder creates each
            // folder before copying files into it.
            items.push_back({e.path(), to, true});
            // collect runs before the && so every subfolder is still listed after an earlier
            // failure; complete stays false once any part failed.
            complete = collect(root, e.path(), to, items) && complete;
        } else if (fs::is_regular_file(st)) {
            // Sockets, pipes and device files fall through every branch and are never copied.
            items.push_back({e.path(), to, false});
        }
    }
    return complete;
}

// Writes bytes to path through a temporary file in the same folder and a rename, so that
// an existing file (or link) of that name is replaced as a whole.
bool write_replacing(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions)
{
    // The temporary lies in the target's own folder, so the rename stays within one file system
    // and the old name is replaced in one step. The leading dot hides it while it exists.
    QTemporaryFile tmp(QFileInfo(path).absolutePath() + QStringLiteral("/.instalo-XXXXXX"));
    if (!tmp.open() || tmp.write(bytes) != bytes.size() || !tmp.flush())
        return false;
    // Permissions are set on the temporary before the rename, so the final name never appears with
    // the temporary's default mode.
    tmp.setPermissions(permissions);
    tmp.close();
    std::error_code ec;
    // rename replaces whatever entry has the target name, including a link, instead of writing
    // through the link to the file it points at.
    fs::rename(to_path(tmp.fileName()), to_path(path), ec);
    if (ec)
        return false;
    // After the rename the temporary's name no longer exists, so auto removal is turned off. On
    // every failure path it stays on, and the destructor removes the partly written file.
    tmp.setAutoRemove(false);
    return true;
}

// Gives rw-r--r--. launcher_file adds execute for owner, group and others, giving rwxr-xr-x.
const QFileDevice::Permissions plain_file = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther;
const QFileDevice::Permissions launcher_file = plain_file | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                               QFileDevice::ExeOther;

// An image beside the program with its base name, for the Icon key.
QString icon_beside(const QString& program)
{
    const QFileInfo fi(program);
    // The first existing image in this order wins. For /opt/app/run.bin it tries /opt/app/run.png,
    // then run.svg, then run.xpm, because completeBaseName drops only the last suffix.
    for (const char* ext : {".png", ".svg", ".xpm"}) {
        const QString icon = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QLatin1String(ext);
        if (QFileInfo(icon).isFile())
            return icon;
    }
    return QString();
}

// Letters, digits and a few marks; anything else becomes replacement.
QString sanitized(const QString& text, const QString& allowed_marks, QChar replacement)
{
    QString out;
    for (QChar c : text) {
        // Only ASCII letters and digits count as plain, so accented letters are replaced as well.
        // For example, sanitized("Daten Ü", "._-", '_') gives "Daten__".
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || allowed_marks.contains(c);
        out += plain ? c : replacement;
    }
    return out;
}
}  // namespace

// ---- folder copies -----------------------------------------------------------------

bool platform_services::copy_file_replacing(const QString& source, const QString& target)
{
    // Uses the same replace-by-rename scheme as write_replacing, but streams the source and keeps
    // its permissions and modification time.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QTemporaryFile out(QFileInfo(target).absolutePath() + QStringLiteral("/.instalo-XXXXXX"));
    if (!out.open())
        return false;
    QByteArray chunk;
    // Reads 1 MiB at a time. An empty read ends the loop both at end of file and on a read error;
    // the error check below tells the two apart.
    while (!(chunk = in.read(1 << 20)).isEmpty())
        if (out.write(chunk) != chunk.size())
            return false;
    if (in.error() != QFileDevice::NoError || !out.flush())
        return false;
    out.setPermissions(in.permissions());
    // The modification time is set while the temporary is still open, and the rename that follows
    // leaves it in place on the final name.
    out.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
    out.close();
    std::error_code ec;
    fs::rename(to_path(out.fileName()), to_path(target), ec);
    if (ec)
        return false;
    out.setAutoRemove(false);
    return true;
}

// The checks come first: the source must exist, the destination must not lie in the source, and
// the target must not be the source itself. Then it may ask to create the destination, plans all
// items with collect, asks once about replacements, and copies in plan order. It returns true only
// when everything was read and copied.
bool platform_services::copy_folder(const QString& source, const QString& destination, copy_progress* progress)
{
    ui::ui_services& ui = ui::services();
    std::error_code ec;
    // cleanPath of the absolute path drops a trailing slash, so fileName yields the folder's own
    // name. For "/" the name is empty and the copy is refused.
    const QString source_text = QDir::cleanPath(QFileInfo(source).absoluteFilePath());
    const fs::path root = fs::canonical(to_path(source_text), ec);
    if (source.isEmpty() || ec || !fs::is_directory(root) || QFileInfo(source_text).fileName().isEmpty()) {
        ui.message(QStringLiteral("Cannot copy \"%1\": the folder does not exist.").arg(source), copy_caption);
        return false;
    }
    if (destination.isEmpty())
        return false;
    const QString dest_text = QDir::cleanPath(QFileInfo(destination).absoluteFilePath());
    const QString target_text = dest_text + QLatin1Char('/') + QFileInfo(source_text).fileName();
    // weakly_canonical also accepts a destination that does not exist yet and still resolves links
    // in its existing leading part, so a destination reached through a link into the source is
    // caught. If it fails, ec stays set and both checks below are skipped.
    const fs::path dest_real = fs::weakly_canonical(to_path(dest_text), ec);
    if (!ec && within(root, dest_real)) {
        ui.message(QStringLiteral("Cannot copy \"%1\" into \"%2\": the destination lies inside the folder "
                                  "being copied.").arg(source_text, dest_text), copy_caption);
        return false;
    }
    // Catches a target that resolves to the source itself. For example, copying /a/b into /a gives
    // target /a/b, which equals root even though /a is not inside /a/b.
    if (!ec && fs::weakly_canonical(to_path(target_text), ec) == root) {
        ui.message(QStringLiteral("Cannot copy \"%1\" onto itself.").arg(source_text), copy_caption);
        return false;
    }

    const QFileInfo dest_info(dest_text);
    if (dest_info.exists() && !dest_info.isDir()) {
        ui.message(QStringLiteral("Cannot copy into \"%1\": it is not a folder.").arg(dest_text), copy_caption);
        return false;
    }
    if (!dest_info.exists()) {
        if (ui.question(QStringLiteral("The folder \"%1\" does not exist.\n\nDo you want to create it?").arg(dest_text),
                        QStringLiteral("Confirm folder create"), ui::buttons::yes_no,
                        ui::answer::yes) != ui::answer::yes)
            return false;
        if (!QDir().mkpath(dest_text)) {
            ui.message(QStringLiteral("The folder \"%1\" could not be created.").arg(dest_text), copy_caption);
            return false;
        }
    }

    std::vector<copy_item> items;
    const fs::path target = to_path(target_text);
    // The top folder is the first item, so dest/name is created before anything else.
    items.push_back({root, target, true});
    // A partial listing does not stop the copy; ok only decides the final result and which message
    // is shown.
    bool ok = collect(root, root, target, items);

    // One question for all files that would be replaced.
    std::vector<bool> skip(items.size(), false);
    int existing = 0;
    QString example;
    for (const copy_item& item : items) {
        // Checking symlink_status also counts a broken link at a target as an existing file.
        // Folders that already exist are merged without asking.
        if (item.folder || !fs::exists(fs::symlink_status(item.target, ec)))
            continue;
        // The example shown is the first existing file in plan order.
        if (existing++ == 0)
            example = from_path(item.target);
    }
    if (existing > 0) {
        const ui::answer a = ui.question(
            QStringLiteral("%1 of the files being copied already exist in \"%2\", for example\n\"%3\".\n\n"
                           "Replace them? (No copies only the other files.)")
                .arg(existing)
                .arg(target_text, example),
            QStringLiteral("Confirm file replace"), ui::buttons::yes_no_cancel, ui::answer::yes);
        if (a == ui::answer::cancel)
            return false;
        // "No" marks each file whose target exists to be skipped. Such files still advance the
        // progress, but they are not copied.
        if (a == ui::answer::no)
            for (std::size_t i = 0; i < items.size(); ++i)
                skip[i] = !items[i].folder && fs::exists(fs::symlink_status(items[i].target, ec));
    }

    // Progress counts files only; folders are created without advancing it.
    const int files = int(std::count_if(items.begin(), items.end(), [](const copy_item& i) { return !i.folder; }));
    if (progress)
        progress->start(source_text, target_text, files);
    int done = 0, failed = 0;
    bool cancelled = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const copy_item& item = items[i];
        if (item.folder) {
            if (!QDir().mkpath(from_path(item.target)))
                ++failed;
            continue;
        }
        // advance receives the number of files done before this one. A false return cancels the
        // copy and leaves the files copied so far in place.
        if (progress && !progress->advance(from_path(item.source.filename()), done)) {
            cancelled = true;
            break;
        }
        ++done;
        if (!skip[i] && !copy_file_replacing(from_path(item.source), from_path(item.target)))
            ++failed;
    }
    if (progress)
        progress->finish();
    if (cancelled)
        return false;
    // The total in this message counts every item, including folders, the top folder and skipped
    // files, so it can exceed the file count shown in progress.
    if (failed > 0)
        ui.message(QStringLiteral("%1 of %2 files or folders could not be copied to \"%3\".")
                       .arg(failed)
                       .arg(items.size())
                       .arg(target_text),
                   copy_caption);
    else if (!ok)
        ui.message(QStringLiteral("Parts of \"%1\" could not be read and were not copied.").arg(source_text),
                   copy_caption);
    return ok && failed == 0;
}

// ---- desktop entries ---------------------------------------------------------------

QString platform_services::desktop_string(const QString& text)
{
    // Applies the desktop entry escapes for backslash, newline, carriage return and tab, so a
    // value stays on its single key line. For example, a value with a line break becomes "a\nb" in
    // the file.
    QString out;
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default: out += c;
        }
    }
    return out;
}

QString platform_services::desktop_exec_argument(const QString& argument)
{
    QString out = QStringLiteral("\"");
    for (QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
        out += c;
    }
    return out + QLatin1Char('"');
}

// A run of backslashes is literal unless a quote follows it; then each pair gives one backslash,
// and an odd one turns the quote into a literal. For example, a\\\"b c splits into a\"b and c.
QStringList platform_services::windows_arguments(const QString& text)
{
    QStringList arguments;
    QString current;
    bool started = false;
    int quotes = 0;  // 1 inside a quoted group
    const int n = int(text.size());
    for (int i = 0; i < n;) {
        const QChar c = text[i];
        // started marks an argument as begun even when it is still empty. So "" yields one empty
        // argument, while runs of spaces yield none.
        if ((c == QLatin1Char(' ') || c == QLatin1Char('\t')) && quotes == 0) {
            if (started)
                arguments << current;
            current.clear();
            started = false;
            ++i;
            continue;
        }
        started = true;
        if (c == QLatin1Char('\\')) {
            int backslashes = 0;
            while (i < n && text[i] == QLatin1Char('\\')) {
                ++backslashes;
                ++i;
            }
            if (i < n && text[i] == QLatin1Char('"')) {
                current += QString(backslashes / 2, QLatin1Char('\\'));
                if (backslashes % 2 == 1) {
                    current += QLatin1Char('"');
                    ++i;
                }
            } else {
                current += QString(backslashes, QLatin1Char('\\'));
            }
            continue;
        }
        if (c != QLatin1Char('"')) {
            current += c;
            ++i;
            continue;
        }
        // A run of quotes counts on from the group state (1 inside a group): every third
        // count is a literal quote and leaves the group, so "" inside a group is a quote.
        ++quotes;
        // Example: in "a""b" the opening quote enters the group, the "" pair reaches three and
        // adds a literal quote, and the last quote opens a new group, which gives a"b.
        for (++i; i < n && text[i] == QLatin1Char('"'); ++i)
            if (++quotes == 3) {
                current += QLatin1Char('"');
                quotes = 0;
            }
        // A count of two means a group was opened and closed, as in "", or a single quote closed a
        // group; either way the text is now outside any group.
        if (quotes == 2)
            quotes = 0;
    }
    if (started)
        arguments << current;
    return arguments;
}

// Slashes and backslashes become underscores and control characters are dropped. For example,
// "Spectra/Old" followed by a newline gives "Spectra_Old". The name falls back to the target's
// base name, then to "shortcut".
QString platform_services::shortcut_file_base(const QString& name, const QString& target)
{
    QString base;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            base += QLatin1Char('_');
        else if (c.unicode() >= 0x20 && c.unicode() != 0x7f)
            base += c;
    }
    base = base.trimmed();
    if (base.isEmpty())
        base = QFileInfo(target).completeBaseName();
    if (base.isEmpty())
        base = QStringLiteral("shortcut");
    // No hidden files, no "." or "..".
    for (int i = 0; i < base.size() && base[i] == QLatin1Char('.'); ++i)
        base[i] = QLatin1Char('_');
    // Chops whole characters until the encoded name is at most 200 bytes.
    while (QFile::encodeName(base).size() > 200)
        base.chop(1);
    return base;
}

// Each cache tool runs only if it is found on PATH. A started tool gets up to 60 seconds before it
// is killed, and exit codes are not checked.
void platform_services::refresh_desktop_databases(const QString& mime_folder, const QString& applications_folder)
{
    const QList<QPair<QString, QString>> tools{{QStringLiteral("update-mime-database"), mime_folder},
                                               {QStringLiteral("update-desktop-database"), applications_folder}};
    for (const auto& [tool, folder] : tools) {
        const QString exe = QStandardPaths::findExecutable(tool);
        if (exe.isEmpty())
            continue;
        QProcess p;
        p.start(exe, {folder});
        if (p.waitForStarted() && !p.waitForFinished(60000))
            p.kill();
    }
}

// Writes a shared-mime-info package and a hidden desktop entry, both named with the id built
// below, then refreshes the caches. It returns false at the first failure; a failure after the XML
// is written leaves that file in place.
bool platform_services::register_file_type(const file_type_registration& r)
{
    for (const QString* s : {&r.extension, &r.type_name, &r.description, &r.program, &r.arguments})
        if (has_control_characters(*s))
            return false;
    if (r.extension.isEmpty() || r.extension.contains(QLatin1Char('/')) || r.program.isEmpty())
        return false;
    const QString data = user_data_folder();
    if (data.isEmpty())
        return false;

    QString extension = r.extension;
    if (!extension.startsWith(QLatin1Char('.')))
        extension.prepend(QLatin1Char('.'));
    // Example: extension "spc" with no type name gives ".spc", type "spc", id "instalo-spc" and
    // mime "application/x-spc". A type name "My Data" gives id "instalo-My_Data" and mime
    // "application/x-my-data".
    const QString type = r.type_name.isEmpty() ? extension.mid(1) : r.type_name;
    const QString id = QStringLiteral("instalo-") + sanitized(type, QStringLiteral("._-"), QLatin1Char('_'));
    const QString mime = QStringLiteral("application/x-") +
                         sanitized(type.toLower(), QStringLiteral(".+-"), QLatin1Char('-'));

    const QString mime_folder = data + QStringLiteral("/mime");
    const QString packages = mime_folder + QStringLiteral("/packages");
    const QString applications = data + QStringLiteral("/applications");
    if (!QDir().mkpath(packages) || !QDir().mkpath(applications))
        return false;

    const QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"%1\">\n"
                       "    <comment>%2</comment>\n"
                       "    <glob pattern=\"%3\"/>\n"
                       "  </mime-type>\n"
                       "</mime-info>\n")
            .arg(mime, (r.description.isEmpty() ? type : r.description).toHtmlEscaped(),
                 (QLatin1Char('*') + extension).toHtmlEscaped());
    // Description and glob are HTML escaped; the mime name is built only from sanitized
    // characters.
    if (!write_replacing(packages + QLatin1Char('/') + id + QStringLiteral(".xml"), xml.toUtf8(), plain_file))
        return false;

    // The argument text is split as Windows splits a command line; an argument "%1" is the
    // file, and text around a "%1" becomes arguments of its own (a field code cannot sit
    // inside a quoted argument).
    QString exec = desktop_exec_argument(QFileInfo(r.program).absoluteFilePath());
    // Example: program /opt/app/run with arguments -open "%1" gives Exec "/opt/app/run" "-open"
    // %f. An argument /f=%1.dat gives "/f=" %f ".dat".
    for (const QString& argument : windows_arguments(r.arguments)) {
        const int at = int(argument.indexOf(QStringLiteral("%1")));
        if (at < 0) {
            exec += QLatin1Char(' ') + desktop_exec_argument(argument);
            continue;
        }
        const QString before = argument.left(at);
        // Any further %1 in the same argument is removed, so each argument contributes at most one
        // %f.
        const QString after = QString(argument.mid(at + 2)).remove(QStringLiteral("%1"));
        if (!before.isEmpty())
            exec += QLatin1Char(' ') + desktop_exec_argument(before);
        exec += QStringLiteral(" %f");
        if (!after.isEmpty())
            exec += QLatin1Char(' ') + desktop_exec_argument(after);
    }
    QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
    entry += QStringLiteral("Name=") + desktop_string(r.description.isEmpty() ? type : r.description) + QLatin1Char('\n');
    entry += QStringLiteral("Exec=") + desktop_string(exec) + QLatin1Char('\n');
    entry += QStringLiteral("Path=") + desktop_string(QFileInfo(r.program).absolutePath()) + QLatin1Char('\n');
    // NoDisplay keeps this handler entry out of application menus while it still serves its
    // MimeType.
    entry += QStringLiteral("MimeType=") + mime + QStringLiteral(";\nNoDisplay=true\nTerminal=false\n");
    const QString icon = icon_beside(r.program);
    if (!icon.isEmpty())
        entry += QStringLiteral("Icon=") + desktop_string(icon) + QLatin1Char('\n');
    if (!write_replacing(applications + QLatin1Char('/') + id + QStringLiteral(".desktop"), entry.toUtf8(), plain_file))
        return false;

    refresh_desktop_databases(mime_folder, applications);
    return true;
}

// Returns the path of the written launcher, or an empty string when the desktop folder, the target
// or the write fails. A launcher file of the same name is replaced.
QString platform_services::create_desktop_shortcut(const QString& target, const QString& name)
{
    const QString folder = desktop_folder();
    if (folder.isEmpty() || target.isEmpty() || !QDir().mkpath(folder))
        return QString();
    const QFileInfo fi(target);
    const QString path = folder + QLatin1Char('/') + shortcut_file_base(name, target) + QStringLiteral(".desktop");
    QString display = name;
    // In the display name, control characters become spaces rather than being dropped as in the
    // file name.
    for (QChar& c : display)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    if (display.trimmed().isEmpty())
        display = fi.completeBaseName();

    QString entry = QStringLiteral("[Desktop Entry]\nVersion=1.0\n");
    // Only an executable regular file becomes an Application launcher; anything else, folders
    // included, becomes a Link to its file URL.
    if (fi.isFile() && fi.isExecutable()) {
        entry += QStringLiteral("Type=Application\n");
        entry += QStringLiteral("Name=") + desktop_string(display) + QLatin1Char('\n');
        entry += QStringLiteral("Exec=") + desktop_string(desktop_exec_argument(fi.absoluteFilePath())) +
                 QLatin1Char('\n');
        entry += QStringLiteral("Path=") + desktop_string(fi.absolutePath()) + QStringLiteral("\nTerminal=false\n");
    } else {
        // Documents (help files, Windows programs) open with their usual viewer.
        entry += QStringLiteral("Type=Link\n");
        entry += QStringLiteral("Name=") + desktop_string(display) + QLatin1Char('\n');
        // toEncoded percent-encodes the URL, so the Latin-1 conversion only ever sees ASCII.
        entry += QStringLiteral("URL=") +
                 desktop_string(QString::fromLatin1(QUrl::fromLocalFile(fi.absoluteFilePath()).toEncoded())) +
                 QLatin1Char('\n');
    }
    const QString icon = icon_beside(fi.absoluteFilePath());
    if (!icon.isEmpty())
        entry += QStringLiteral("Icon=") + desktop_string(icon) + QLatin1Char('\n');
    // The launcher mode with execute bits is used for Link entries as well.
    return write_replacing(path, entry.toUtf8(), launcher_file) ? path : QString();
}

}  // namespace platform
