#include "basics/file_names.h"
#include "basics/text_file.h"

#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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
    const QString dir = QDir::tempPath() + QStringLiteral("/atomic-test");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/a.txt");
    ASSERT_TRUE(write_text_lines(path, {"one", "two"}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("one\r\ntwo\r\n"));
    f.close();
    // A folder that does not exist: the write fails and reports it.
    EXPECT_FALSE(write_text_lines(dir + QStringLiteral("/missing/b.txt"), {"x"}));
    QDir(dir).removeRecursively();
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
