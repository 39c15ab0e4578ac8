// The export format dialogs, offscreen, reached through the UI services as the exports
// reach them.
#include "platform/ui/qt_ui_services.h"
#include "spectra/nv_generic_y_field.h"
#include "spectra/ui/io_paras_dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Stands in for the real services and keeps each message text in messages instead of showing it,
// so a test can assert on what an export reported; the caption argument is ignored.
class recording_services : public ui::qt_ui_services {
public:
    void message(const QString& text, const QString&) override { messages << text; }
    QStringList messages;
};

// Polls every 10 ms until the active modal widget is a visible dialog, then runs act on it once.
// The export opens its dialog modally and blocks, so this must be set up before the export call.
// Parenting the timer to qApp keeps it alive after the caller returns.
void on_next_modal(std::function<void(QDialog*)> act)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Early ticks can fire before the dialog is shown; they simply wait for a later tick.
        if (!d || !d->isVisible())
            return;
        // The timer is stopped before act runs, so act fires only once even if it starts a nested
        // event loop or closes the dialog.
        timer->stop();
        timer->deleteLater();
        act(d);
    });
    timer->start();
}

QString label_of(QWidget* dialog, const char* control)
{
    for (QLabel* l : dialog->findChildren<QLabel*>())
        if (l->buddy() && l->buddy()->objectName() == QLatin1String(control))
            return l->text();
    return QStringLiteral("<none>");
}

QString edit_text(QWidget* dialog, const char* control)
{
    auto* e = dialog->findChild<QLineEdit*>(QString::fromLatin1(control));
    return e ? e->text() : QStringLiteral("<none>");
}

}  // namespace

class IoParasDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The dialogs must be registered before any export looks one up by name.
        spectra::register_io_dialogs();
        QVERIFY(ui::has_dialog(QStringLiteral("Tio_paras_1")));
        QVERIFY(ui::has_dialog(QStringLiteral("Tio_paras_2")));
    }

    void standardFormatDialog()
    {
        recording_services services;
        // Routes the export's message calls into services, only while this scope is alive.
        ui::scoped_services scope(&services);
        QTemporaryDir dir;
        spectra::nv_generic_y_field f(QStringLiteral("f"));
        f.y_export_width = 14;
        f.y_export_decimals = 6;
        QStringList seen;
        // The handler is queued before export_standard_file, because that call blocks inside the
        // dialog until OK is clicked.
        on_next_modal([&](QDialog* d) {
            seen << d->windowTitle() << d->findChild<QLabel*>(QStringLiteral("Label1"))->text()
                 << label_of(d, "columnsize") << label_of(d, "decimals") << edit_text(d, "columnsize")
                 << edit_text(d, "decimals") << edit_text(d, "x_columnsize");
            auto* ok = d->findChild<QPushButton*>(QStringLiteral("OK_button"));
            auto* cancel = d->findChild<QPushButton*>(QStringLiteral("Cancel_button"));
            seen << ok->text() << QString::number(ok->isDefault()) << cancel->text();
            // Changing decimals from 6 to 2 before OK lets the checks below prove that accepted
            // values are written back to the field.
            d->findChild<QLineEdit*>(QStringLiteral("decimals"))->setText(QStringLiteral("2"));
            ok->click();
        });
        QVERIFY(f.export_standard_file(dir.filePath(QStringLiteral("a.std"))));
        QCOMPARE(seen, (QStringList{"Standard data format parameters", "Standard data format: one column of y-values",
                                    "size of column :", "decimals :", "14", "6", "<none>", "OK", "1", "Abbrechen"}));
        QCOMPARE(f.y_export_decimals, std::int16_t(2));
        // An accepted dialog produces no message.
        QVERIFY(services.messages.isEmpty());
    }

    void xyFormatDialog()
    {
        recording_services services;
        ui::scoped_services scope(&services);
        QTemporaryDir dir;
        spectra::nv_generic_y_field f(QStringLiteral("f"));
        f.x_export_width = 9;
        f.x_export_decimals = 2;
        QStringList seen;
        on_next_modal([&](QDialog* d) {
            seen << d->windowTitle() << label_of(d, "x_columnsize") << label_of(d, "x_decimals")
                 << label_of(d, "columnsize") << label_of(d, "decimals") << edit_text(d, "x_columnsize")
                 << edit_text(d, "x_decimals") << edit_text(d, "columnsize");
            // Widening the x column from 9 to 11 should reach x_export_width once OK is clicked;
            // the y column shows 10 although the test sets no y width.
            d->findChild<QLineEdit*>(QStringLiteral("x_columnsize"))->setText(QStringLiteral("11"));
            d->findChild<QPushButton*>(QStringLiteral("OK_button"))->click();
        });
        QVERIFY(f.export_xy_file(dir.filePath(QStringLiteral("a.xy"))));
        QCOMPARE(seen, (QStringList{"x-y format (spreadsheet)", "size of x-column :", "decimals of x-values :",
                                    "size of y-column", "decimals of y-values :", "9", "2", "10"}));
        QCOMPARE(f.x_export_width, std::int16_t(11));

        // Cancel writes nothing.
        on_next_modal([](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("Cancel_button"))->click(); });
        // On Cancel the export returns false, posts exactly one warning and creates no file.
        QVERIFY(!f.export_xy_file(dir.filePath(QStringLiteral("b.xy"))));
        QCOMPARE(services.messages, QStringList{QStringLiteral("Warning: no output to file!")});
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("b.xy"))));
    }
};

QTEST_MAIN(IoParasDialogTest)
#include "io_paras_dialog_test.moc"
