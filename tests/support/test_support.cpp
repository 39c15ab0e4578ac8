/*
 * Provides process-wide test helpers: a sandbox of temporary user folders that environment
 * variables point to, paths to test data and fixtures, a scoped file-size limit, and a way to run
 * a program and collect its output. isolate_user_folders must run before any code reads those
 * variables. The sandbox lives in a function-local static and is removed when that static is
 * destroyed at exit.
 */
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <memory>

#include <csignal>

#include <sys/resource.h>

namespace test_support {

namespace {
std::unique_ptr<QTemporaryDir>& root()
{
    static std::unique_ptr<QTemporaryDir> r;
    return r;
}
}  // namespace

void isolate_user_folders()
{
    // Repeat calls keep the first sandbox and its variables.
    if (root())
        return;
    root() = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tracto-test-XXXXXX"));
    const QString r = root()->path();
    for (const char* sub : {"data", "desktop", "programs", "tmp", "runtime", "config"})
        QDir(r).mkpath(QString::fromLatin1(sub));
    qputenv("XDG_DATA_HOME", (r + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_DESKTOP_DIR", (r + QStringLiteral("/desktop")).toLocal8Bit());
    qputenv("TRACTO_PROGRAM_FILES", (r + QStringLiteral("/programs")).toLocal8Bit());
    qputenv("TMPDIR", (r + QStringLiteral("/tmp")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (r + QStringLiteral("/runtime")).toLocal8Bit());
    // Owner-only access, as the XDG base directory rules require for the runtime folder.
    QFile::setPermissions(r + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_CONFIG_HOME", (r + QStringLiteral("/config")).toLocal8Bit());
    qunsetenv("WINDIR");
    // This folder is not among those created above.
    qputenv("WINEPREFIX", (r + QStringLiteral("/no-wine")).toLocal8Bit());
}

QString sandbox_root() { return root() ? root()->path() : QString(); }

QString data_file(const QString& name) { return QStringLiteral(TRACTO_TEST_DATA) + QLatin1Char('/') + name; }

QString fixtures_folder() { return QStringLiteral(TRACTO_FIXTURES); }

bool fixtures_present() { return QFileInfo(fixtures_folder()).isDir(); }

QString fixture(const QString& relative)
{
    const QString p = QStringLiteral(TRACTO_FIXTURES) + QLatin1Char('/') + relative;
    // A missing fixture gives an empty string, so callers can skip.
    return QFileInfo::exists(p) ? QFileInfo(p).absoluteFilePath() : QString();
}

file_size_limit::file_size_limit(long bytes)
{
    // Only the soft limit changes; the hard limit is kept as read.
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    saved_current_ = long(limit.rlim_cur);
    limit.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
    // The write fails with an error instead of the signal ending the program.
    saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
}

// Restores the soft limit and SIGXFSZ handler saved by the constructor.
file_size_limit::~file_size_limit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(saved_current_);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, saved_handler_);
}

run_result run_program(const QString& program, const QStringList& arguments, const QString& working_dir)
{
    QProcess p;
    if (!working_dir.isEmpty())
        p.setWorkingDirectory(working_dir);
    p.start(program, arguments);
    run_result r;
    // If the program has not finished after 60 seconds, the default-constructed result is
    // returned; a crash gives exit code -1.
    if (!p.waitForFinished(60000))
        return r;
    r.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Latin-1 maps each byte to one character, so decoding loses no output bytes.
    r.out = QString::fromLatin1(p.readAllStandardOutput());
    r.err = QString::fromLatin1(p.readAllStandardError());
    return r;
}

}  // namespace test_support
