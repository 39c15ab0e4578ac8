/*
 * Gives each test a throwaway folder tree and swaps the program's platform and UI services for
 * test doubles. Constructing a sandbox points XDG_DATA_HOME, XDG_DESKTOP_DIR, TRACTO_PROGRAM_FILES
 * and WINEPREFIX at paths under the temporary folder, removes WINDIR, then installs a
 * recording_platform and a scripted UI. Destruction reinstalls whatever services were active
 * before, but leaves the environment variables as they were set. Helpers build paths relative to
 * the temporary folder and write, create or read files there.
 */
#pragma once
// A fresh folder per test with the user's folders (XDG data, desktop, program files,
// Wine) pointed into it, a platform that records the programs it would start, and a
// scripted UI.

#include "platform/platform.h"
#include "platform/ui_services.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace setup_test {

class recording_platform : public platform::platform_services {
public:
    // Nothing is started: the program and its arguments are recorded as one space-joined line and
    // success is reported, so "app" with ["-a", "b"] is stored as "app -a b"; the working folder
    // argument is ignored.
    bool start_detached(const QString& program, const QStringList& arguments, const QString&) override
    {
        started << program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
        return true;
    }
    // Only counts calls, so a test can check how many refreshes were requested without touching
    // the real desktop databases.
    void refresh_desktop_databases(const QString&, const QString&) override { ++refreshes; }
    QStringList started;
    int refreshes = 0;
};

class sandbox {
public:
    sandbox()
    {
        // dir is declared before root, so the temporary folder already exists when its path is
        // read here.
        root = dir.path();
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/home/data")));
        qputenv("XDG_DESKTOP_DIR", QFile::encodeName(root + QStringLiteral("/home/Desktop")));
        qputenv("TRACTO_PROGRAM_FILES", QFile::encodeName(root + QStringLiteral("/home/programs")));
        qputenv("WINEPREFIX", QFile::encodeName(root + QStringLiteral("/home/no-wine")));
        // A test that needs a Windows folder must set WINDIR itself after constructing the
        // sandbox.
        qunsetenv("WINDIR");
        // install returns the services it replaces; they are kept so the destructor can restore
        // them in reverse order.
        previous_platform = platform::install(&platform);
        previous_ui = ui::install(&ui);
    }
    ~sandbox()
    {
        ui::install(previous_ui);
        platform::install(previous_platform);
    }
    // Copying is disabled because each copy's destructor would restore the saved services again.
    sandbox(const sandbox&) = delete;
    sandbox& operator=(const sandbox&) = delete;

    QString path(const QString& relative) const { return root + QLatin1Char('/') + relative; }
    QString data_folder() const { return path(QStringLiteral("home/data")); }
    QString desktop_folder() const { return path(QStringLiteral("home/Desktop")); }

    // Writes a file (making its folders); returns its path.
    QString write(const QString& relative, const QByteArray& bytes, bool executable = false) const
    {
        // The parent folders are created first, so deep relative paths work; an open failure is
        // silent and the path is still returned.
        const QString p = path(relative);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        f.close();
        // Execute bits are added after closing, for owner and user only.
        if (executable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        return p;
    }
    QString mkdir(const QString& relative) const
    {
        QDir().mkpath(path(relative));
        return path(relative);
    }
    // A file that cannot be opened reads as an empty array, the same as an empty file.
    static QByteArray read(const QString& p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString root;
    recording_platform platform;
    ui::scripted_ui_services ui;

private:
    platform::platform_services* previous_platform = nullptr;
    ui::ui_services* previous_ui = nullptr;
};

}  // namespace setup_test
