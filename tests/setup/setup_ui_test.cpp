// The windows of the setup program, offscreen. With TRACTO_SCREENSHOT_DIR set, the
// agreement page and the main page after a full run are saved there as PNG files.

#include "setup/setup_files.h"
#include "setup/ui/copy_progress_form.h"
#include "setup/ui/licence_agreement_form.h"
#include "setup/ui/setup_main_page.h"

#include "setup_sandbox.h"
#include "test_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using setup_test::sandbox;
using ui::answer;

namespace {
// Does nothing unless TRACTO_SCREENSHOT_DIR is set; otherwise shows the widget, waits until it is
// exposed and another 100 ms for painting, then saves a grab under the given name. A failing
// QVERIFY here returns only from this helper, so the calling test carries on after the failure is
// recorded.
void save_screenshot(QWidget& w, const char* name)
{
    const QString folder = qEnvironmentVariable("TRACTO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(100);
    QVERIFY(w.grab().save(folder + QLatin1Char('/') + QLatin1String(name)));
}
}  // namespace

class setup_ui_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test_support::isolate_user_folders(); }

    void agreement_page()
    {
        sandbox s;
        Tlicence_agreement_form f;
        QCOMPARE(f.windowTitle(), QStringLiteral("Veltrik Hard- and Software Licence Agreement"));
        QCOMPARE(f.heading->text(), QStringLiteral("Licence agreement"));
        QCOMPARE(f.accept_box->text(), QStringLiteral("Yes. I understood the licence agreement and accept it."));
        QCOMPARE(f.start_button->text(), QStringLiteral("Start software setup ..."));
        QVERIFY(f.agreement->isReadOnly());
        QVERIFY(f.agreement->toPlainText().contains(QStringLiteral("Veltrik Hard- and Software")));
        save_screenshot(f, "agreement_page.png");

        // Closed unchecked: the refusal message, no setup.
        QTimer::singleShot(0, f.start_button, &QPushButton::click);
        // With the box unchecked the call returns false and exactly one message goes through the
        // scripted UI.
        QVERIFY(!setup::run_licence_agreement(f));
        QCOMPARE(s.ui.messages.size(), 1);
        QVERIFY(s.ui.messages[0].startsWith(QStringLiteral("You did not agree to the licence agreement")));

        // Closed by the window's close button while checked: accepted.
        f.accept_box->setChecked(true);
        // reject stands in for the window's close button; acceptance follows from the checked box
        // alone, and the message count stays at one.
        QTimer::singleShot(0, &f, &QDialog::reject);
        QVERIFY(setup::run_licence_agreement(f));
        QCOMPARE(s.ui.messages.size(), 1);
    }

    // Builds a setup folder at cd/App whose init_setup texts end in CRLF, then clicks every
    // main-page button in turn, queueing each folder choice, question answer and text input on the
    // scripted UI before the click that uses it.
    void main_page_full_run()
    {
        sandbox s;
        const QString setup = s.path(QStringLiteral("cd/App"));
        s.write(QStringLiteral("cd/App/init_setup/title.txt"), "Demo application setup\r\n");
        s.write(QStringLiteral("cd/App/init_setup/application_name.txt"), "DemoApp\r\n");
        s.write(QStringLiteral("cd/App/init_setup/captions.txt"), "Please read this first:\r\n");
        s.write(QStringLiteral("cd/App/init_setup/extensions.txt"),
                ".dmo\r\nDemoApp.Document\r\nDemo document\r\nDemoApp\r\n%1\r\n0\r\n");
        s.write(QStringLiteral("cd/App/DemoApp"), "#!/bin/sh\n", true);
        s.write(QStringLiteral("cd/App/DemoApp.png"), "");
        s.write(QStringLiteral("cd/App/manual.chm"), "itsf");
        s.write(QStringLiteral("cd/App/Application_Data/DemoApp/settings.ini"), "settings");
        s.write(QStringLiteral("cd/App/windows/demo.dll"), "dll");
        s.mkdir(QStringLiteral("home/data"));
        // WINDIR is set only for this test, giving windows/demo.dll a place to be copied to, and
        // is unset again once the clicks are done.
        qputenv("WINDIR", QFile::encodeName(s.mkdir(QStringLiteral("win"))));
        const QString programs = s.mkdir(QStringLiteral("home/programs"));
        s.write(QStringLiteral("cd/App/readme.txt"), "old readme");
        s.write(QStringLiteral("update/App/readme.txt"), "new readme");

        Tcopy_progress_form progress;
        setup::install_copy_progress(&progress);
        Tsetup_main_page page(setup);
        page.show();
        QCOMPARE(page.windowTitle(), QStringLiteral("Demo application setup"));
        QCOMPARE(page.heading_label->text(), QStringLiteral("Please read this first:"));
        QCOMPARE(page.launch_button->text(), QStringLiteral("Create program shortcuts "));
        QCOMPARE(page.reregister_button->text(), QStringLiteral("Re-register components of current directory"));
        QCOMPARE(page.backup_button->text(), QStringLiteral("Generate backup folder"));
        QCOMPARE(page.new_installation_label->text(), QStringLiteral("New installation:"));
        QCOMPARE(page.info_lines->toPlainText().split(QLatin1Char('\n')).size(), 4);

        // Answers are used in the order queued, so each group of expect_ calls must follow the
        // order in which that button's code asks.
        s.ui.expect_folder(programs);
        s.ui.expect_question(answer::yes);  // create programs/App
        page.copy_button->click();
        QVERIFY(progress.isHidden());
        // The progress window must be hidden again once the copy ends.
        QCOMPARE(page.model().destination_path, programs + QStringLiteral("/App/App"));

        s.ui.expect_question(answer::yes);  // register .dmo
        page.register_button->click();
        s.ui.expect_question(answer::yes);
        s.ui.expect_input(QStringLiteral("Demo"));
        page.launch_button->click();
        s.ui.expect_question(answer::yes);
        // A cancelled input is answered with nullopt; the help shortcut is still created as
        // "manual help", as checked below.
        s.ui.expect_input(std::nullopt);
        page.help_shortcut_button->click();
        s.ui.expect_folder(s.path(QStringLiteral("update/App")));
        s.ui.expect_question(answer::yes);  // replace the program folder's files
        page.update_button->click();
        s.ui.expect_folder(s.mkdir(QStringLiteral("backups")));
        s.ui.expect_question(answer::yes);  // create backups/App
        s.ui.expect_question(answer::yes);  // replace settings.ini in the setup folder
        page.backup_button->click();
        // Any prompt the script did not foresee is collected in unexpected, and joining them puts
        // them all in the failure message.
        QVERIFY2(s.ui.unexpected.isEmpty(), qPrintable(s.ui.unexpected.join(QLatin1Char('\n'))));
        // An empty queue shows every scripted answer was consumed.
        QVERIFY(s.ui.steps.empty());
        qunsetenv("WINDIR");

        // After the full run the register, launch and help shortcut buttons are disabled while
        // copy, update and backup stay enabled.
        QVERIFY(!page.register_button->isEnabled());
        QVERIFY(!page.launch_button->isEnabled());
        QVERIFY(!page.help_shortcut_button->isEnabled());
        QVERIFY(page.copy_button->isEnabled() && page.update_button->isEnabled() && page.backup_button->isEnabled());
        // The info pane shows the model's log lines joined by newlines.
        QCOMPARE(page.info->toPlainText(), page.model().log.join(QLatin1Char('\n')));
        QVERIFY(QFileInfo(s.desktop_folder() + QStringLiteral("/Demo.desktop")).isFile());
        QVERIFY(QFileInfo(s.desktop_folder() + QStringLiteral("/manual help.desktop")).isFile());
        QVERIFY(QFileInfo(s.path(QStringLiteral("win/demo.dll"))).isFile());
        QCOMPARE(sandbox::read(s.path(QStringLiteral("cd/App/readme.txt"))), QByteArray("new readme"));
        QCOMPARE(sandbox::read(programs + QStringLiteral("/App/App/DemoApp")), QByteArray("#!/bin/sh\n"));
        save_screenshot(page, "main_page_after_full_run.png");
        // The progress hook is cleared before progress is destroyed at the end of this scope.
        setup::install_copy_progress(nullptr);

        // The exit button must hide the page.
        page.exit_button->click();
        QVERIFY(!page.isVisible());
    }

    // Cancelling holds for the current copy: after the cancel button or reject, advance returns
    // false until start is called again.
    void progress_window()
    {
        Tcopy_progress_form f;
        f.start(QStringLiteral("/from/App"), QStringLiteral("/to/App"), 4);
        QVERIFY(f.isVisible());
        QCOMPARE(f.from_label->text(), QStringLiteral("From: /from/App"));
        QVERIFY(f.advance(QStringLiteral("a.txt"), 0));
        QCOMPARE(f.file_label->text(), QStringLiteral("a.txt"));
        f.cancel_button->click();
        QVERIFY(!f.advance(QStringLiteral("b.txt"), 1));
        f.finish();
        QVERIFY(f.isHidden());
        f.start(QStringLiteral("/from/App"), QStringLiteral("/to/App"), 1);
        QVERIFY(f.advance(QStringLiteral("a.txt"), 0));  // a new copy starts uncancelled
        // reject, as from the close button or Escape, cancels like the cancel button.
        f.reject();
        QVERIFY(!f.advance(QStringLiteral("b.txt"), 1));
        f.finish();
    }
};

QTEST_MAIN(setup_ui_test)
#include "setup_ui_test.moc"
