// The "2D graphics parameters" window, offscreen.
#include "graphics/ui/plotparameter_dialog.h"
#include "platform/ui/qt_ui_services.h"
#include "test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using graphics::Tplotparameter_dialog;
using graphics::xy_plotparameter_object;

namespace {

// Both axes share the same limits, ticks and layout, so only their texts tell them apart in the
// window.
xy_plotparameter_object record()
{
    xy_plotparameter_object p;
    p.title = QStringLiteral("Title of test plot");
    p.title_height = 7;
    p.frame_mode = 1;
    p.line_mode = 1;
    p.grid_line_mode = 3;
    p.pen_data = 4;
    p.pen_frame = 1;
    p.pen_grid = 2;
    for (graphics::axis_object* a : {&p.x_axis, &p.y_axis}) {
        a->decimals = 2;
        a->minimum = 0;
        a->maximum = 1;
        a->tick_spacing = 0.25f;
        a->offset = 40;
        a->length = 180;
        a->unit_factor = 1;
        a->text_height = 7;
    }
    p.x_axis.axis_text = QStringLiteral("Wavelength");
    p.x_axis.unit_text = QStringLiteral("nm");
    p.y_axis.axis_text = QStringLiteral("Transmittance");
    return p;
}

// Qt services whose messages are recorded instead of shown.
class recording_services : public ui::qt_ui_services {
public:
    void message(const QString& text, const QString&) override { messages << text; }
    QStringList messages;
};

QString label_of(QWidget* dialog, const QString& control)
{
    // Finds the caption by the label whose buddy is the named control; an empty string means that
    // no label points at it.
    for (QLabel* l : dialog->findChildren<QLabel*>())
        if (l->buddy() && l->buddy()->objectName() == control)
            return l->text();
    return QString();
}

// Runs `act` on each modal dialog that comes up, until it returns false.
void on_each_modal(std::function<bool(QWidget*)> act)
{
    // Polling is needed because a modal dialog's exec blocks the test until it closes; the timer
    // is parented to qApp, so it outlives the calling test function.
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* w = QApplication::activeModalWidget();
        // The 'seen' property keeps a dialog that is still open from being handled again on later
        // ticks.
        if (!w || !w->isVisible() || w->property("seen").toBool())
            return;
        w->setProperty("seen", true);
        const bool more = act(w);
        // deleteLater stops the polling once act asks for no more dialogs.
        if (!more)
            timer->deleteLater();
    });
    timer->start();
}

}  // namespace

class PlotParameterDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test function, ahead of every edit_plotparameters call.
    void initTestCase() { graphics::register_plotparameter_dialog(); }

    void controlsAndCaptions()
    {
        Tplotparameter_dialog d;
        QCOMPARE(d.windowTitle(), QStringLiteral("2D graphics parameters"));
        // Each control's object name paired with the caption of its buddy label; the names match
        // the model's fields, Frame_mode included.
        const std::pair<const char*, const char*> captions[] = {
            {"title", "Title:"},           {"title_height", "Height:"},     {"Frame_mode", "Frame mode:"},
            {"Line_mode", "Line mode:"},   {"grid_line_mode", "Grid line mode:"},
            {"pen_data", "Pen data:"},     {"pen_frame", "Pen frame:"},     {"pen_grid", "Pen grid:"},
            {"x_text", "Text:"},           {"y_height", "Height:"},         {"x_unit", "Unit:"},
            {"y_factor", "Unit factor:"},  {"x_minimum", "Minimum:"},       {"y_maximum", "Maximum:"},
            {"x_ticks", "Tick spacing:"},  {"y_decimals", "Decimals:"},     {"x_offset", "Offset:"},
            {"y_length", "Length:"}};
        for (const auto& [name, caption] : captions) {
            QVERIFY2(d.findChild<QLineEdit*>(QString::fromLatin1(name)), name);
            QCOMPARE(label_of(&d, QString::fromLatin1(name)), QString::fromLatin1(caption));
        }
        QCOMPARE(d.findChild<QGroupBox*>(QStringLiteral("x_panel"))->title(), QStringLiteral("x-axis"));
        QCOMPARE(d.findChild<QGroupBox*>(QStringLiteral("y_panel"))->title(), QStringLiteral("y-axis"));
        QCOMPARE(d.findChild<QCheckBox*>(QStringLiteral("y_log"))->text(), QStringLiteral("logarithmic scale"));
        QCOMPARE(d.findChild<QPushButton*>(QStringLiteral("load_button"))->text(), QStringLiteral("Load"));
        QCOMPARE(d.findChild<QPushButton*>(QStringLiteral("Save_button"))->text(), QStringLiteral("Save"));
        // OK is the default button, so Enter in a line edit accepts the dialog.
        QVERIFY(d.OK_button->isDefault());
    }

    void logarithmicBoxSwitchesTheAxis()
    {
        Tplotparameter_dialog d;
        d.copy_parameters(record());
        d.show();
        // Visibility checks need the window on screen; qWaitForWindowExposed waits until it is.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.x_axis.decimals->text(), QStringLiteral(" 2"));
        const QSize size = d.size();

        // The click switches the axis at once: 2 decimals become -3, and the decimals, factor and
        // ticks controls hide.
        d.x_axis.log->click();
        QVERIFY(d.x_axis.log->isChecked());
        QCOMPARE(d.x_axis.decimals->text(), QStringLiteral("-3"));
        QVERIFY(!d.x_axis.decimals->isVisible());
        QVERIFY(!d.x_axis.factor->isVisible());
        QVERIFY(!d.x_axis.ticks->isVisible());
        QVERIFY(d.y_axis.decimals->isVisible());
        QCOMPARE(d.size(), size);  // fixed border

        d.x_axis.log->click();
        QCOMPARE(d.x_axis.decimals->text(), QStringLiteral(" 2"));
        QVERIFY(d.x_axis.decimals->isVisible() && d.x_axis.factor->isVisible() && d.x_axis.ticks->isVisible());

        // The edited entries reach the record.
        d.x_axis.minimum->setText(QStringLiteral("1"));
        d.x_axis.maximum->setText(QStringLiteral("1"));
        xy_plotparameter_object p;
        QVERIFY(!d.set_new_parameters(p));
        d.x_axis.maximum->setText(QStringLiteral("2"));
        QVERIFY(d.set_new_parameters(p));
        QCOMPARE(p.x_axis.maximum, 2.0f);
        // A snapshot goes to the sandbox, and also to the path in an environment variable when
        // that variable is set.
        d.grab().save(test_support::sandbox_root() + QStringLiteral("/plotparameter_dialog.png"));
        if (!qEnvironmentVariableIsEmpty("TRACTO_SHOT"))
            d.grab().save(qEnvironmentVariable("TRACTO_SHOT"));
    }

    void editLoopKeepsOneDialogAcrossReopenings()
    {
        recording_services services;
        ui::scoped_services scope(&services);
        xy_plotparameter_object current = record();
        xy_plotparameter_object saved;
        QList<QWidget*> shown;
        QString reopened_title;
        // Each OK ends one exec of the dialog; the callback returns false after the second dialog
        // so that the timer stops.
        on_each_modal([&](QWidget* w) -> bool {
            auto* d = qobject_cast<Tplotparameter_dialog*>(w);
            if (!d)
                return true;
            shown << d;
            if (shown.size() == 1) {
                d->y_axis.maximum->setText(d->y_axis.minimum->text());
                d->title->setText(QStringLiteral("first try"));
            } else {
                reopened_title = d->title->text();
                d->y_axis.maximum->setText(QStringLiteral("5"));
            }
            d->setProperty("seen", false);  // the same dialog comes back
            QTest::mouseClick(d->OK_button, Qt::LeftButton);
            return shown.size() < 2;
        });
        graphics::edit_plotparameters(current, saved);
        QCOMPARE(shown.size(), 2);
        // Both openings showed the same widget.
        QCOMPARE(shown[0], shown[1]);
        QCOMPARE(reopened_title, QStringLiteral("first try"));  // the entries as they stand
        QCOMPARE(services.messages, QStringList{QStringLiteral("Error in graphics parameters - please correct!")});
        QCOMPARE(current.y_axis.maximum, 5.0f);
        QCOMPARE(saved.title, QStringLiteral("first try"));
    }

    void cancelEndsTheLoop()
    {
        recording_services services;
        ui::scoped_services scope(&services);
        xy_plotparameter_object current = record();
        xy_plotparameter_object saved;
        // Cancel after editing the title must leave both records unchanged and post no message.
        on_each_modal([](QWidget* w) -> bool {
            auto* d = qobject_cast<Tplotparameter_dialog*>(w);
            if (!d)
                return true;
            d->title->setText(QStringLiteral("not taken"));
            QTest::mouseClick(d->Cancel_button, Qt::LeftButton);
            return false;
        });
        graphics::edit_plotparameters(current, saved);
        QCOMPARE(current.title, QStringLiteral("Title of test plot"));
        QCOMPARE(saved.title, QStringLiteral("Title of test plot"));
        QVERIFY(services.messages.isEmpty());
    }
};

int main(int argc, char** argv)
{
    // Called before QApplication is constructed, as the first step of the test program.
    test_support::isolate_user_folders();
    QApplication app(argc, argv);
    PlotParameterDialogTest t;
    // qExec runs every private slot in declaration order, initTestCase first.
    return QTest::qExec(&t, argc, argv);
}

#include "plotparameter_dialog_test.moc"
