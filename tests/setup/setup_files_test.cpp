// The setup program's file operations and control files.

#include "setup/control_files.h"
#include "setup/setup_files.h"

#include "setup_sandbox.h"

#include <gtest/gtest.h>

using namespace setup;
using setup_test::sandbox;

// Both separator kinds are recognised. A trailing separator makes the path itself the parent:
// "/home/u/App/" gives "/home/u/App". A bare name, a path directly under the root and the empty
// path all give "".
TEST(SetupFiles, ParentFolderAndSeparators)
{
    struct row {
        const char* path;
        const char* parent;
    };
    for (const row& r : {row{"c:\\a\\b", "c:\\a"}, row{"c:\\a\\b\\", "c:\\a\\b"}, row{"/home/u/App", "/home/u"},
                         row{"/home/u/App/", "/home/u/App"}, row{"/App", ""}, row{"App", ""}, row{"", ""}})
        EXPECT_EQ(parent_folder(QString::fromLatin1(r.path)), QString::fromLatin1(r.parent)) << r.path;
    // with_separator adds one only when it is missing.
    EXPECT_EQ(with_separator(QStringLiteral("/a")), QStringLiteral("/a/"));
    EXPECT_EQ(with_separator(QStringLiteral("/a/")), QStringLiteral("/a/"));
    // without_separator removes every trailing separator but leaves a lone root "/" as it is.
    EXPECT_EQ(without_separator(QStringLiteral("/a//")), QStringLiteral("/a"));
    EXPECT_EQ(without_separator(QStringLiteral("/")), QStringLiteral("/"));
    // An empty path is not taken to mean the current folder.
    EXPECT_FALSE(folder_exists(QString()));  // never the current folder
    EXPECT_TRUE(time_stamp().contains(QStringLiteral("  ")));
}

TEST(SetupFiles, SelectFolderCancelledGivesEmptyText)
{
    sandbox s;
    // A cancelled dialog (nullopt) comes back as empty text.
    s.ui.expect_folder(std::nullopt);
    EXPECT_EQ(select_folder(QStringLiteral("Title"), QStringLiteral("/start"), true), QString());
    s.ui.expect_folder(QStringLiteral("/chosen"));
    EXPECT_EQ(select_folder(QStringLiteral("Title"), QString(), false), QStringLiteral("/chosen"));
    // The first call's log line shows the title and the start folder in brackets.
    EXPECT_EQ(s.ui.log[0], QStringLiteral("folder: Title [/start]"));
}

// Only files directly in the source are copied, never its subfolders. A file already present at
// the target is never overwritten.
TEST(SetupFiles, CopyMissingFilesNeverTouchesExistingOnes)
{
    sandbox s;
    s.write(QStringLiteral("win/a.dll"), "new a");
    s.write(QStringLiteral("win/b.ocx"), "new b");
    s.write(QStringLiteral("win/noext"), "new c");
    s.write(QStringLiteral("win/sub/inner.dll"), "not listed");
    s.write(QStringLiteral("target/a.dll"), "old a");
    const QString win = s.path(QStringLiteral("win")), target = s.path(QStringLiteral("target"));
    // The mask "*.*" also matches a name without a dot, as noext shows.
    EXPECT_TRUE(copy_missing_files(win, target, QStringLiteral("*.*")));
    EXPECT_EQ(sandbox::read(target + QStringLiteral("/a.dll")), QByteArray("old a"));
    EXPECT_EQ(sandbox::read(target + QStringLiteral("/b.ocx")), QByteArray("new b"));
    EXPECT_EQ(sandbox::read(target + QStringLiteral("/noext")), QByteArray("new c"));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/sub")));

    // Everything is there now: nothing is copied, the result is still true.
    const QDateTime before = QFileInfo(target + QStringLiteral("/b.ocx")).lastModified();
    s.write(QStringLiteral("win/b.ocx"), "newer b");
    // Trailing separators on both folders give the same behaviour.
    EXPECT_TRUE(copy_missing_files(win + QLatin1Char('/'), target + QLatin1Char('/'), QStringLiteral("*.*")));
    EXPECT_EQ(sandbox::read(target + QStringLiteral("/b.ocx")), QByteArray("new b"));
    EXPECT_EQ(QFileInfo(target + QStringLiteral("/b.ocx")).lastModified(), before);

    // A mask selects; a missing source fails.
    const QString other = s.mkdir(QStringLiteral("other"));
    // The mask is compared without regard to case: "*.OCX" selects b.ocx and nothing else.
    EXPECT_TRUE(copy_missing_files(win, other, QStringLiteral("*.OCX")));
    EXPECT_EQ(QDir(other).entryList(QDir::Files), QStringList{QStringLiteral("b.ocx")});
    // A source folder that does not exist makes the result false.
    EXPECT_FALSE(copy_missing_files(s.path(QStringLiteral("nowhere")), other, QStringLiteral("*.*")));
}

TEST(SetupFiles, CopyMissingFilesReportsAFailedCopy)
{
    // A folder in the way of a file: the copy fails and the result says so.
    sandbox s;
    s.write(QStringLiteral("win/x.dll"), "x");
    s.write(QStringLiteral("win/y.dll"), "y");
    // A folder named x.dll blocks the copy of x.dll.
    s.mkdir(QStringLiteral("target/x.dll/"));
    // The one failed copy makes the result false, but y.dll is still copied: a failure does not
    // stop the remaining files.
    EXPECT_FALSE(copy_missing_files(s.path(QStringLiteral("win")), s.path(QStringLiteral("target")), QStringLiteral("*.*")));
    EXPECT_EQ(sandbox::read(s.path(QStringLiteral("target/y.dll"))), QByteArray("y"));
}

TEST(SetupFiles, CopyMissingFilesSkipsLinksOutOfTheFolder)
{
    sandbox s;
    const QString secret = s.write(QStringLiteral("secret.txt"), "secret");
    s.write(QStringLiteral("win/a.dll"), "a");
    // An absolute link to a file outside win is skipped. A relative link to a.dll inside win is
    // copied under its own name, alias.dll.
    ASSERT_TRUE(QFile::link(secret, s.path(QStringLiteral("win/secret.dll"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("a.dll"), s.path(QStringLiteral("win/alias.dll"))));
    const QString target = s.mkdir(QStringLiteral("target"));
    EXPECT_TRUE(copy_missing_files(s.path(QStringLiteral("win")), target, QStringLiteral("*.*")));
    EXPECT_EQ(QDir(target).entryList(QDir::Files), (QStringList{QStringLiteral("a.dll"), QStringLiteral("alias.dll")}));
}

TEST(ControlFiles, EncodingsAndLineEnds)
{
    sandbox s;
    QStringList lines;
    // CRLF and LF both end a line. An empty line stays as an empty entry, and the last line ending
    // adds no trailing entry.
    s.write(QStringLiteral("utf8.txt"), "\xEF\xBB\xBF" "Gr\xC3\xBC\xC3\x9F" "e\r\nzwei\n\ndrei\r\n");
    ASSERT_TRUE(read_control_lines(s.path(QStringLiteral("utf8.txt")), lines));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Grüße"), QStringLiteral("zwei"), QString(), QStringLiteral("drei")}));
    // Bytes that are not valid UTF-8 still decode to the same text as the first file.
    s.write(QStringLiteral("ansi.txt"), "Gr\xFC\xDF" "e\r\nzwei");
    ASSERT_TRUE(read_control_lines(s.path(QStringLiteral("ansi.txt")), lines));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Grüße"), QStringLiteral("zwei")}));
    s.write(QStringLiteral("empty.txt"), "");
    // An empty file succeeds with an empty list. Each call replaces the list instead of appending
    // to it.
    ASSERT_TRUE(read_control_lines(s.path(QStringLiteral("empty.txt")), lines));
    EXPECT_TRUE(lines.isEmpty());
    // A missing file returns false.
    EXPECT_FALSE(read_control_lines(s.path(QStringLiteral("missing.txt")), lines));
}

TEST(ControlFiles, ExtensionGroupsOfSixLines)
{
    QStringList lines;
    // Each group takes six lines, the sixth being the icon number. The two leftover lines at the
    // end make no group, so 3 are returned.
    for (const char* l : {".v98", "T.Config", "Configuration", "Tracto", "%1", "0",       //
                          ".std", "T.Spectrum", "Spectrum", "Tracto", "%1", "one",     //
                          ".df", "T.Dielectric", "Dielectric", "Tracto", "%1", "-2",   //
                          ".left", "over"})
        lines << QString::fromLatin1(l);
    const QList<extension_group> g = extension_groups(lines);
    ASSERT_EQ(g.size(), 3);
    EXPECT_TRUE(g[0].icon_valid);
    EXPECT_EQ(g[0].icon_index, 0);
    // "one" is not a number, so icon_valid is false. "-2" is valid even though it is negative.
    EXPECT_FALSE(g[1].icon_valid);
    EXPECT_TRUE(g[2].icon_valid);
    EXPECT_EQ(g[2].icon_index, -2);
    EXPECT_EQ(g[2].type_name, QStringLiteral("T.Dielectric"));
    EXPECT_EQ(g[2].program, QStringLiteral("Tracto"));
}
