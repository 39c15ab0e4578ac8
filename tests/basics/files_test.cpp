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

using namespace basics;

TEST(FileNames, ProgramAndUserFiles)
{
    platform::current().set_program_file(QStringLiteral("/opt/app/Tracto.exe"));
    EXPECT_EQ(program_name(), QStringLiteral("Tracto"));
    EXPECT_EQ(program_folder_file(QStringLiteral("x.ini")), QStringLiteral("/opt/app/x.ini"));
    EXPECT_EQ(program_folder_file_short(QStringLiteral("Tracto.hlp")), QStringLiteral("/opt/app/Tracto.hlp"));
    EXPECT_TRUE(user_data_file(QStringLiteral("a.ini")).endsWith(QStringLiteral("/Tracto/a.ini")));
    platform::current().set_program_file(QStringLiteral("/opt/app/Tracto"));
    EXPECT_EQ(program_name(), QStringLiteral("Tracto"));
    const QString deep = QStringLiteral("/") + QString(120, QLatin1Char('d'));
    platform::current().set_program_file(deep + QStringLiteral("/Tracto"));
    EXPECT_EQ(program_folder_file_short(QStringLiteral("Tracto.hlp")), deep + QStringLiteral("/?"));
    platform::current().set_program_file(QString());
}

TEST(FileNames, TemporaryAndRandomNames)
{
    const QString t = temp_file_name();
    ASSERT_FALSE(t.isEmpty());
    EXPECT_TRUE(QFileInfo(t).fileName().startsWith(QStringLiteral("vko")));
    EXPECT_TRUE(QFileInfo::exists(t));
    EXPECT_EQ(QFileInfo(t).size(), 0);
    QFile::remove(t);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^/x/\\d{1,6}_\\d{1,6}_\\d{1,6}\\.tmp$"))
                    .match(random_file_name(QStringLiteral("/x")))
                    .hasMatch());
    EXPECT_TRUE(random_file_name(QStringLiteral("/x/")).startsWith(QStringLiteral("/x/")));
    EXPECT_FALSE(random_file_name(QStringLiteral("/x/")).startsWith(QStringLiteral("/x//")));
}

TEST(TextFile, AtomicWriteKeepsOldFileOnFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    const auto content = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    };
    ASSERT_TRUE(write_text_lines(path, {"one", "two"}));
    EXPECT_EQ(content(), QByteArray("one\r\ntwo\r\n"));

    // A disk that fills up during the write: reported, the old file stays whole and no
    // temporary file is left beside it.
    bool written = true;
    {
        test_support::file_size_limit full_disk(1000);
        written = write_text_lines(path, {QString(5000, QLatin1Char('x'))});
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(content(), QByteArray("one\r\ntwo\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.txt")});

    // A folder that does not exist: the write fails and reports it.
    EXPECT_FALSE(write_text_lines(dir.filePath(QStringLiteral("missing/b.txt")), {"x"}));
}

TEST(Platform, DesktopFolderFollowsUserDirs)
{
    const QByteArray saved = qgetenv("XDG_DESKTOP_DIR");
    qunsetenv("XDG_DESKTOP_DIR");
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(config.isEmpty());
    QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    dirs.close();
    EXPECT_EQ(platform::current().desktop_folder(), QDir::homePath() + QStringLiteral("/Schreibtisch"));
    dirs.remove();
    EXPECT_EQ(platform::current().desktop_folder(), QDir::homePath() + QStringLiteral("/Desktop"));
    qputenv("XDG_DESKTOP_DIR", saved);
    EXPECT_EQ(platform::current().desktop_folder(), QString::fromLocal8Bit(saved));
}
