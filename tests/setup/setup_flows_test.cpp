// The flows of the setup page, driven by a scripted UI in temporary folders.

#include "basics/language.h"
#include "basics/settings.h"
#include "setup/setup_files.h"
#include "setup/setup_page_model.h"
#include "setup/setup_startup.h"

#include "setup_sandbox.h"

#include <gtest/gtest.h>

using namespace setup;
using setup_test::sandbox;
using ui::answer;

namespace {

// The dialog title that the install folder dialog writes to the scripted UI's log.
const QString install_title = QStringLiteral("Select directory where the program should be installed");

// A setup folder at relative with the given init_setup files.
QString make_setup(const sandbox& s, const QString& relative, const QList<QPair<QString, QByteArray>>& init_files = {})
{
    // init_setup is created even when no files are given. The returned path is absolute.
    s.mkdir(relative + QStringLiteral("/init_setup"));
    for (const auto& [name, bytes] : init_files)
        s.write(relative + QStringLiteral("/init_setup/") + name, bytes);
    return s.path(relative);
}

void expect_no_surprises(const sandbox& s)
{
    // The scripted UI saw no unexpected call, and every scripted answer was used.
    EXPECT_TRUE(s.ui.unexpected.isEmpty()) << s.ui.unexpected.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(s.ui.steps.empty()) << "unused scripted answers: " << s.ui.steps.size();
}

// The log without its time stamps.
QStringList stamped(QStringList log)
{
    // Each line that starts with one of the known prefixes has the rest replaced by <time>, so the
    // logs compare exactly. Other lines stay as they are.
    for (QString& l : log)
        for (const char* p : {"Setup started at ", "Installation gestartet: ", "Backup started at ", "Backup finished "})
            if (l.startsWith(QLatin1String(p)))
                l = QLatin1String(p) + QStringLiteral("<time>");
    return log;
}

}  // namespace

TEST(SetupStart, AgreementRefusalAndProgramFolders)
{
    sandbox s;
    EXPECT_TRUE(agreement_accepted(true));
    EXPECT_TRUE(s.ui.messages.isEmpty());
    // A refusal produces exactly this one message, and the result is false.
    EXPECT_FALSE(agreement_accepted(false));
    EXPECT_EQ(s.ui.messages, QStringList{QStringLiteral(
                                 "You did not agree to the licence agreement - the software will not be installed.\n\r"
                                 "If this is your permanent decision, please return the software to get your money "
                                 "back.")});

    s.platform.set_program_file(s.path(QStringLiteral("cd/Instalo")));
    // The start creates the downloads and uploads folders in a subfolder of the data folder and
    // leaves language column 1 set, with the word table loaded.
    program_start();
    EXPECT_TRUE(QFileInfo(s.data_folder() + QStringLiteral("/Instalo/downloads")).isDir());
    EXPECT_TRUE(QFileInfo(s.data_folder() + QStringLiteral("/Instalo/uploads")).isDir());
    EXPECT_EQ(basics::settings().language_column, 1);
    EXPECT_GE(basics::sprachen()->find_word(QStringLiteral("setup.started")), 0);
    expect_no_surprises(s);
}

TEST(SetupPage, DefaultsWithoutControlFiles)
{
    sandbox s;
    setup_page_model m(make_setup(s, QStringLiteral("d/App")));
    // Without control files every text keeps its default: four info lines and language 1.
    // setup_folder ends with a separator, and folder_name is its last component.
    m.FormCreate();
    EXPECT_EQ(m.caption, QStringLiteral("Veltrik Hard- and Software quick setup"));
    EXPECT_EQ(m.application_name, QString());
    EXPECT_EQ(m.info_lines.size(), 4);
    EXPECT_EQ(m.captions[setup_page_model::launch_caption], QStringLiteral("Create program shortcuts "));
    EXPECT_EQ(m.language, 1);
    EXPECT_EQ(m.setup_folder(), s.path(QStringLiteral("d/App/")));
    EXPECT_EQ(m.folder_name(), QStringLiteral("App"));
}

TEST(SetupPage, ControlFiles)
{
    sandbox s;
    // Only the first line of title.txt is used. infolines keeps its empty middle line.
    setup_page_model m(make_setup(s, QStringLiteral("d/App"),
                                  {{QStringLiteral("title.txt"), "My title\r\nignored\r\n"},
                                   {QStringLiteral("application_name.txt"), "DemoApp\r\n"},
                                   {QStringLiteral("infolines.txt"), "one\r\n\r\nthree\r\n"},
                                   {QStringLiteral("captions.txt"), "Read me:\r\n\r\nRegister now\r\n"}}));
    m.FormCreate();
    EXPECT_EQ(m.caption, QStringLiteral("My title"));
    EXPECT_EQ(m.application_name, QStringLiteral("DemoApp"));
    EXPECT_EQ(m.info_lines, (QStringList{QStringLiteral("one"), QString(), QStringLiteral("three")}));
    // Three lines: the heading and the register button change, the empty line keeps "Copy files".
    EXPECT_EQ(m.captions, (QStringList{QStringLiteral("Read me:"), QStringLiteral("Copy files"),
                                       QStringLiteral("Register now"), QStringLiteral("Create program shortcuts "),
                                       QStringLiteral("Create help shortcuts"), QStringLiteral("Exit"),
                                       QStringLiteral("File update")}));
}

// The content of language.txt, or nullptr for no file, and the language it must select.
TEST(SetupPage, LanguageFile)
{
    struct row {
        const char* content;  // nullptr: no file
        int language;
    };
    // Only a missing file or a first line of exactly "1" gives language 1. Any other content, even
    // an empty file or "0", gives 2.
    for (const row& r : {row{"2\r\n", 2}, row{"0\r\n", 2}, row{"", 2}, row{"\r\n", 2}, row{"1\r\n", 1},
                         row{"1", 1}, row{nullptr, 1}}) {
        sandbox s;
        QList<QPair<QString, QByteArray>> files;
        if (r.content)
            files << qMakePair(QStringLiteral("language.txt"), QByteArray(r.content));
        setup_page_model m(make_setup(s, QStringLiteral("d/App"), files));
        m.FormCreate();
        EXPECT_EQ(m.language, r.language) << (r.content ? r.content : "(no file)");
        // The model's language is also written to the shared settings.
        EXPECT_EQ(basics::settings().language_column, r.language);
    }
    // The settings are shared between tests, so the default column 1 is restored.
    basics::settings().language_column = 1;
}

TEST(CopyFiles, InstallsIntoChosenFolderPlusFolderName)
{
    sandbox s;
    const QString setup = make_setup(s, QStringLiteral("d/App"), {{QStringLiteral("application_name.txt"), "DemoApp\r\n"}});
    s.write(QStringLiteral("d/App/Tracto"), "#!/bin/sh\n", true);
    // The Application_Data/DemoApp folder is copied into the data folder, not into the program
    // folder.
    s.write(QStringLiteral("d/App/Application_Data/DemoApp/settings.ini"), "settings");
    const QString programs = s.mkdir(QStringLiteral("c/Programs"));
    // The existing home/programs folder is what the install folder dialog opens at.
    s.mkdir(QStringLiteral("home/programs"));

    setup_page_model m(setup);
    m.FormCreate();
    s.ui.expect_folder(programs);
    // The folder name App is appended to the chosen c/Programs and created on yes. The setup
    // folder, also named App, is then copied into it, so the program ends up in
    // c/Programs/App/App.
    s.ui.expect_question(answer::yes);  // create c/Programs/App
    m.copy_action();
    expect_no_surprises(s);

    EXPECT_EQ(m.destination_path, s.path(QStringLiteral("c/Programs/App/App")));
    EXPECT_TRUE(QFileInfo(s.path(QStringLiteral("c/Programs/App/App/Tracto"))).isExecutable());
    EXPECT_TRUE(QFileInfo(s.path(QStringLiteral("c/Programs/App/App/init_setup/application_name.txt"))).isFile());
    EXPECT_EQ(sandbox::read(s.data_folder() + QStringLiteral("/DemoApp/settings.ini")), QByteArray("settings"));
    // The create message for the data folder comes before the folder explanation. Both name only
    // what the shown code supplies.
    EXPECT_EQ(s.ui.messages,
              (QStringList{QStringLiteral("Create dir ") + s.data_folder(),
                           QStringLiteral("Select or create a new folder for the application. The program folder name "
                                          "\"App\" will be added automatically.\n\r\n\rExample: If you select "
                                          "\"c:\\program files\" the final folder will be \"c:\\program files\\App\".")}));
    EXPECT_TRUE(s.ui.log.contains(QStringLiteral("folder: ") + install_title + QStringLiteral(" [") +
                                  s.path(QStringLiteral("home/programs")) + QStringLiteral("]")));
    // No "windows" folder: no Windows log line at all.
    EXPECT_EQ(stamped(m.log),
              (QStringList{QStringLiteral("Setup started at <time>"), QString(),
                           QStringLiteral("Copying files to Windows application data folder"),
                           QStringLiteral("Copying finished."), QString(), QStringLiteral("Copying files from"),
                           s.path(QStringLiteral("d/App")), QStringLiteral("to"), s.path(QStringLiteral("c/Programs/App")),
                           QStringLiteral("..."), QString(), QStringLiteral("Copying finished."), QString()}));
}

TEST(CopyFiles, GermanTextsAndCancelledFolderDialog)
{
    sandbox s;
    const QString setup = make_setup(s, QStringLiteral("d/App"), {{QStringLiteral("language.txt"), "2\r\n"}});
    setup_page_model m(setup);
    m.FormCreate();
    // A cancelled folder dialog clears any earlier destination_path and logs only the start line.
    m.destination_path = QStringLiteral("/earlier");
    s.ui.expect_folder(std::nullopt);
    m.copy_action();
    expect_no_surprises(s);
    EXPECT_EQ(m.destination_path, QString());
    EXPECT_EQ(stamped(m.log), QStringList{QStringLiteral("Installation gestartet: <time>")});
    EXPECT_EQ(s.ui.messages,
              QStringList{QStringLiteral("Bitte wählen oder erzeugen Sie ein Verzeichnis für die Anwendung. Der "
                                         "Verzeichnisname \"App\" wird vom Setup-Programm automatisch hinzugefügt "
                                         "werden.\n\r\n\rBeispiel: Wenn Sie \"c:\\programme\"  auswählen, wird das "
                                         "Programmverzeichnis \"c:\\programme\\App\" sein.")});

    // A full German copy.
    s.ui.messages.clear();
    m.log.clear();
    // This time no application name is set, so the log has no data-copy lines.
    s.ui.expect_folder(s.mkdir(QStringLiteral("c")));
    s.ui.expect_question(answer::yes);
    m.copy_action();
    expect_no_surprises(s);
    EXPECT_EQ(stamped(m.log), (QStringList{QStringLiteral("Installation gestartet: <time>"),
                                           QStringLiteral("Kopiere Dateien von"), s.path(QStringLiteral("d/App")),
                                           QStringLiteral("nach"), s.path(QStringLiteral("c/App")), QStringLiteral("..."),
                                           QString(), QStringLiteral("Kopieren beendet."), QString()}));
    basics::settings().language_column = 1;
}

TEST(CopyFiles, WindowsFolder)
{
    struct row {
        // How the Windows folder is found: through WINDIR, through WINEPREFIX's drive_c/windows,
        // or not at all. In the last case a folder dialog follows that is answered, answered in
        // German, or cancelled.
        const char* how;  // "windir", "wine", "missing", "missing-de", "missing-cancel"
        QString log_line;
    };
    for (const row& r : {row{"windir", QStringLiteral("All required files copied to Windows directory!")},
                         row{"wine", QStringLiteral("All required files copied to Windows directory!")},
                         row{"missing", QStringLiteral("All required files copied to Windows directory!")},
                         row{"missing-de", QStringLiteral("Benötigte Dateien wurden ins Windows-Verzeichnis kopiert!")},
                         row{"missing-cancel", QString()}}) {
        sandbox s;
        const QString how = QString::fromLatin1(r.how);
        QList<QPair<QString, QByteArray>> files;
        if (how == QLatin1String("missing-de"))
            files << qMakePair(QStringLiteral("language.txt"), QByteArray("2"));
        const QString setup = make_setup(s, QStringLiteral("d/App"), files);
        s.write(QStringLiteral("d/App/windows/new.dll"), "new");
        s.write(QStringLiteral("d/App/windows/kept.dll"), "new");
        QString windows = s.path(QStringLiteral("win"));
        if (how == QLatin1String("windir"))
            qputenv("WINDIR", QFile::encodeName(windows));
        if (how == QLatin1String("wine")) {
            windows = s.path(QStringLiteral("wine/drive_c/windows"));
            qputenv("WINEPREFIX", QFile::encodeName(s.path(QStringLiteral("wine"))));
        }
        // The Windows folder gets an older kept.dll. mid() turns the absolute path back into a
        // sandbox-relative one, and the write also creates the folder that the missing rows then
        // choose in their dialog.
        s.write(windows.mid(s.root.size() + 1) + QStringLiteral("/kept.dll"), "old");

        setup_page_model m(setup);
        m.FormCreate();
        if (how.startsWith(QLatin1String("missing")))
            s.ui.expect_folder(how == QLatin1String("missing-cancel") ? std::nullopt : std::optional<QString>(windows));
        // The main copy is cancelled in every row, so the log holds only the start line and the
        // Windows line.
        s.ui.expect_folder(std::nullopt);  // the main copy's dialog, cancelled
        m.copy_action();
        expect_no_surprises(s);
        qunsetenv("WINDIR");

        // The start line carries a time, so it is taken over from the log as it is.
        QStringList expected{m.log[0]};
        if (!r.log_line.isEmpty())
            expected << r.log_line;
        EXPECT_EQ(m.log, expected) << r.how;
        if (how == QLatin1String("missing") || how == QLatin1String("missing-cancel"))
            EXPECT_EQ(s.ui.messages.first(),
                      QStringLiteral("Cannot locate your Windows directory! Please specify yourself in the following dialog."));
        else if (how == QLatin1String("missing-de"))
            EXPECT_EQ(s.ui.messages.first(),
                      QStringLiteral("Das Windows-Verzeichnis wurde nicht gefunden (Gesucht wurde nach c:\\windows und "
                                     "c:\\winnt)!\n\rBitte lokalisieren Sie es selbst in dem folgenden Dialog!"));
        else
            EXPECT_EQ(s.ui.messages.size(), 1) << r.how;  // only the main copy's message
        // After a copy, new.dll has arrived and the existing kept.dll was not overwritten.
        if (!r.log_line.isEmpty()) {
            EXPECT_EQ(sandbox::read(windows + QStringLiteral("/new.dll")), QByteArray("new"));
            EXPECT_EQ(sandbox::read(windows + QStringLiteral("/kept.dll")), QByteArray("old"));
        }
    }
    basics::settings().language_column = 1;
}

TEST(FileUpdate, NewFilesArriveInTheProgramFolder)
{
    sandbox s;
    // The setup folder p/App is the program folder that gets updated.
    const QString setup = make_setup(s, QStringLiteral("p/App"), {{QStringLiteral("application_name.txt"), "DemoApp"}});
    s.write(QStringLiteral("p/App/data.txt"), "old");
    s.write(QStringLiteral("p/App/untouched.txt"), "untouched");
    const QString chosen = s.path(QStringLiteral("new/App"));
    s.write(QStringLiteral("new/App/data.txt"), "new");
    s.write(QStringLiteral("new/App/added.txt"), "added");
    s.write(QStringLiteral("new/App/Application_Data/DemoApp/x.ini"), "x");

    setup_page_model m(setup);
    m.FormCreate();
    s.ui.expect_folder(chosen);
    // The chosen folder, also named App, is copied into p, the setup folder's parent, so it lands
    // in p/App. data.txt clashes and asks once; added.txt is added and untouched.txt is kept.
    s.ui.expect_question(answer::yes);  // replace data.txt
    m.update_action();
    expect_no_surprises(s);
    EXPECT_EQ(sandbox::read(s.path(QStringLiteral("p/App/data.txt"))), QByteArray("new"));
    EXPECT_EQ(sandbox::read(s.path(QStringLiteral("p/App/added.txt"))), QByteArray("added"));
    EXPECT_EQ(sandbox::read(s.path(QStringLiteral("p/App/untouched.txt"))), QByteArray("untouched"));
    EXPECT_EQ(sandbox::read(s.data_folder() + QStringLiteral("/DemoApp/x.ini")), QByteArray("x"));
    // The new-files dialog opens with an empty start folder.
    EXPECT_EQ(s.ui.log[0], QStringLiteral("folder: Select the directory that contains new files []"));
    EXPECT_EQ(m.log, (QStringList{QString(), QStringLiteral("Copying files to Windows application data folder"),
                                  QStringLiteral("Copying finished."), QString(),
                                  QStringLiteral("Copying files from ") + chosen + QStringLiteral(" to ") +
                                      s.path(QStringLiteral("p")) + QStringLiteral(" ..."),
                                  QStringLiteral("File copy finished!")}));
    // The page's destination is left at the application-data folder.
    EXPECT_EQ(m.destination_path, s.data_folder());

    // German, and a cancelled dialog does nothing.
    m.set_language(2);
    m.log.clear();
    // On the second run x.ini now exists in the data folder, so that copy asks too, before the
    // question for the program's files.
    s.ui.expect_folder(chosen);
    s.ui.expect_question(answer::yes);  // replace x.ini
    s.ui.expect_question(answer::yes);  // replace the program's files
    m.update_action();
    expect_no_surprises(s);
    EXPECT_EQ(m.log[1], QStringLiteral("Dateien werden in den Windows-Ordner application data kopiert."));
    EXPECT_EQ(m.log[2], QStringLiteral("Kopieren beendet."));
    EXPECT_EQ(m.log[4], QStringLiteral("Kopiere Dateien von ") + chosen + QStringLiteral(" nach ") +
                            s.path(QStringLiteral("p")) + QStringLiteral(" ..."));
    EXPECT_EQ(m.log[5], QStringLiteral("Kopieren der Dateien beendet!"));
    m.log.clear();
    // A cancelled dialog leaves the log empty, with not even a start line.
    s.ui.expect_folder(std::nullopt);
    m.update_action();
    EXPECT_TRUE(m.log.isEmpty());
    m.set_language(1);
}

TEST(Registration, ExtensionsOfThirteenLines)
{
    struct row {
        QByteArray second_icon;
        QList<answer> answers;
        QStringList registered;  // desktop entries written
    };
    // In row one the second group's icon "x" is not a number, so that group is never offered and
    // only one question is asked. With "1" both groups are asked, and no registers only the first.
    for (const row& r : {row{"x", {answer::yes}, {QStringLiteral("instalo-T.Config.desktop")}},
                         row{"1", {answer::no, answer::yes}, {QStringLiteral("instalo-T.Spectrum.desktop")}},
                         row{"1", {answer::yes, answer::yes},
                             {QStringLiteral("instalo-T.Config.desktop"), QStringLiteral("instalo-T.Spectrum.desktop")}}}) {
        sandbox s;
        // Two groups of six lines plus a leftover line make thirteen lines. bin\Tracto uses a
        // backslash that must become '/' under the setup folder.
        const QByteArray extensions = ".v98\r\nT.Config\r\nConfiguration\r\nbin\\Tracto\r\n%1\r\n0\r\n"
                                      ".std\r\nT.Spectrum\r\nSpectrum\r\nbin\\Tracto\r\n%1\r\n" +
                                      r.second_icon + "\r\n.left\r\n";
        const QString setup = make_setup(s, QStringLiteral("d/App"), {{QStringLiteral("extensions.txt"), extensions}});
        setup_page_model m(setup);
        m.FormCreate();
        for (answer a : r.answers)
            s.ui.expect_question(a);
        m.register_action();
        expect_no_surprises(s);
        EXPECT_EQ(s.ui.log[0], QStringLiteral("question: Register file extensions ...: Register file extension .v98 "
                                              "(T.Config, Configuration)?"));
        QStringList registered = QDir(s.data_folder() + QStringLiteral("/applications")).entryList({QStringLiteral("*.desktop")});
        registered.sort();
        EXPECT_EQ(registered, r.registered);
        const QString entry = QString::fromUtf8(
            sandbox::read(s.data_folder() + QStringLiteral("/applications/") + r.registered.value(0)));
        // The program path is quoted in Exec because the path comes from the sandbox.
        EXPECT_TRUE(entry.contains(QStringLiteral("Exec=\"") + setup + QStringLiteral("/bin/Tracto\" %f\n")))
            << entry.toStdString();
        // After registering, the button is disabled.
        EXPECT_FALSE(m.register_enabled);
    }
}

TEST(Registration, ServersControlsAndLog)
{
    sandbox s;
    // Of the listed servers, only server.exe exists as a file. missing.exe, the empty line and the
    // folder sub are skipped.
    const QString setup = make_setup(s, QStringLiteral("d/App"),
                                     {{QStringLiteral("ole_servers.txt"), "server.exe\r\nmissing.exe\r\n\r\nsub\r\n"},
                                      {QStringLiteral("language.txt"), "2"}});
    setup_page_model m(setup);
    m.FormCreate();
    const QString inst = s.mkdir(QStringLiteral("inst/App/App"));
    s.write(QStringLiteral("inst/App/App/server.exe"), "mz");
    s.mkdir(QStringLiteral("inst/App/App/sub"));
    m.destination_path = inst;
    // Servers are looked up in destination_path and started with /regserver. Since the setup
    // folder has no controls, the log says none needed registering.
    m.register_action();
    EXPECT_EQ(m.log, (QStringList{QStringLiteral("Registrieren von Komponenten ..."),
                                  QStringLiteral("Registriere OLE server: ") + inst + QStringLiteral("/server.exe"),
                                  QString(), QStringLiteral("Keine ActiveX-Komponenten brauchten registriert zu werden!"),
                                  QString(), QStringLiteral("Registrierung von Komponenten beendet!")}));
    EXPECT_EQ(s.platform.started, QStringList{inst + QStringLiteral("/server.exe /regserver")});

    // Re-registration works on the setup folder; controls and midas.dll go to regsvr32.
    m.set_language(1);
    m.log.clear();
    s.platform.started.clear();
    s.write(QStringLiteral("d/App/b.ocx"), "");
    s.write(QStringLiteral("d/App/a.OCX"), "");
    s.write(QStringLiteral("d/App/midas.dll"), "");
    // Re-registration uses the setup folder and clears destination_path. Both .ocx files, whatever
    // the case of their extension, go to the platform's registration command in name order,
    // followed by midas.dll. No server line appears, because server.exe is not in the setup
    // folder.
    m.reregister_action();
    expect_no_surprises(s);
    EXPECT_EQ(m.destination_path, QString());
    const QString f = m.setup_folder();
    EXPECT_EQ(s.platform.started, (QStringList{QStringLiteral("regsvr32 ") + f + QStringLiteral("a.OCX"),
                                              QStringLiteral("regsvr32 ") + f + QStringLiteral("b.ocx"),
                                              QStringLiteral("regsvr32 ") + f + QStringLiteral("midas.dll")}));
    EXPECT_EQ(m.log, (QStringList{QStringLiteral("Registration of components ..."), QString(),
                                  QStringLiteral("Registration of components finished")}));
}

TEST(Shortcuts, ProgramCandidates)
{
    sandbox s;
    const QString f = s.mkdir(QStringLiteral("inst")) + QLatin1Char('/');
    // Executables are candidates unless they are setup programs or .so libraries.
    for (const char* exec : {"App", "lib.so", "setup", "Instalo", "simple_setup", "Instalo.exe"})
        s.write(QStringLiteral("inst/") + QLatin1String(exec), "", true);
    // Non-executable .exe files are candidates too, except setup ones, and .chm files of either
    // case are help candidates. The folder named folder.exe is not a file, so it is excluded.
    for (const char* plain : {"Tracto.exe", "readme", "setup.exe", "simple_setup.exe", "manual.chm", "Other.CHM"})
        s.write(QStringLiteral("inst/") + QLatin1String(plain), "");
    s.mkdir(QStringLiteral("inst/folder.exe"));
    EXPECT_EQ(shortcut_candidates(f, false), (QStringList{f + QStringLiteral("App"), f + QStringLiteral("Tracto.exe")}));
    // Help candidates are sorted with upper case first, so Other.CHM comes before manual.chm.
    EXPECT_EQ(shortcut_candidates(f, true), (QStringList{f + QStringLiteral("Other.CHM"), f + QStringLiteral("manual.chm")}));
    EXPECT_EQ(default_shortcut_name(f + QStringLiteral("Tracto.exe"), false), QStringLiteral("Tracto"));
    EXPECT_EQ(default_shortcut_name(f + QStringLiteral("App"), false), QStringLiteral("App"));
    // The proposed name drops the extension, and help files add " help".
    EXPECT_EQ(default_shortcut_name(f + QStringLiteral("manual.chm"), true), QStringLiteral("manual help"));
}

TEST(Shortcuts, ProgramShortcutFlow)
{
    sandbox s;
    const QString setup = make_setup(s, QStringLiteral("d/App"));
    const QString program = s.write(QStringLiteral("d/App/App"), "#!/bin/sh\n", true);
    s.write(QStringLiteral("d/App/Tracto.exe"), "mz");
    s.write(QStringLiteral("d/App/setup.exe"), "mz");
    setup_page_model m(setup);
    m.FormCreate();
    // Before any copy the setup folder is searched.
    s.ui.expect_question(answer::yes);
    // App is offered first. The entered name is turned into a file name inside the desktop folder.
    s.ui.expect_input(QStringLiteral("../../evil"));
    s.ui.expect_question(answer::yes);
    const std::optional<QString> cancelled;
    // Cancelling the name input for the .exe takes the proposed name, Tracto, instead of skipping
    // the shortcut.
    s.ui.expect_input(cancelled);  // the proposed name is taken
    m.launch_program();
    expect_no_surprises(s);
    EXPECT_EQ(s.ui.log[0], QStringLiteral("question: Confirm: Create a desktop shortcut for program ") + program +
                               QStringLiteral("?"));
    EXPECT_EQ(s.ui.log[1], QStringLiteral("input: Desktop shortcut: Enter the name of the desktop shortcut:  [App]"));
    // log[2] is the confirm question for the .exe candidate.
    EXPECT_EQ(s.ui.log[3],
              QStringLiteral("input: Desktop shortcut: Enter the name of the desktop shortcut:  [Tracto]"));
    QStringList made = QDir(s.desktop_folder()).entryList(QDir::Files);
    made.sort();
    EXPECT_EQ(made, (QStringList{QStringLiteral("Tracto.desktop"), QStringLiteral("___.._evil.desktop")}));
    EXPECT_FALSE(m.launch_enabled);
    EXPECT_EQ(m.log, (QStringList{QString(), QStringLiteral("Creation of program shortcuts finished")}));
}

TEST(Shortcuts, NothingToDoAndHelpFiles)
{
    sandbox s;
    const QString setup = make_setup(s, QStringLiteral("d/App"), {{QStringLiteral("language.txt"), "2"}});
    s.write(QStringLiteral("d/App/setup.exe"), "mz");
    s.write(QStringLiteral("d/App/Instalo"), "elf", true);
    setup_page_model m(setup);
    m.FormCreate();
    // Only the setup program and setup.exe are present, so neither kind has a candidate. Each call
    // logs its "nothing found" line, and help_shortcut_enabled is cleared.
    m.launch_program();
    m.help_shortcuts();
    EXPECT_EQ(m.log, (QStringList{QStringLiteral("Es wurden keine Objekte gefunden, die ein Desktop-Symbol benötigen!"),
                                  QString(), QStringLiteral("Erzeugen von Desktop-Symbolen beendet."),
                                  QStringLiteral("Keine Hilfedateien gefunden, für die ein Desktop-Symbol benötigt wird!"),
                                  QString(), QStringLiteral("Erzeugen von Desktop-Symbolen für Hilfedateien beendet.")}));
    EXPECT_FALSE(m.help_shortcut_enabled);

    m.set_language(1);
    m.log.clear();
    // Adding a .chm file gives one help candidate, with the proposed name "manual help".
    const QString help = s.write(QStringLiteral("d/App/manual.chm"), "itsf");
    s.ui.expect_question(answer::yes);
    s.ui.expect_input(QStringLiteral("manual help"));
    m.help_shortcuts();
    expect_no_surprises(s);
    EXPECT_EQ(s.ui.log, (QStringList{QStringLiteral("question: Confirm: Create a desktop shortcut for the helpfile ") +
                                         help + QStringLiteral("?"),
                                     QStringLiteral("input: Desktop shortcut: Enter the name of the desktop shortcut:  "
                                                    "[manual help]")}));
    EXPECT_TRUE(QFileInfo(s.desktop_folder() + QStringLiteral("/manual help.desktop")).isFile());
    EXPECT_EQ(m.log, (QStringList{QString(), QStringLiteral("Creation of help shortcuts finished")}));
}

TEST(Backup, CopiesTheProgramAndBringsBackApplicationData)
{
    sandbox s;
    const QString setup = make_setup(s, QStringLiteral("s/App"), {{QStringLiteral("application_name.txt"), "DemoApp"}});
    s.write(QStringLiteral("s/App/Tracto"), "prog", true);
    s.write(QStringLiteral("s/App/Application_Data/DemoApp/settings.ini"), "shipped");
    s.write(QStringLiteral("home/data/DemoApp/settings.ini"), "user's");
    const QString base = s.mkdir(QStringLiteral("b"));
    setup_page_model m(setup);
    m.FormCreate();
    // b is chosen and b/App is created. The setup folder is copied into it, so the backup lands in
    // b/App/App.
    s.ui.expect_folder(base);
    s.ui.expect_question(answer::yes);  // create b/App
    // The user's settings are then copied from the data folder back into the setup folder's
    // Application_Data, replacing the shipped file. Because the program copy came first, the
    // backup keeps the shipped copy while the setup folder now holds the user's.
    s.ui.expect_question(answer::yes);  // replace settings.ini
    m.generate_backup();
    expect_no_surprises(s);
    EXPECT_EQ(s.ui.messages,
              (QStringList{QStringLiteral("Select or create a new folder for the backup. The program folder name \"App\" "
                                          "will be added automatically.\n\r\n\rExample: If you select "
                                          "\"c:\\my_backups\" the final folder will be \"c:\\my_backups\\App\"."),
                           QStringLiteral("Ready for generating the backup folder for your program. \n\rIf you are asked "
                                          "to overwrite files or integrate folders, please agree to do so.")}));
    EXPECT_EQ(sandbox::read(s.path(QStringLiteral("b/App/App/Tracto"))), QByteArray("prog"));
    EXPECT_EQ(sandbox::read(s.path(QStringLiteral("b/App/App/Application_Data/DemoApp/settings.ini"))), QByteArray("shipped"));
    EXPECT_EQ(sandbox::read(s.path(QStringLiteral("s/App/Application_Data/DemoApp/settings.ini"))), QByteArray("user's"));
    EXPECT_EQ(m.destination_path, s.path(QStringLiteral("b/App/App")));
    EXPECT_EQ(stamped(m.log),
              (QStringList{QStringLiteral("Backup started at <time>"), QStringLiteral("Copying files from"),
                           s.path(QStringLiteral("s/App")), QStringLiteral("to"), s.path(QStringLiteral("b/App")),
                           QStringLiteral("..."), QString(), QStringLiteral("Copying finished."), QString(), QString(),
                           QStringLiteral("Copying files from Windows application data"),
                           s.data_folder() + QStringLiteral("/DemoApp"), QStringLiteral("to"),
                           s.path(QStringLiteral("s/App/Application_Data")), QStringLiteral("Copying finished."),
                           QString(), QStringLiteral("Backup finished <time>")}));
}

TEST(Backup, CancelledAndWithoutApplicationName)
{
    // Without an application name the whole data folder would be the source: nothing is copied.
    sandbox s;
    const QString setup = make_setup(s, QStringLiteral("s/App"));
    s.mkdir(QStringLiteral("s/App/Application_Data"));
    s.write(QStringLiteral("home/data/other/private.txt"), "private");
    setup_page_model m(setup);
    m.FormCreate();
    s.ui.expect_folder(std::nullopt);
    m.generate_backup();
    expect_no_surprises(s);
    // Both messages are shown before the folder dialog, so they appear even though it is
    // cancelled.
    EXPECT_EQ(s.ui.messages.size(), 2);
    EXPECT_EQ(stamped(m.log), (QStringList{QStringLiteral("Backup started at <time>"), QStringLiteral("Backup finished <time>")}));
    // Although the data folder holds other files, nothing reaches the setup folder's
    // Application_Data.
    EXPECT_EQ(QDir(s.path(QStringLiteral("s/App/Application_Data"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_EQ(m.destination_path, QString());
}
