// The column dialogs of the complex field's exports, offscreen, reached through the UI
// services as the exports reach them.
#include "optics/nv_generic_complex_field.h"
#include "optics/ui/export_dialogs.h"
#include "platform/ui/qt_ui_services.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Real Qt services with one change: message() keeps each text in messages and drops the caption. A
// test can then compare what the user was told, while dialogs still open for real.
class recording_services : public ui::qt_ui_services {
public:
    void message(const QString& text, const QString&) override { messages << text; }
    QStringList messages;
};

// Polls every 10 ms for a visible active modal dialog and runs act on it once. It must be called
// before the blocking export, because only the dialog's own event loop lets the timer fire. The
// timer is owned by qApp, so it outlives the calling scope.
void on_next_modal(std::function<void(QDialog*)> act)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // Before exec shows the dialog there is no modal widget, or it is not yet visible, so this
        // tick returns and waits for the next one.
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        // The timer is stopped before act runs, so act cannot run a second time if it spins the
        // event loop, for example when clicking OK closes the dialog.
        timer->stop();
        timer->deleteLater();
        act(d);
    });
    timer->start();
}

QString label_text(QWidget* dialog, const char* name)
{
    auto* l = dialog->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<none>");
}

QLineEdit* edit(QWidget* dialog, const char* name)
{
    return dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
}

QString edit_text(QWidget* dialog, const char* name)
{
    auto* e = edit(dialog, name);
    return e ? e->text() : QStringLiteral("<none>");
}

// The dialog as drawn, kept when TRACTO_SCREENSHOT_DIR names a folder.
void keep_screenshot(QWidget* dialog, const QString& name)
{
    // If the variable is unset or empty, nothing is written.
    const QString folder = qEnvironmentVariable("TRACTO_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        dialog->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Whether a control sits left of another one (same layout row or not).
bool left_of(QWidget* a, QWidget* b)
{
    // Both positions are mapped into their window's coordinates, so controls placed in different
    // layouts still compare.
    return a->mapTo(a->window(), QPoint()).x() < b->mapTo(b->window(), QPoint()).x();
}

// Same as left_of, but compares the y position.
bool above(QWidget* a, QWidget* b)
{
    return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
}

}  // namespace

class ExportDialogsTest : public QObject {
    Q_OBJECT
private slots:
    // Registration must come before any export asks for its dialog by name.
    void initTestCase()
    {
        optics::register_optics_dialogs();
        QVERIFY(ui::has_dialog(QStringLiteral("Tcomp_field_export_dialog")));
        QVERIFY(ui::has_dialog(QStringLiteral("Ttable_export_dialog")));
    }

    // Runs before each slot. Every field gets its own value, so a box's preset shows which field
    // it holds: 21 is the real column size, 31 the imaginary one and 11 the x column size.
    void init()
    {
        f.real_columnsize = 21;
        f.real_decimals = 22;
        f.imaginary_columnsize = 31;
        f.imaginary_decimals = 32;
        f.x_columnsize = 11;
        f.x_decimals = 12;
        f.comment = QStringLiteral("old comment");
    }

    void standardExportDialog()
    {
        recording_services services;
        ui::scoped_services scope(&services);
        QStringList seen;
        QList<bool> layout;
        on_next_modal([&](QDialog* d) {
            keep_screenshot(d, QStringLiteral("comp_field_export_dialog"));
            seen << d->windowTitle() << label_text(d, "Label1") << label_text(d, "size_label")
                 << label_text(d, "decimals_label") << label_text(d, "x_column_label")
                 << label_text(d, "column_label") << label_text(d, "comment_label") << edit_text(d, "x_columnsize")
                 << edit_text(d, "x_decimals") << edit_text(d, "columnsize") << edit_text(d, "decimals")
                 << edit_text(d, "comment_editor") << QString::number(edit(d, "comment_editor")->isVisible())
                 << edit_text(d, "real_columnsize");
            auto* ok = d->findChild<QPushButton*>(QStringLiteral("OK_button"));
            seen << ok->text() << QString::number(ok->isDefault())
                 << d->findChild<QPushButton*>(QStringLiteral("Cancel_button"))->text();
            // Checks four things: x size above x decimals, the real group left of the imaginary
            // group, the comment below the last box, and focus starting in the first box.
            layout = {above(edit(d, "x_columnsize"), edit(d, "x_decimals")),
                      left_of(edit(d, "x_columnsize"), edit(d, "columnsize")),
                      above(edit(d, "decimals"), edit(d, "comment_editor")),
                      d->focusWidget() == edit(d, "x_columnsize")};
            // Because x_decimals holds real_decimals here, OK writes 3 into f.real_decimals.
            edit(d, "x_decimals")->setText(QStringLiteral("3"));
            edit(d, "comment_editor")->setText(QStringLiteral("new comment"));
            ok->click();
        });
        // Blocks in the dialog until act clicks OK; true means the file was written.
        QVERIFY(f.export_standard_file(dir.filePath(QStringLiteral("a.std"))));
        QCOMPARE(seen, (QStringList{"Export parameters", "Standard data format: Two columns (real part, imaginary part)",
                                    "Size", "Decimals", "Real part:", "Imaginary part:", "Comment:", "21", "22", "31",
                                    "32", "old comment", "1", "<none>", "OK", "1", "Abbrechen"}));
        QCOMPARE(layout, (QList<bool>{true, true, true, true}));
        QCOMPARE(f.real_decimals, 3);
        QCOMPARE(f.comment, QStringLiteral("new comment"));
        QVERIFY(services.messages.isEmpty());
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("a.std"))));
    }

    // Here the boxes follow the three columns. x_* holds 11 and 12, real_* holds 21 and 22, and
    // the plain boxes hold 31 and 32. The comment editor and its label are hidden ("0", "0").
    void tableExportDialog()
    {
        recording_services services;
        ui::scoped_services scope(&services);
        QStringList seen;
        bool layout_ok = false;
        on_next_modal([&](QDialog* d) {
            keep_screenshot(d, QStringLiteral("table_export_dialog"));
            seen << d->windowTitle() << label_text(d, "Label1") << label_text(d, "size_label")
                 << label_text(d, "decimals_label") << label_text(d, "x_column_label")
                 << label_text(d, "real_column_label") << label_text(d, "column_label")
                 << QString::number(edit(d, "comment_editor")->isVisible())
                 << QString::number(d->findChild<QLabel*>(QStringLiteral("comment_label"))->isVisible())
                 << edit_text(d, "x_columnsize") << edit_text(d, "x_decimals") << edit_text(d, "real_columnsize")
                 << edit_text(d, "real_decimals") << edit_text(d, "columnsize") << edit_text(d, "decimals");
            layout_ok = left_of(edit(d, "x_columnsize"), edit(d, "real_columnsize"))
                        && left_of(edit(d, "real_columnsize"), edit(d, "columnsize"))
                        && above(edit(d, "real_columnsize"), edit(d, "real_decimals"));
            // 8 lands in f.real_columnsize and 1 in f.x_decimals; the hidden comment stays "old
            // comment".
            edit(d, "real_columnsize")->setText(QStringLiteral("8"));
            edit(d, "x_decimals")->setText(QStringLiteral("1"));
            d->findChild<QPushButton*>(QStringLiteral("OK_button"))->click();
        });
        QVERIFY(f.export_table(dir.filePath(QStringLiteral("a.xy"))));
        QCOMPARE(seen, (QStringList{"Table export", "Table format: Three columns (x, real part, imaginary part)",
                                    "Column size", "Decimals", "x", "Real part:", "Imaginary part:", "0", "0", "11",
                                    "12", "21", "22", "31", "32"}));
        QVERIFY(layout_ok);
        QCOMPARE(f.real_columnsize, 8);
        QCOMPARE(f.x_decimals, 1);
        QCOMPARE(f.comment, QStringLiteral("old comment"));

        // Cancel on the DDSCAT export writes nothing.
        on_next_modal([](QDialog* d) {
            // The 9 typed here is dropped by Cancel.
            edit(d, "decimals")->setText(QStringLiteral("9"));
            d->findChild<QPushButton*>(QStringLiteral("Cancel_button"))->click();
        });
        // With Cancel the export returns false and reports one message. No edited value is stored,
        // so imaginary_decimals stays 32 and no file appears.
        QVERIFY(!f.export_ddscat_file(dir.filePath(QStringLiteral("a.tab"))));
        QCOMPARE(services.messages, QStringList{QStringLiteral("Warning: no output to file!")});
        QCOMPARE(f.imaginary_decimals, 32);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a.tab"))));
    }

private:
    // dir and f are shared by both slots; init restores f's column fields and comment before each
    // one.
    QTemporaryDir dir;
    optics::nv_generic_complex_field f{QStringLiteral("f")};
};

QTEST_MAIN(ExportDialogsTest)
#include "export_dialogs_test.moc"
