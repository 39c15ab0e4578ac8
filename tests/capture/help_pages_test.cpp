// The "?" menus open the manual page of their window in the browser.
#include "capture/ui/tform1.h"

#include "objects/ui/object_window_frame.h"
#include "objects/ui/object_windows.h"
#include "platform/platform.h"
#include "platform/ui_services.h"
#include "spectra/nv_generic_y_field.h"
#include "spectra/ui/spectrum_windows.h"
#include "test_support.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The program lies in <root>/bin; opening a URL only records it.
struct recording_platform : platform::platform_services {
    QList<QUrl> opened;
    bool open_url(const QUrl& url) override
    {
        opened << url;
        return true;
    }
};

}  // namespace

class help_pages_test : public QObject {
    Q_OBJECT

private:
    ui::scripted_ui_services script;
    ui::ui_services* previous_ui = nullptr;
    recording_platform platform_services;
    platform::platform_services* previous_platform = nullptr;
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
        QVERIFY(QDir().mkpath(root.filePath("bin")));
        QVERIFY(QDir().mkpath(manual()));
        for (const char* page : {"capture.html", "spectrum-windows.html"}) {
            QFile f(manual() + "/" + page);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        platform_services.set_program_file(root.filePath("bin/Tracto"));
    }
    void cleanupTestCase()
    {
        platform::install(previous_platform);
        ui::install(previous_ui);
    }
    void init()
    {
        platform_services.opened.clear();
        script.messages.clear();
    }

    void topics_lead_to_pages()
    {
        using services = platform::platform_services;
        QCOMPARE(services::help_page("/opt/x/Tracto.hlp", 1), QString("capture.html"));
        QCOMPARE(services::help_page("/opt/x/VEKTA3.CHM", 1), QString("spectrum-windows.html"));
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

    void object_window_opens_its_page()
    {
        spectra::nv_generic_y_field s(QStringLiteral("spectrum"));
        s.show_window();
        auto* frame = dynamic_cast<objects::ui::object_window_frame*>(s.window());
        QVERIFY(frame);
        frame->Help1->trigger();
        QCOMPARE(platform_services.opened,
                 QList<QUrl>{QUrl::fromLocalFile(QDir::cleanPath(manual()) + "/spectrum-windows.html")});
        QVERIFY(script.messages.isEmpty());
    }

    // Without an installed manual the window says so, as before.
    void no_manual_no_page()
    {
        platform_services.set_program_file(QDir(root.path()).filePath("elsewhere/bin/Tracto"));
        capture::ui::TForm1 f;
        f.N1->trigger();
        platform_services.set_program_file(root.filePath("bin/Tracto"));
        QVERIFY(platform_services.opened.isEmpty());
        QCOMPARE(script.messages.size(), 1);
        QVERIFY(script.messages[0].contains("Tracto.hlp"));
    }
};

QTEST_MAIN(help_pages_test)
#include "help_pages_test.moc"
