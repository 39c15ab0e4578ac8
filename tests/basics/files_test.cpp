/*
 * Tests the file helpers. Names are derived from the program path, temporary and random names are
 * made, text is written atomically under a size limit, whole files are read from regular files,
 * /proc and a folder, the desktop folder comes from the XDG user-dirs file, and atomic saves get
 * their permissions. Several tests change process-wide state (the program file, the umask,
 * environment variables) and set it back at the end.
 */
#include "basics/file_names.h"
#include "basics/text_file.h"

#include "platform/platform.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace basics;

TEST(FileNames, ProgramAndUserFiles)
{
    platform::current().set_program_file(QStringLiteral("/opt/app/Tracto.exe"));
    // The name drops the folder and an .exe ending, and it is the same without the ending.
    EXPECT_EQ(program_name(), QStringLiteral("Tracto"));
    EXPECT_EQ(program_folder_file(QStringLiteral("x.ini")), QStringLiteral("/opt/app/x.ini"));
    EXPECT_EQ(program_folder_file_short(QStringLiteral("Tracto.hlp")), QStringLiteral("/opt/app/Tracto.hlp"));
    EXPECT_TRUE(user_data_file(QStringLiteral("a.ini")).endsWith(QStringLiteral("/Tracto/a.ini")));
    platform::current().set_program_file(QStringLiteral("/opt/app/Tracto"));
    EXPECT_EQ(program_name(), QStringLiteral("Tracto"));
    const QString deep = QStringLiteral("/") + QString(120, QLatin1Char('d'));
    platform::current().set_program_file(deep + QStringLiteral("/Tracto"));
    // Under a folder longer than 120 characters the short form no longer gives the file name; the
    // expected result is the folder followed by "?".
    EXPECT_EQ(program_folder_file_short(QStringLiteral("Tracto.hlp")), deep + QStringLiteral("/?"));
    // Clears the program file so later tests start without one.
    platform::current().set_program_file(QString());
}

TEST(FileNames, TemporaryAndRandomNames)
{
    // temp_file_name creates the file, empty, which the test then removes.
    const QString t = temp_file_name();
    ASSERT_FALSE(t.isEmpty());
    EXPECT_TRUE(QFileInfo(t).fileName().startsWith(QStringLiteral("vko")));
    EXPECT_TRUE(QFileInfo::exists(t));
    EXPECT_EQ(QFileInfo(t).size(), 0);
    QFile::remove(t);
    // A random name has three groups of one to six digits joined by underscores, plus .tmp,
    // directly under the folder.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^/x/\\d{1,6}_\\d{1,6}_\\d{1,6}\\.tmp$"))
                    .match(random_file_name(QStringLiteral("/x")))
                    .hasMatch());
    EXPECT_TRUE(random_file_name(QStringLiteral("/x/")).startsWith(QStringLiteral("/x/")));
    // A trailing slash on the folder is not doubled.
    EXPECT_FALSE(random_file_name(QStringLiteral("/x/")).startsWith(QStringLiteral("/x//")));
}

TEST(TextFile, AtomicWriteKeepsOldFileOnFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    const auto content = [&path] {
        QFile f(path);
        // A missing file reads as "(unreadable)", so losing the file shows as a mismatch rather
        // than as empty text.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    };
    ASSERT_TRUE(write_text_lines(path, {"one", "two"}));
    // Each line ends in CR LF, the last one included.
    EXPECT_EQ(content(), QByteArray("one\r\ntwo\r\n"));

    // A disk that fills up during the write: reported, the old file stays whole and no
    // temporary file is left beside it.
    bool written = true;
    {
        // The limit holds only inside this block. The 5000-character line cannot fit in 1000
        // bytes, so the write fails partway through.
        test_support::file_size_limit full_disk(1000);
        written = write_text_lines(path, {QString(5000, QLatin1Char('x'))});
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(content(), QByteArray("one\r\ntwo\r\n"));
    // Only a.txt remains: the failed write left no temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.txt")});

    // A folder that does not exist: the write fails and reports it.
    EXPECT_FALSE(write_text_lines(dir.filePath(QStringLiteral("missing/b.txt")), {"x"}));
}

// Whole-file reading: sized files in one read, files without a size (a pipe, /proc) as
// streams, failures as false.
TEST(TextFile, ReadWholeFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A 3 MiB file of varied bytes exercises a large single read.
    QByteArray big(3 << 20, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 7919 >> 3);
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {{"empty", {}}, {"one", "x"}, {"lines", "1 2\r\n3 4\n"}, {"big", big}};
    for (const auto& c : files) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        // The preset text checks that the result replaces the buffer: the empty file must read
        // back as empty, not as "stale".
        QByteArray read = "stale";
        ASSERT_TRUE(basics::read_whole_file(path, read)) << c.name;
        EXPECT_EQ(read, c.bytes) << c.name;
    }
    QByteArray status;
    // Files under /proc report size 0 but have content, so this read must take the streaming path.
    ASSERT_TRUE(basics::read_whole_file(QStringLiteral("/proc/self/status"), status));
    EXPECT_TRUE(status.contains("Pid:"));
    EXPECT_FALSE(basics::read_whole_file(dir.filePath(QStringLiteral("missing")), status));
    // A folder opens on some systems but is not a file, and must be refused.
    EXPECT_FALSE(basics::read_whole_file(dir.path(), status));  // a folder
}

TEST(Platform, DesktopFolderFollowsUserDirs)
{
    const QByteArray saved = qgetenv("XDG_DESKTOP_DIR");
    qunsetenv("XDG_DESKTOP_DIR");
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The test needs XDG_CONFIG_HOME set, so the user-dirs file is written into a test folder.
    ASSERT_FALSE(config.isEmpty());
    QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    dirs.close();
    // $HOME in the file is replaced by the home folder.
    EXPECT_EQ(platform::current().desktop_folder(), QDir::homePath() + QStringLiteral("/Schreibtisch"));
    dirs.remove();
    // Without the file the desktop falls back to Desktop in the home folder.
    EXPECT_EQ(platform::current().desktop_folder(), QDir::homePath() + QStringLiteral("/Desktop"));
    qputenv("XDG_DESKTOP_DIR", saved);
    // When the environment variable is set, it wins over the file.
    EXPECT_EQ(platform::current().desktop_folder(), QString::fromLocal8Bit(saved));
}

TEST(TextFile, AtomicSavesGetNormalPermissions)
{
    // A new file gets 0666 less the umask (not the temporary file's 0600); a replaced file
    // keeps its own permissions. Both ways of saving atomically behave alike.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With umask 022 a new file gets 0666 & ~022 = 0644.
    const mode_t old_mask = ::umask(022);
    const auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    const QString a = dir.filePath(QStringLiteral("a.txt")), b = dir.filePath(QStringLiteral("b.xlsx"));
    const auto fill = [](const QString& temp) {
        QFile f(temp);
        // An empty string reports success; any other text is the error that
        // replace_file_atomically returns.
        return f.open(QIODevice::WriteOnly) && f.write("x") == 1 ? QString() : QStringLiteral("cannot write");
    };
    EXPECT_TRUE(basics::write_file_atomically(a, "1"));
    EXPECT_EQ(basics::replace_file_atomically(b, fill), QString());
    EXPECT_EQ(mode(a), 0644);
    EXPECT_EQ(mode(b), 0644);
    ::chmod(QFile::encodeName(a).constData(), 0640);
    ::chmod(QFile::encodeName(b).constData(), 0600);
    EXPECT_TRUE(basics::write_file_atomically(a, "2"));
    EXPECT_EQ(basics::replace_file_atomically(b, fill), QString());
    // Replacing a file keeps its permissions: a.txt stays 0640 and b.xlsx 0600 after the second
    // save.
    EXPECT_EQ(mode(a), 0640);
    EXPECT_EQ(mode(b), 0600);
    ::umask(027);
    const QString c = dir.filePath(QStringLiteral("c.ods"));
    EXPECT_EQ(basics::replace_file_atomically(c, fill), QString());
    // umask 027 gives 0666 & ~027 = 0640 for the new c.ods.
    EXPECT_EQ(mode(c), 0640);
    // A failed write leaves the old file and no temporary file.
    EXPECT_NE(basics::replace_file_atomically(b, [](const QString&) { return QStringLiteral("no"); }), QString());
    // Hidden is included so a dot-named temporary would be counted. Only a.txt, b.xlsx and c.ods
    // may exist.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    ::umask(old_mask);
}
