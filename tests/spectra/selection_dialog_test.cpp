// The spectrum selection dialog of the Minolta and UltraScan imports, offscreen: its
// caption, label, list and buttons, that either button takes the entry selected, and the
// arrow over it while the import shows the wait cursor.
#include "platform/ui/qt_ui_services.h"
#include "spectra/formats/spectrum_format_registry.h"
#include "spectra/nv_generic_y_field.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Runs act on the next modal dialog that comes up.
void on_next_modal(std::function<void(QDialog*)> act)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(d);
    });
    timer->start();
}

QPushButton* button(QDialog* d, const QString& text)
{
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Two entries of equal text: the position decides.
const QByteArray two_spectra = "Name,Date,Id,Operator,\"400 nm\",\"410 nm\"\n"
                               "same,1,x,y,1,2\n"
                               "same,1,x,y,10,20\n";

}  // namespace

class SelectionDialogTest : public QObject {
    Q_OBJECT
private slots:
    void eitherButtonTakesTheSelectedEntry_data()
    {
        QTest::addColumn<QString>("press");
        QTest::newRow("OK") << QStringLiteral("OK");
        QTest::newRow("Cancel") << QStringLiteral("Cancel");
    }

    void eitherButtonTakesTheSelectedEntry()
    {
        QFETCH(QString, press);
        ui::qt_ui_services services;
        ui::scoped_services scope(&services);
        // What the dialog showed, checked once it is closed (a failed check inside would
        // leave it open).
        struct seen_t {
            bool shown = false, modal = false, editable = true, buttons = false;
            QString title;
            QStringList labels, items;
            int lists = 0, preselected = -1;
            int cursor = -1;
        } seen;
        on_next_modal([&](QDialog* d) {
            seen.shown = true;
            seen.cursor = QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1;
            seen.title = d->windowTitle();
            seen.modal = d->isModal();
            // The dialog as drawn, kept when TRACTO_SCREENSHOT_DIR names a folder.
            if (const QString folder = qEnvironmentVariable("TRACTO_SCREENSHOT_DIR"); !folder.isEmpty())
                d->grab().save(folder + QStringLiteral("/selection_dialog.png"));
            for (QLabel* l : d->findChildren<QLabel*>())
                seen.labels << l->text();
            const auto lists = d->findChildren<QComboBox*>();
            seen.lists = int(lists.size());
            seen.buttons = button(d, QStringLiteral("OK")) && button(d, QStringLiteral("Cancel"));
            if (!lists.isEmpty()) {
                for (int i = 0; i < lists[0]->count(); ++i)
                    seen.items << lists[0]->itemText(i);
                seen.editable = lists[0]->isEditable();
                seen.preselected = lists[0]->currentIndex();
                lists[0]->setCurrentIndex(1);
            }
            if (QPushButton* b = button(d, press))
                b->click();
            else
                d->reject();
        });
        spectra::nv_generic_y_field s(QStringLiteral("s"));
        spectra::ui_questions questions;
        const spectra::spectrum_format* f = spectra::format_by_cli_name(QStringLiteral("ultrascan"));
        services.set_busy(true);  // as while a file is read
        QCOMPARE(spectra::import_from_bytes(s, *f, two_spectra, {}, questions), spectra::import_result::ok);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        services.set_busy(false);
        QCOMPARE(seen.cursor, int(Qt::ArrowCursor));  // the arrow over the question
        QVERIFY(seen.shown);
        QCOMPARE(seen.title, QStringLiteral("HunterLab UltraScan data import"));
        QVERIFY(seen.modal);
        QCOMPARE(seen.labels,
                 QStringList{QStringLiteral("Select the spectrum to be imported from the list below and press OK:")});
        QCOMPARE(seen.lists, 1);
        QVERIFY(!seen.editable);
        QCOMPARE(seen.items, (QStringList{QStringLiteral("same | 1 | x | y"), QStringLiteral("same | 1 | x | y")}));
        QCOMPARE(seen.preselected, 0);  // the first entry
        QVERIFY(seen.buttons);
        // The second entry, though its text equals the first one's.
        QCOMPARE(s.values, (std::vector<float>{10, 20}));
    }
};

QTEST_MAIN(SelectionDialogTest)
#include "selection_dialog_test.moc"
