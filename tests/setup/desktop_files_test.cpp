// Folder copies, file types and launchers of the platform layer.

#include "setup_sandbox.h"

#include <QProcess>
#include <QUrl>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using setup_test::sandbox;
using ui::answer;
using pf = platform::platform_services;

namespace {

// Key/value pairs of the [Desktop Entry] group.
QMap<QString, QString> desktop_entry(const QString& path)
{
    // Every line holding an '=' after its first character becomes a key (the text before the first
    // '=') and a value (the rest), so "Exec=a=b" gives Exec → "a=b". Group headers and lines
    // without '=' are skipped. Keys from every group land in one map, and a repeated key keeps its
    // last value.
    QMap<QString, QString> m;
    for (const QString& line : QString::fromUtf8(sandbox::read(path)).split(QLatin1Char('\n'))) {
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if (eq > 0)
            m.insert(line.left(eq), line.mid(eq + 1));
    }
    return m;
}

// An Exec value read back as a launcher does: string escapes first, then quoting.
QStringList exec_arguments(const QString& value)
{
    // The first pass undoes the string escapes. \s, \n, \t and \r become space, newline, tab and
    // carriage return, and any other escaped character stays without its backslash, so "\\" gives
    // "\" and "\q" gives "q". A lone backslash at the very end is kept, because of the i + 1
    // check.
    QString s;
    for (int i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar c = value[++i];
            s += c == QLatin1Char('s') ? QStringLiteral(" ")
                 : c == QLatin1Char('n') ? QStringLiteral("\n")
                 : c == QLatin1Char('t') ? QStringLiteral("\t")
                 : c == QLatin1Char('r') ? QStringLiteral("\r")
                                         : QString(c);
        } else {
            s += value[i];
        }
    }
    // The second pass splits the unescaped text on single spaces, with double quotes grouping.
    // in_word tells an argument that has started, even an empty one, apart from no argument at
    // all.
    QStringList args;
    QString current;
    bool in_word = false, quoted = false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (quoted) {
            // Inside quotes a backslash escapes only the four characters " ` $ and \. Example: the
            // text "a\$b\x" yields a$b\x, with the backslash before x kept as an ordinary
            // character.
            if (c == QLatin1Char('\\') && i + 1 < s.size() && QStringLiteral("\"`$\\").contains(s[i + 1]))
                current += s[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                current += c;
        } else if (c == QLatin1Char(' ')) {
            // A space closes an argument only if one was started, so runs of spaces never produce
            // empty arguments.
            if (in_word)
                args << current;
            current.clear();
            in_word = false;
        } else if (c == QLatin1Char('"')) {
            // A quote also starts a word, so "" alone yields one empty argument, and quotes in
            // mid-word join the parts: ab"c d" gives the single argument abc d.
            quoted = in_word = true;
        } else {
            // Outside quotes none of these characters may appear. The failure is recorded, but the
            // character is still appended so the split goes on and later checks still run.
            EXPECT_FALSE(QStringLiteral("\\`$;|&<>'()*?#~").contains(c)) << "unquoted reserved character in " << s.toStdString();
            current += c;
            in_word = true;
        }
    }
    // An open quote at the end is flagged, yet the partial argument is still returned, since
    // in_word stays true.
    EXPECT_FALSE(quoted) << "unterminated quote in " << s.toStdString();
    if (in_word)
        args << current;
    // Only an argument that is exactly %f keeps its text. Everywhere else %% collapses to %, so
    // "50%%" reads back as "50%".
    for (QString& a : args)
        if (a != QLatin1String("%f"))
            a.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return args;
}

// A copy_progress that records what copy_folder reports: the file count from start, each file name
// from advance, and whether finish ran. files starts at -1, so a missing start call shows. advance
// answers false once stop_at names have been seen, which the cancel test uses to stop the copy.
struct recording_progress : pf::copy_progress {
    void start(const QString&, const QString&, int n) override { files = n; }
    bool advance(const QString& file, int) override
    {
        seen << file;
        // With stop_at 2, the first call leaves one name and returns true, and the second leaves
        // two and returns false. The default of 1000 never stops these small copies.
        return seen.size() < stop_at;
    }
    void finish() override { finished = true; }
    int files = -1;
    int stop_at = 1000;
    QStringList seen;
    bool finished = false;
};

}  // namespace

// The destination dst/new does not exist yet, so copy_folder must ask before creating it, and the
// source folder must then appear inside it under its own name.
TEST(CopyFolder, ArrivesUnderItsOwnNameAfterTheCreateQuestion)
{
    sandbox s;
    s.write(QStringLiteral("src/App/prog"), "#!/bin/sh\n", true);
    s.write(QStringLiteral("src/App/sub/deep/data.txt"), "data");
    // An empty folder must be copied too, although it holds no file to report.
    s.mkdir(QStringLiteral("src/App/empty"));
    {
        // The inner scope closes the file before the copy. The fixed modification time is compared
        // on the copy below.
        QFile f(s.path(QStringLiteral("src/App/sub/deep/data.txt")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)), QFileDevice::FileModificationTime);
    }

    // Refusing the new destination copies nothing.
    s.ui.expect_question(answer::no);
    // Answering no to the create question makes the call return false and leaves no trace of the
    // destination.
    EXPECT_FALSE(platform::current().copy_folder(s.path(QStringLiteral("src/App")), s.path(QStringLiteral("dst/new"))));
    EXPECT_FALSE(QFileInfo::exists(s.path(QStringLiteral("dst/new"))));

    s.ui.expect_question(answer::yes);
    recording_progress progress;
    // The source is given with a trailing separator this time. The copy must still be named App,
    // not an empty name.
    EXPECT_TRUE(platform::current().copy_folder(s.path(QStringLiteral("src/App/")), s.path(QStringLiteral("dst/new")), &progress));
    EXPECT_TRUE(s.ui.unexpected.isEmpty()) << s.ui.unexpected.join(QLatin1Char('\n')).toStdString();
    // The last question in the log names the missing destination.
    EXPECT_TRUE(s.ui.log.last().contains(QStringLiteral("dst/new\" does not exist")));
    const QString out = s.path(QStringLiteral("dst/new/App/"));
    EXPECT_EQ(sandbox::read(out + QStringLiteral("sub/deep/data.txt")), QByteArray("data"));
    EXPECT_TRUE(QFileInfo(out + QStringLiteral("empty")).isDir());
    EXPECT_TRUE(QFileInfo(out + QStringLiteral("prog")).isExecutable());
    EXPECT_EQ(QFileInfo(out + QStringLiteral("sub/deep/data.txt")).lastModified(),
              QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    // Only files are counted and reported, not folders: prog and data.txt make 2. The names come
    // without their folders, in the order prog, data.txt.
    EXPECT_EQ(progress.files, 2);
    EXPECT_EQ(progress.seen, (QStringList{QStringLiteral("prog"), QStringLiteral("data.txt")}));
    EXPECT_TRUE(progress.finished);
    EXPECT_TRUE(s.ui.messages.isEmpty());
}

TEST(CopyFolder, OneQuestionBeforeReplacingFiles)
{
    // One row per reply to the single replace question: the expected return value, the content of
    // the clashing files afterwards, and whether the file without a clash still arrives.
    struct row {
        answer reply;
        bool result;
        QByteArray old_file;   // afterwards
        bool new_file_copied;
    };
    // yes replaces both old files. no keeps them but still copies b.txt and returns true. cancel
    // returns false and copies nothing, not even b.txt.
    for (const row& r : {row{answer::yes, true, "new", true}, row{answer::no, true, "old", true},
                         row{answer::cancel, false, "old", false}}) {
        sandbox s;
        s.write(QStringLiteral("src/App/a.txt"), "new");
        s.write(QStringLiteral("src/App/b.txt"), "b");
        s.write(QStringLiteral("src/App/c.txt"), "new");
        s.write(QStringLiteral("dst/App/a.txt"), "old");
        s.write(QStringLiteral("dst/App/c.txt"), "old");
        s.ui.expect_question(r.reply);
        EXPECT_EQ(platform::current().copy_folder(s.path(QStringLiteral("src/App")), s.path(QStringLiteral("dst"))), r.result);
        EXPECT_TRUE(s.ui.unexpected.isEmpty());
        // Two clashes, a.txt and c.txt, produce exactly one question, and that question states the
        // count. b.txt has no counterpart, so it is not counted.
        ASSERT_EQ(s.ui.log.size(), 1);
        EXPECT_TRUE(s.ui.log[0].contains(QStringLiteral("2 of the files"))) << s.ui.log[0].toStdString();
        EXPECT_EQ(sandbox::read(s.path(QStringLiteral("dst/App/a.txt"))), r.old_file);
        EXPECT_EQ(sandbox::read(s.path(QStringLiteral("dst/App/c.txt"))), r.old_file);
        EXPECT_EQ(QFileInfo::exists(s.path(QStringLiteral("dst/App/b.txt"))), r.new_file_copied);
    }
}

TEST(CopyFolder, LinksNeverLeadOutOfTheSourceTree)
{
    sandbox s;
    // write returns the full path, which the absolute link below points at.
    const QString outside = s.write(QStringLiteral("secret.txt"), "secret");
    s.write(QStringLiteral("src/App/real.txt"), "real");
    const QString app = s.path(QStringLiteral("src/App"));
    // A relative link to a file inside the tree must arrive as an ordinary file holding the
    // target's content.
    ASSERT_TRUE(QFile::link(QStringLiteral("real.txt"), app + QStringLiteral("/inside.txt")));
    // An absolute link to a file outside src/App.
    ASSERT_TRUE(QFile::link(outside, app + QStringLiteral("/outside.txt")));
    // "../.." seen from src/App is the sandbox root, a folder above the source.
    ASSERT_TRUE(QFile::link(QStringLiteral("../.."), app + QStringLiteral("/up")));   // a folder above
    ASSERT_TRUE(QFile::link(QStringLiteral("."), app + QStringLiteral("/loop")));     // itself
    ASSERT_TRUE(QFile::link(QStringLiteral("missing"), app + QStringLiteral("/dangling")));
    // A FIFO is not a regular file. Opening it for reading would wait for a writer, so it has to
    // be left out.
    ASSERT_EQ(mkfifo(QFile::encodeName(app + QStringLiteral("/pipe")).constData(), 0600), 0);

    // dst exists beforehand, so no create question is asked; none is scripted.
    s.mkdir(QStringLiteral("dst"));
    // Left-out links are no failure.
    EXPECT_TRUE(platform::current().copy_folder(app, s.path(QStringLiteral("dst"))));
    EXPECT_TRUE(s.ui.messages.isEmpty());
    const QString out = s.path(QStringLiteral("dst/App/"));
    QFileInfo inside(out + QStringLiteral("inside.txt"));
    EXPECT_TRUE(inside.isFile());
    EXPECT_FALSE(inside.isSymLink());
    EXPECT_EQ(sandbox::read(inside.filePath()), QByteArray("real"));
    // QFileInfo::exists follows links, so a copied dangling link would read as absent. The
    // isSymLink check catches that case too.
    for (const char* absent : {"outside.txt", "up", "loop", "dangling", "pipe"})
        EXPECT_FALSE(QFileInfo::exists(out + QLatin1String(absent)) || QFileInfo(out + QLatin1String(absent)).isSymLink())
            << absent;
}

TEST(CopyFolder, ReplacesALinkAtTheTargetInsteadOfWritingThroughIt)
{
    sandbox s;
    const QString victim = s.write(QStringLiteral("victim.txt"), "keep");
    s.write(QStringLiteral("src/App/f.txt"), "new");
    s.mkdir(QStringLiteral("dst/App"));
    // The file to be replaced is a link to victim. Writing through it would change victim.
    ASSERT_TRUE(QFile::link(victim, s.path(QStringLiteral("dst/App/f.txt"))));
    s.ui.expect_question(answer::yes);
    EXPECT_TRUE(platform::current().copy_folder(s.path(QStringLiteral("src/App")), s.path(QStringLiteral("dst"))));
    // victim keeps its content, and the target becomes a regular file with the new content.
    EXPECT_EQ(sandbox::read(victim), QByteArray("keep"));
    EXPECT_FALSE(QFileInfo(s.path(QStringLiteral("dst/App/f.txt"))).isSymLink());
    EXPECT_EQ(sandbox::read(s.path(QStringLiteral("dst/App/f.txt"))), QByteArray("new"));
}

TEST(CopyFolder, RefusesImpossibleCopiesWithAMessage)
{
    sandbox s;
    s.write(QStringLiteral("src/App/f.txt"), "f");
    s.write(QStringLiteral("plain.txt"), "p");
    const QString app = s.path(QStringLiteral("src/App"));
    struct row {
        QString source, destination, message_part;
    };
    // The rows cover: the source onto itself; a destination below the source, which does not exist
    // yet; the source's parent, where the copy would land on the source itself; a source that does
    // not exist; and a destination that is a plain file.
    for (const row& r : {row{app, app, QStringLiteral("inside the folder")},
                         row{app, app + QStringLiteral("/sub/deeper"), QStringLiteral("inside the folder")},
                         row{app, s.path(QStringLiteral("src")), QStringLiteral("onto itself")},
                         row{s.path(QStringLiteral("nothing")), s.path(QStringLiteral("dst")), QStringLiteral("does not exist")},
                         row{app, s.path(QStringLiteral("plain.txt")), QStringLiteral("not a folder")}}) {
        // Cleared per row, so the size check counts only this row's message.
        s.ui.messages.clear();
        EXPECT_FALSE(platform::current().copy_folder(r.source, r.destination)) << r.destination.toStdString();
        ASSERT_EQ(s.ui.messages.size(), 1);
        EXPECT_TRUE(s.ui.messages[0].contains(r.message_part)) << s.ui.messages[0].toStdString();
    }
    // No row reaches the create question, not even the missing sub/deeper: each copy is refused
    // before anything is asked.
    EXPECT_TRUE(s.ui.unexpected.isEmpty());
    // Nothing was created inside the source by any of the refused copies.
    EXPECT_FALSE(QFileInfo::exists(app + QStringLiteral("/App")));
    EXPECT_FALSE(QFileInfo::exists(app + QStringLiteral("/sub")));
}

TEST(CopyFolder, CancelInTheProgressWindowStopsTheCopy)
{
    sandbox s;
    for (const char* n : {"a", "b", "c", "d"})
        s.write(QStringLiteral("src/App/") + QLatin1String(n), n);
    s.mkdir(QStringLiteral("dst"));
    recording_progress progress;
    // advance returns false on the second file, b.
    progress.stop_at = 2;
    EXPECT_FALSE(platform::current().copy_folder(s.path(QStringLiteral("src/App")), s.path(QStringLiteral("dst")), &progress));
    EXPECT_TRUE(progress.finished);
    // a was copied but b was not, so the advance for a file comes before that file is written, and
    // returning false stops the copy there. finish still runs after the cancel. The test relies on
    // the order a, b, c, d.
    EXPECT_TRUE(QFileInfo::exists(s.path(QStringLiteral("dst/App/a"))));
    EXPECT_FALSE(QFileInfo::exists(s.path(QStringLiteral("dst/App/b"))));
    EXPECT_FALSE(QFileInfo::exists(s.path(QStringLiteral("dst/App/d"))));
}

TEST(FileType, MimePackageAndDesktopEntry)
{
    sandbox s;
    // The program path holds a space and double quotes, so the Exec line has to quote and escape
    // it.
    const QString program = s.write(QStringLiteral("Pro gram \"x\"/Tracto"), "#!/bin/sh\n", true);
    s.write(QStringLiteral("Pro gram \"x\"/Tracto.png"), "png");
    struct row {
        QString arguments;
        QStringList expected_after_program;
    };
    // The argument text is Windows command-line text: quotes group and are removed.
    const QString nasty = QStringLiteral("a\"; rm -rf ~; echo \"$HOME `id` \\x 50%");
    // The whole text is one quoted group with each inner quote written as \". The backslash before
    // x is not followed by a quote, so it stays literal.
    const QString nasty_text = QStringLiteral("\"a\\\"; rm -rf ~; echo \\\"$HOME `id` \\x 50%\"");
    // %1 becomes the field code %f. Empty arguments leave the program alone. Quotes around %1 are
    // removed, and a %1 inside a word is split off as its own argument, as "--file=%1" shows.
    const row rows[] = {
        {QStringLiteral("%1"), {QStringLiteral("%f")}},
        {QString(), {}},
        {QStringLiteral("/open %1"), {QStringLiteral("/open"), QStringLiteral("%f")}},
        {QStringLiteral("--open \"%1\""), {QStringLiteral("--open"), QStringLiteral("%f")}},
        {QStringLiteral("\"--title=My file\" \"%1\" -x"),
         {QStringLiteral("--title=My file"), QStringLiteral("%f"), QStringLiteral("-x")}},
        {QStringLiteral("--file=%1"), {QStringLiteral("--file="), QStringLiteral("%f")}},
        {nasty_text, {nasty}},
    };
    for (const row& r : rows) {
        // The same type is registered again in every row, so each round must replace the earlier
        // files. The counts of one below check this.
        pf::file_type_registration t;
        t.extension = QStringLiteral(".v98");
        // The '/' and ".." of the type name must not leave their folders. In the lowercased MIME
        // type '/' becomes '-', and in the desktop file name it becomes '_', while the dots stay.
        t.type_name = QStringLiteral("Tracto.Config/../x");
        // The characters <, > and & must be escaped in the XML. The comment read back has to equal
        // the text, and the reader must report no error.
        t.description = QStringLiteral("Tracto <configuration> & more");
        t.program = program;
        t.arguments = r.arguments;
        ASSERT_TRUE(platform::current().register_file_type(t)) << r.arguments.toStdString();

        const QStringList packages = QDir(s.data_folder() + QStringLiteral("/mime/packages")).entryList(QDir::Files);
        ASSERT_EQ(packages.size(), 1);
        QXmlStreamReader xml(sandbox::read(s.data_folder() + QStringLiteral("/mime/packages/") + packages[0]));
        QString type, glob, comment;
        // Only start elements are inspected. A later glob or comment element would overwrite an
        // earlier one.
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("mime-type"))
                type = xml.attributes().value(QLatin1String("type")).toString();
            else if (xml.name() == QLatin1String("glob"))
                glob = xml.attributes().value(QLatin1String("pattern")).toString();
            else if (xml.name() == QLatin1String("comment"))
                comment = xml.readElementText();
        }
        EXPECT_FALSE(xml.hasError());
        EXPECT_EQ(type, QStringLiteral("application/x-tracto.config-..-x"));
        EXPECT_EQ(glob, QStringLiteral("*.v98"));
        EXPECT_EQ(comment, t.description);

        const QStringList apps = QDir(s.data_folder() + QStringLiteral("/applications")).entryList(QDir::Files);
        ASSERT_EQ(apps, QStringList{QStringLiteral("instalo-Tracto.Config_.._x.desktop")});
        const auto entry = desktop_entry(s.data_folder() + QStringLiteral("/applications/") + apps[0]);
        // The MIME type list in a desktop entry ends with ';'.
        EXPECT_EQ(entry.value(QStringLiteral("MimeType")), type + QLatin1Char(';'));
        // The icon is the .png with the program's base name in the program's folder.
        EXPECT_EQ(entry.value(QStringLiteral("Icon")), QFileInfo(program).absolutePath() + QStringLiteral("/Tracto.png"));
        EXPECT_EQ(exec_arguments(entry.value(QStringLiteral("Exec"))), QStringList{program} + r.expected_after_program);
    }
    // Each of the seven successful registrations asks the platform for one refresh.
    EXPECT_EQ(s.platform.refreshes, int(std::size(rows)));
}

TEST(FileType, WindowsArgumentsSplitAsCommandLineToArgvW)
{
    struct row {
        QString text;
        QStringList arguments;
    };
    // Whitespace runs separate arguments, and backslashes not before a quote are literal. Before a
    // quote, 2n backslashes give n and the quote toggles grouping, while 2n+1 give n and a literal
    // quote. "" inside a group gives a quote and ends the group. An open group simply ends with
    // the text.
    const row rows[] = {
        {QStringLiteral("  a   b  "), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("--open \"%1\""), {QStringLiteral("--open"), QStringLiteral("%1")}},
        {QStringLiteral("C:\\Program Files\\x"), {QStringLiteral("C:\\Program"), QStringLiteral("Files\\x")}},
        {QStringLiteral("\"C:\\dir\\\\\" x"), {QStringLiteral("C:\\dir\\"), QStringLiteral("x")}},  // 2n -> n, quote acts
        {QStringLiteral("a\\\\\\\"b"), {QStringLiteral("a\\\"b")}},                                        // 2n+1 -> n and a quote
        {QStringLiteral("\"a\"\"b\" c"), {QStringLiteral("a\"b c")}},   // "" in a group: a quote, the group ends
        {QStringLiteral("\"\"\"x\"\"\""), {QStringLiteral("\"x\"")}},
        {QStringLiteral("\"\" x"), {QString(), QStringLiteral("x")}},
        {QStringLiteral("ab\"c d\"e f"), {QStringLiteral("abc de"), QStringLiteral("f")}},
        {QStringLiteral("\"open"), {QStringLiteral("open")}},
    };
    for (const row& r : rows)
        EXPECT_EQ(pf::windows_arguments(r.text), r.arguments) << r.text.toStdString();
}

TEST(FileType, FailsOnUnwritableFoldersAndControlCharacters)
{
    sandbox s;
    pf::file_type_registration t;
    t.extension = QStringLiteral(".x");
    t.type_name = QStringLiteral("X.File");
    t.program = QStringLiteral("/bin/true");
    // A newline in the arguments would start a new line in the desktop entry, so the registration
    // must fail.
    t.arguments = QStringLiteral("%1\nExec=evil");
    EXPECT_FALSE(platform::current().register_file_type(t));
    t.arguments = QStringLiteral("%1");
    // A plain file stands where the data folder belongs, so nothing can be written there and the
    // registration fails.
    s.write(QStringLiteral("home/data"), "a file where the data folder should be");
    EXPECT_FALSE(platform::current().register_file_type(t));
    // Neither failed registration asked for a refresh.
    EXPECT_EQ(s.platform.refreshes, 0);
}

TEST(FileType, DesktopEntryPassesTheValidatorWhenInstalled)
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // The check runs only where the validator is installed, and is skipped otherwise.
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    sandbox s;
    pf::file_type_registration t;
    t.extension = QStringLiteral(".v98");
    t.type_name = QStringLiteral("Tracto.Config");
    t.description = QStringLiteral("Tracto configuration");
    t.program = s.write(QStringLiteral("app dir/Tracto"), "", true);
    // $ must come out quoted in Exec for the validator to accept it.
    t.arguments = QStringLiteral("-x $y %1");
    ASSERT_TRUE(platform::current().register_file_type(t));
    // A backslash in the name exercises the escaping of the Name value in the shortcut.
    const QString shortcut = platform::current().create_desktop_shortcut(t.program, QStringLiteral("Tracto \\ 1"));
    for (const QString& f : {s.data_folder() + QStringLiteral("/applications/instalo-Tracto.Config.desktop"), shortcut}) {
        QProcess p;
        p.start(validator, {f});
        // The validator gets 30 seconds. A zero exit code means the file passed, and its output is
        // printed on failure.
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString() << p.readAllStandardError().toStdString();
    }
}

TEST(DesktopShortcut, NamesStayInsideTheDesktopFolder)
{
    sandbox s;
    const QString program = s.write(QStringLiteral("inst/App/Tracto"), "#!/bin/sh\n", true);
    struct row {
        QString name, file;
    };
    // '/' and '\' become '_'. Leading dots become '_', so "../../evil" gives "___.._evil" and ".."
    // gives "__". Control characters are dropped. A name of only spaces falls back to the
    // program's base name.
    for (const row& r : {row{QStringLiteral("My App"), QStringLiteral("My App.desktop")},
                         row{QStringLiteral("../../evil"), QStringLiteral("___.._evil.desktop")},
                         row{QStringLiteral("/etc/x"), QStringLiteral("_etc_x.desktop")},
                         row{QStringLiteral(".."), QStringLiteral("__.desktop")},
                         row{QStringLiteral("a\\b\nc"), QStringLiteral("a_bc.desktop")},
                         row{QStringLiteral("  "), QStringLiteral("Tracto.desktop")}}) {
        const QString made = platform::current().create_desktop_shortcut(program, r.name);
        EXPECT_EQ(made, s.desktop_folder() + QLatin1Char('/') + r.file) << r.name.toStdString();
        EXPECT_TRUE(QFileInfo(made).isExecutable());
    }
    // Six distinct files, with hidden files counted too: no name produced a dot-file, and none
    // overwrote another.
    EXPECT_EQ(QDir(s.desktop_folder()).entryList(QDir::Files | QDir::Hidden).size(), 6);
    const auto entry = desktop_entry(s.desktop_folder() + QStringLiteral("/My App.desktop"));
    EXPECT_EQ(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(entry.value(QStringLiteral("Name")), QStringLiteral("My App"));
    EXPECT_EQ(exec_arguments(entry.value(QStringLiteral("Exec"))), QStringList{program});
    // Path, the working folder, is the program's own folder.
    EXPECT_EQ(entry.value(QStringLiteral("Path")), s.path(QStringLiteral("inst/App")));
}

TEST(DesktopShortcut, DocumentsBecomeLinksAndOldShortcutsAreReplaced)
{
    sandbox s;
    const QString help = s.write(QStringLiteral("inst/App/manual 1.chm"), "chm");
    const QString victim = s.write(QStringLiteral("victim.txt"), "keep");
    s.mkdir(QStringLiteral("home/Desktop"));
    // A link to victim already sits at the name the shortcut will take.
    ASSERT_TRUE(QFile::link(victim, s.desktop_folder() + QStringLiteral("/manual help.desktop")));
    const QString made = platform::current().create_desktop_shortcut(help, QStringLiteral("manual help"));
    ASSERT_FALSE(made.isEmpty());
    // The link is replaced by a regular file, and victim stays unchanged.
    EXPECT_FALSE(QFileInfo(made).isSymLink());
    EXPECT_EQ(sandbox::read(victim), QByteArray("keep"));
    const auto entry = desktop_entry(made);
    // A document that is not a program gets a Link entry with a URL and no Exec. The fully encoded
    // URL writes the space in "manual 1.chm" as %20.
    EXPECT_EQ(entry.value(QStringLiteral("Type")), QStringLiteral("Link"));
    EXPECT_EQ(entry.value(QStringLiteral("URL")), QUrl::fromLocalFile(help).toString(QUrl::FullyEncoded));
    EXPECT_FALSE(entry.contains(QStringLiteral("Exec")));
}
