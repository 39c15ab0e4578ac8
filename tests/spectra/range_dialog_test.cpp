// The "Spectral range" window, offscreen.
#include "objects/screen.h"
#include "platform/ui/qt_ui_services.h"
#include "spectra/nv_generic_y_field.h"
#include "spectra/ui/range_dialog.h"
#include "spectra/ui/spectra_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

using spectra::range_dialog_model;
using spectra::Trange_dialog;

namespace {

// Qt services whose messages are recorded instead of shown.
class recording_services : public ui::qt_ui_services {
public:
    // Keeps only the message text and drops the title, so a test can compare the errors raised
    // without a message box blocking the run.
    void message(const QString& text, const QString&) override { messages << text; }
    QStringList messages;
};

// Runs act on the next modal dialog that comes up.
void on_next_modal(std::function<void(QDialog*)> act)
{
    // The timer is parented to qApp so it outlives this call, and polls every 10 ms because the
    // dialog only appears once the caller's blocking run starts; arm it before that call.
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Ticks that come before the modal dialog is up, or while it is still hidden, are ignored
        // and the timer keeps polling.
        if (!d || !d->isVisible())
            return;
        // Stopping before act runs makes each arming fire exactly once, even if act closes the
        // dialog or opens another.
        timer->stop();
        timer->deleteLater();
        act(d);
    });
    timer->start();
}

// Finds the caption of the label whose buddy has the given objectName, or an empty string if there
// is none, so a missing label shows up as an empty-text mismatch.
QString label_of(QWidget* dialog, const QString& control)
{
    for (QLabel* l : dialog->findChildren<QLabel*>())
        if (l->buddy() && l->buddy()->objectName() == control)
            return l->text();
    return QString();
}

// Looks up a line edit by objectName, for dialogs the test holds no typed pointer to.
void set_text(QDialog* d, const char* name, const QString& text)
{
    auto* e = d->findChild<QLineEdit*>(QString::fromLatin1(name));
    QVERIFY(e);
    e->setText(text);
}

}  // namespace

class RangeDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The fixed 1000x800 screen size is set before any dialog is built.
        objects::set_screen_size(QSize(1000, 800));
        spectra::register_spectra_dialogs();
        // Registration must make the dialog available under this name.
        QVERIFY(ui::has_dialog(QStringLiteral("Trange_dialog")));
    }

    void controlsAndCaptions()
    {
        Trange_dialog d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Spectral range"));
        // Each pair is a buddy's objectName and the label caption expected for it; the object
        // names are used exactly as the dialog declares them.
        const std::pair<const char*, const char*> labels[] = {{"Minimum_editor", "Minimum"},
                                                              {"maximum_editor", "Maximum"},
                                                              {"no_points_editor", "Number of points"},
                                                              {"Unit_editor", "Unit"}};
        for (const auto& [name, text] : labels)
            QCOMPARE(label_of(&d, QString::fromLatin1(name)), QString::fromLatin1(text));
        QCOMPARE(d.Label4->objectName(), QStringLiteral("Label4"));
        QCOMPARE(d.Label4->buddy(), static_cast<QWidget*>(d.Unit_editor));
        QStringList items;
        for (int i = 0; i < d.Unit_editor->count(); ++i)
            items << d.Unit_editor->itemText(i);
        // The combo must list the model's units in the same order, not just the same set.
        QCOMPARE(items, range_dialog_model::unit_items());
        QVERIFY(d.OK_button->isDefault());
        QCOMPARE(d.OK_button->text(), QStringLiteral("OK"));
        QCOMPARE(d.Cancel_button->text(), QStringLiteral("Cancel"));
    }

    // For mode 1 the minimum and point editors stay visible but disabled, mode 2 hides the unit
    // combo and its label, and mode 3 hides maximum and point count and is titled "Spectral
    // point".
    void modesShowTheirControls_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("unit");
        QTest::addColumn<bool>("maximum");
        QTest::addColumn<bool>("points");
        QTest::newRow("0") << 0 << "Spectral range" << true << true << true << true;
        QTest::newRow("1") << 1 << "Spectral range" << false << true << true << true;
        QTest::newRow("2") << 2 << "Angle range" << true << false << true << true;
        QTest::newRow("3") << 3 << "Spectral point" << true << true << false << false;
    }

    void modesShowTheirControls()
    {
        QFETCH(int, mode);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        QFETCH(bool, unit);
        QFETCH(bool, maximum);
        QFETCH(bool, points);
        range_dialog_model model;
        // With these values the dialog shows the minimum 400 as "    400.00", the count 21 as
        // "21", and the unit value 1 as "nm" in every mode.
        model.fill(mode, 400, 800, 21, 1, 0);
        Trange_dialog d;
        // Read everything while shown, close, then compare (a failed compare must not
        // leave the dialog open).
        struct {
            QString caption, minimum, points, unit;
            bool enabled = false, unit_shown = false, label4 = false, maximum = false, points_shown = false,
                 minimum_shown = false;
            QSize size;
        } seen;
        // The callback runs inside d.run's modal loop and captures seen and d by reference.
        on_next_modal([&](QDialog* shown) {
            seen = {shown->windowTitle(), d.Minimum_editor->text(), d.no_points_editor->text(),
                    d.Unit_editor->currentText(), d.Minimum_editor->isEnabled() && d.no_points_editor->isEnabled(),
                    d.Unit_editor->isVisible(), d.Label4->isVisible(), d.maximum_editor->isVisible(),
                    d.no_points_editor->isVisible(), d.Minimum_editor->isVisible(), shown->size()};
            // Changing the unit before OK lets the last check prove that run writes the combo
            // choice back into the model.
            d.Unit_editor->setCurrentText(QStringLiteral("eV"));
            d.OK_button->click();
        });
        QVERIFY(d.run(model));
        QCOMPARE(seen.caption, caption);
        QCOMPARE(seen.minimum, QStringLiteral("    400.00"));
        QCOMPARE(seen.points, QStringLiteral("21"));
        QCOMPARE(seen.unit, QStringLiteral("nm"));
        QCOMPARE(seen.enabled, enabled);
        QCOMPARE(seen.unit_shown, unit);
        // Label4 is expected to show or hide together with the unit combo.
        QCOMPARE(seen.label4, unit);
        QCOMPARE(seen.maximum, maximum);
        QCOMPARE(seen.points_shown, points);
        QVERIFY(seen.minimum_shown);
        QVERIFY(!seen.size.isEmpty());
        QCOMPARE(model.Unit_editor, QStringLiteral("eV"));
    }

    // Fixed limits (the complex field's point-count mode) leave the point editor open.
    void fixedLimitsKeepThePointEditor()
    {
        range_dialog_model model;
        model.fill(0, 400, 800, 21, 1, 0);
        // With limits disabled the minimum and maximum editors are greyed out, but the point count
        // stays editable.
        model.limits_enabled = false;
        Trange_dialog d;
        // The starting values are the opposite of the expected ones, so the checks pass only if
        // the callback overwrote them.
        bool minimum = true, maximum = true, points = false;
        on_next_modal([&](QDialog*) {
            minimum = d.Minimum_editor->isEnabled();
            maximum = d.maximum_editor->isEnabled();
            points = d.no_points_editor->isEnabled();
            d.OK_button->click();
        });
        QVERIFY(d.run(model));
        QVERIFY(!minimum);
        QVERIFY(!maximum);
        QVERIFY(points);
    }

    // The whole path: a spectrum asks through the Qt services, the user types, OK.
    void editRangeThroughTheServices()
    {
        recording_services services;
        // While scope lives, the recording services receive both the dialog request from
        // edit_range and any error message.
        ui::scoped_services scope(&services);
        spectra::nv_generic_y_field f(QStringLiteral("Field 1"));
        f.set_grid(11, 0, 1000, 2000);
        // A marked value is used to check later that changing the range keeps stored values:
        // values[3] is still 7 after regridding to 6 points.
        f.values[3] = 7;

        on_next_modal([](QDialog* d) {
            set_text(d, "Minimum_editor", QStringLiteral("400"));
            set_text(d, "maximum_editor", QStringLiteral("900"));
            set_text(d, "no_points_editor", QStringLiteral("6"));
            d->findChild<QComboBox*>(QStringLiteral("Unit_editor"))->setCurrentText(QStringLiteral("nm"));
            d->findChild<QPushButton*>(QStringLiteral("OK_button"))->click();
        });
        // Typing 400, 900, 6 and "nm" gives x_min 400, x_max 900, six points and spectral_unit 1.
        QVERIFY(f.edit_range(0));
        QCOMPARE(f.x_min, 400.0f);
        QCOMPARE(f.x_max, 900.0f);
        QCOMPARE(f.number_of_points, 6);
        QCOMPARE(f.spectral_unit, std::uint8_t(1));
        QCOMPARE(f.values[3], 7.0f);
        QVERIFY(services.messages.isEmpty());

        // Minimum = maximum: rejected once, not shown again.
        on_next_modal([](QDialog* d) {
            // Only the minimum is typed; the maximum comes back as 900 from the previous edit, so
            // minimum equals maximum.
            set_text(d, "Minimum_editor", QStringLiteral("900"));
            d->findChild<QPushButton*>(QStringLiteral("OK_button"))->click();
        });
        // The rejection both returns false and raises exactly one message; if the dialog reopened
        // afterwards, no armed callback would be there to close it.
        QVERIFY(!f.edit_range(0));
        QCOMPARE(services.messages, QStringList{QStringLiteral("Error in dialog parameters")});
        // A rejected edit leaves the earlier range untouched.
        QCOMPARE(f.x_min, 400.0f);

        // Cancel.
        on_next_modal([](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("Cancel_button"))->click(); });
        // Cancel returns false, and the unit set by the first edit is left as it was.
        QVERIFY(!f.edit_range(1));
        QCOMPARE(f.spectral_unit, std::uint8_t(1));
    }
};

// QTEST_MAIN supplies main and the QApplication; the moc include is needed because this Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(RangeDialogTest)
#include "range_dialog_test.moc"
