// The "?" menus open the manual page of their window in the browser.
#include "capture/ui/tform1.h"

#include "objects/ui/object_window_frame.h"
#include "objects/ui/object_windows.h"
#include "platform/platform.h"
#include "platform/ui_services.h"
#include "optics/nv_dielectric_function.h"
#include "optics/nv_generic_complex_field.h"
#include "optics/ui/optics_windows.h"
#include "spectra/nv_generic_y_field.h"
#include "spectra/nv_y_field.h"
#include "spectra/ui/spectrum_windows.h"
#include "test_support.h"
#include "workbook/ui/treport_window.h"

#include <QAction>
#include <QFileInfo>
#include <QMenuBar>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The program lies in <root>/bin; opening a URL only records it.
struct recording_platform : platform::platform_services {
    // URLs passed to open_url, in order; init empties it before each test.
    QList<QUrl> opened;
    // Records the URL and reports success, so no browser is started.
    bool open_url(const QUrl& url) override
    {
        opened << url;
        return true;
    }
};

}  // namespace

// Swaps in scripted UI services and the recording platform for the whole run, keeping the ones
// they replaced so cleanupTestCase can put them back.
class help_pages_test : public QObject {
    Q_OBJECT

private:
    ui::scripted_ui_services script;
    ui::ui_services* previous_ui = nullptr;
    recording_platform platform_services;
    platform::platform_services* previous_platform = nullptr;
    // Stands for an installed tree: bin for the program, share/doc/tracto/manual for the pages.
    QTemporaryDir root;

    QString manual() const { return root.filePath("share/doc/tracto/manual"); }

private slots:
    void initTestCase()
    {
        test_support::isolate_user_folders();
        previous_ui = ui::install(&script);
        previous_platform = platform::install(&platform_services);
        objects::ui::register_object_windows();
        spectra::register_spectra_windows();
        optics::register_optics_windows();
        QVERIFY(QDir().mkpath(root.filePath("bin")));
        QVERIFY(QDir().mkpath(manual()));
        // Empty page files are enough, since the tests only check which URL is opened.
        for (const char* page : {"capture.html", "spectrum-windows.html", "formula-spectra.html", "complex-fields.html",
                                 "optical-constants.html", "workbook.html"}) {
            QFile f(manual() + "/" + page);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Placing the program in root/bin is what makes manual_folder resolve to the manual under
        // root, as topics_lead_to_pages checks.
        platform_services.set_program_file(root.filePath("bin/Tracto"));
    }
    void cleanupTestCase()
    {
        platform::install(previous_platform);
        ui::install(previous_ui);
    }
    // Clears what the previous test recorded, so each comparison sees only its own URLs and
    // messages.
    void init()
    {
        platform_services.opened.clear();
        script.messages.clear();
    }

    // help_page maps a help file name and topic number to a page: the file name matches regardless
    // of case, an unknown vekta3.chm topic falls back to spectrum-windows.html, and an unknown
    // file gives an empty string.
    void topics_lead_to_pages()
    {
        using services = platform::platform_services;
        QCOMPARE(services::help_page("/opt/x/Tracto.hlp", 1), QString("capture.html"));
        QCOMPARE(services::help_page("/opt/x/VEKTA3.CHM", 1), QString("spectrum-windows.html"));
        QCOMPARE(services::help_page("/opt/x/vekta3.chm", 4), QString("optical-constants.html"));
        QCOMPARE(services::help_page("/opt/x/vekta3.chm", 99), QString("spectrum-windows.html"));
        QCOMPARE(services::help_page("/opt/x/Tracto.hlp", 2), QString("workbook.html"));
        QCOMPARE(services::help_page("/opt/x/other.chm", 1), QString());
        QCOMPARE(platform_services.manual_folder(), QDir::cleanPath(manual()));
    }

    void capture_window_opens_its_page()
    {
        capture::ui::TForm1 f;
        f.N1->trigger();
        QCOMPARE(platform_services.opened, QList<QUrl>{QUrl::fromLocalFile(QDir::cleanPath(manual()) + "/capture.html")});
        QVERIFY(script.messages.isEmpty());
    }

    // Each window class opens its own page, the dielectric function's not the spectrum's.
    void object_window_opens_its_page_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("page");
        QTest::newRow("spectrum") << "spectrum" << "spectrum-windows.html";
        QTest::newRow("formula spectrum") << "formula" << "formula-spectra.html";
        QTest::newRow("complex field") << "complex" << "complex-fields.html";
        QTest::newRow("dielectric function") << "dielectric" << "optical-constants.html";
    }
    // Data-driven: each row builds an object of one class, opens its window and triggers Help1 on
    // its frame.
    void object_window_opens_its_page()
    {
        QFETCH(QString, kind);
        QFETCH(QString, page);
        std::unique_ptr<objects::nv_generic_vekta_object> o;
        if (kind == "spectrum")
            o = std::make_unique<spectra::nv_generic_y_field>(kind);
        else if (kind == "formula")
            o = std::make_unique<spectra::nv_y_field>(kind);
        else if (kind == "complex")
            o = std::make_unique<optics::nv_generic_complex_field>(kind);
        else
            o = std::make_unique<optics::nv_dielectric_function>(kind);
        o->show_window();
        auto* frame = dynamic_cast<objects::ui::object_window_frame*>(o->window());
        QVERIFY(frame);
        frame->Help1->trigger();
        QCOMPARE(platform_services.opened, QList<QUrl>{QUrl::fromLocalFile(QDir::cleanPath(manual()) + "/" + page)});
        QVERIFY(script.messages.isEmpty());
    }

    void workbook_opens_its_page()
    {
        workbook::Treport_window w;
        QVERIFY(w.Help1);
        // Help1 must be the last menu-bar action and carry the standard help-contents shortcut.
        QCOMPARE(w.menuBar()->actions().last(), w.Help1);
        QCOMPARE(w.Help1->shortcut(), QKeySequence(QKeySequence::HelpContents));
        w.Help1->trigger();
        QCOMPARE(platform_services.opened,
                 QList<QUrl>{QUrl::fromLocalFile(QDir::cleanPath(manual()) + "/workbook.html")});
        QVERIFY(script.messages.isEmpty());
    }

    // Every page a window opens is in the manual.
    void every_page_is_in_the_manual()
    {
        using services = platform::platform_services;
        // Checks each mapped page against docs/manual in the source tree, so a page missing from
        // the manual fails with its name.
        for (const auto& [file, topic] : {std::pair{"Tracto.hlp", 1}, {"Tracto.hlp", 2}, {"vekta3.chm", 1},
                                          {"vekta3.chm", 2}, {"vekta3.chm", 3}, {"vekta3.chm", 4}}) {
            const QString page = services::help_page(file, topic);
            QVERIFY2(QFileInfo::exists(QStringLiteral(TRACTO_SOURCE_DIR "/docs/manual/") + page), qPrintable(page));
        }
    }

    // Without an installed manual the window says so, as before.
    void no_manual_no_page()
    {
        // A program outside root finds no manual, so the window shows one message naming
        // Tracto.hlp instead of opening a URL. The path is restored before the checks, since a
        // failing QVERIFY returns at once and would leave it set for later tests.
        platform_services.set_program_file(QDir(root.path()).filePath("elsewhere/bin/Tracto"));
        capture::ui::TForm1 f;
        f.N1->trigger();
        platform_services.set_program_file(root.filePath("bin/Tracto"));
        QVERIFY(platform_services.opened.isEmpty());
        QCOMPARE(script.messages.size(), 1);
        QVERIFY(script.messages[0].contains("Tracto.hlp"));
    }
};

// Generates main, which runs the private slots as test functions.
QTEST_MAIN(help_pages_test)
#include "help_pages_test.moc"
