/*
 * Gives the program one replaceable set of platform services: current() returns the object passed
 * to install(), or a built-in default when none is installed. The default finds folders from XDG
 * and other environment variables with home-folder fallbacks. It maps help files and contexts to
 * pages of a local manual, opens URLs through the desktop, and reaches the clipboard only while a
 * GUI application object exists.
 */
#include "platform/platform.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QUrl>

namespace platform {

namespace {
platform_services& builtin()
{
    // Function-local static, so the default object is created on first use.
    static platform_services p;
    return p;
}
// Not owned here; install(nullptr) makes current() return the built-in object again.
platform_services* installed = nullptr;

QString env_folder(const char* name)
{
    const QString v = qEnvironmentVariable(name);
    // An unset or empty variable gives an empty string; otherwise cleanPath removes trailing
    // slashes and dot segments.
    return v.isEmpty() ? QString() : QDir::cleanPath(v);
}

QClipboard* clipboard()
{
    // Without a QGuiApplication, as in a console program, the clipboard methods act as if it were
    // empty: text and image come back empty and setters do nothing.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                        : nullptr;
}
}  // namespace

platform_services& current() { return installed ? *installed : builtin(); }

// Returns the previously installed object so a caller can restore it later; the caller keeps
// ownership of p.
platform_services* install(platform_services* p)
{
    platform_services* previous = installed;
    installed = p;
    return previous;
}

QString platform_services::program_file() const
{
    if (!program_file_override_.isEmpty())
        return program_file_override_;
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // The /proc link lets the program file be found even before a QCoreApplication exists.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString platform_services::program_folder() const { return QFileInfo(program_file()).absolutePath(); }

QString platform_services::user_data_folder() const
{
    QString f = env_folder("XDG_DATA_HOME");
    if (f.isEmpty() && !QDir::homePath().isEmpty())
        f = QDir::homePath() + QStringLiteral("/.local/share");
    return f;
}

QString platform_services::temp_folder() const
{
    QString f = env_folder("TMPDIR");
    return f.isEmpty() ? QStringLiteral("/tmp") : f;
}

QString platform_services::program_files_folder() const
{
    QString f = env_folder("TRACTO_PROGRAM_FILES");
    return f.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/opt") : f;
}

QString platform_services::desktop_folder() const
{
    QString f = env_folder("XDG_DESKTOP_DIR");
    if (!f.isEmpty())
        return f;
    // The desktop's own choice (e.g. ~/Schreibtisch), from user-dirs.dirs:
    // XDG_DESKTOP_DIR="$HOME/Schreibtisch"
    QString config = env_folder("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
    if (dirs.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!dirs.atEnd()) {
            const QString line = QString::fromUtf8(dirs.readLine()).trimmed();
            if (!line.startsWith(QLatin1String("XDG_DESKTOP_DIR=")))
                continue;
            // Skips the 16 characters of "XDG_DESKTOP_DIR=". A value that is not absolute after
            // $HOME substitution is ignored, and ~/Desktop is used if no line qualifies.
            QString value = line.mid(16);
            if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                value = value.mid(1, value.size() - 2);
            value.replace(QLatin1String("$HOME"), QDir::homePath());
            if (value.startsWith(QLatin1Char('/')))
                return QDir::cleanPath(value);
        }
    }
    return QDir::homePath() + QStringLiteral("/Desktop");
}

QString platform_services::windows_folder() const
{
    QString f = env_folder("WINDIR");
    if (!f.isEmpty())
        return f;
    QString prefix = env_folder("WINEPREFIX");
    if (prefix.isEmpty())
        prefix = QDir::homePath() + QStringLiteral("/.wine");
    const QString windows = prefix + QStringLiteral("/drive_c/windows");
    // Empty when there is neither WINDIR nor a windows folder in the prefix.
    return QFileInfo(windows).isDir() ? windows : QString();
}

bool platform_services::start_detached(const QString& program, const QStringList& arguments,
                                       const QString& working_folder)
{
    return QProcess::startDetached(program, arguments, working_folder);
}

bool platform_services::open_help(const QString& file, int context)
{
    // The mapped manual page is tried first; otherwise the help file itself is opened, and the
    // context is ignored.
    const QString page = help_page(file, context);
    if (!page.isEmpty()) {
        const QString folder = manual_folder();
        if (!folder.isEmpty() && QFileInfo::exists(folder + QLatin1Char('/') + page))
            return open_url(QUrl::fromLocalFile(folder + QLatin1Char('/') + page));
    }
    // Context numbers have no meaning for the help viewers of this platform.
    if (!QFileInfo::exists(file))
        return false;
    return open_url(QUrl::fromLocalFile(file));
}

QString platform_services::help_page(const QString& file, int context)
{
    // One page per window class, by the topic the window opens; an unknown topic leads
    // to the file's first page.
    struct topic {
        const char* file;
        int context;
        const char* page;
    };
    static constexpr topic topics[] = {
        {"tracto.hlp", help_capture_window, "capture.html"},
        {"tracto.hlp", help_workbook, "workbook.html"},
        {"vekta3.chm", help_object_windows, "spectrum-windows.html"},
        {"vekta3.chm", help_formula_spectra, "formula-spectra.html"},
        {"vekta3.chm", help_complex_fields, "complex-fields.html"},
        {"vekta3.chm", help_dielectric_function, "optical-constants.html"},
    };
    // Only the lower-cased file name is compared, so the folder does not matter. For example,
    // /opt/Vekta3.CHM with an unlisted context gives "spectrum-windows.html", the first page
    // listed for that file.
    const QString name = QFileInfo(file).fileName().toLower();
    QString first;
    for (const topic& t : topics) {
        if (name != QLatin1String(t.file))
            continue;
        if (t.context == context)
            return QLatin1String(t.page);
        if (first.isEmpty())
            first = QLatin1String(t.page);
    }
    return first;
}

QString platform_services::manual_folder() const
{
    const QString bin = program_folder();
    // The installed share/doc layout is tried before a manual folder beside the program.
    for (const QString& candidate :
         {bin + QStringLiteral("/../share/doc/tracto/manual"), bin + QStringLiteral("/manual")}) {
        const QFileInfo fi(candidate);
        if (fi.isDir())
            return QDir::cleanPath(fi.absoluteFilePath());
    }
    return QString();
}

bool platform_services::open_url(const QUrl& url) { return QDesktopServices::openUrl(url); }

QString platform_services::clipboard_text() const
{
    QClipboard* c = clipboard();
    return c ? c->text() : QString();
}

void platform_services::set_clipboard_text(const QString& text)
{
    if (QClipboard* c = clipboard())
        c->setText(text);
}

bool platform_services::clipboard_has_image() const
{
    QClipboard* c = clipboard();
    const QMimeData* m = c ? c->mimeData() : nullptr;
    return m && m->hasImage();
}

QImage platform_services::clipboard_image() const
{
    QClipboard* c = clipboard();
    return c ? c->image() : QImage();
}

void platform_services::set_clipboard_formats(const QList<QPair<QString, QByteArray>>& formats,
                                              const QImage& image)
{
    QClipboard* c = clipboard();
    if (!c)
        return;
    auto* data = new QMimeData;
    for (const auto& f : formats)
        data->setData(f.first, f.second);
    if (!image.isNull())
        data->setImageData(image);
    // QClipboard takes ownership of the QMimeData passed to setMimeData.
    c->setMimeData(data);
}

QByteArray platform_services::clipboard_format(const QString& mime) const
{
    QClipboard* c = clipboard();
    const QMimeData* m = c ? c->mimeData() : nullptr;
    return m ? m->data(mime) : QByteArray();
}

}  // namespace platform
