// Not a test: the whole way from a picture to a formula applied in "Field 1", for a look
// under Xvfb. "handoff_shot OUTDIR" writes PNG pictures of the main window after the
// scan and processing, of the "Tracto output" window, and of "Field 1" after the copy,
// after automatic scaling and after a formula.
#include "basics/startup.h"
#include "capture/ui/picture_view.h"
#include "capture/ui/tform1.h"
#include "graphics/ui/plotparameter_dialog.h"
#include "objects/ui/object_windows.h"
#include "platform/platform.h"
#include "platform/ui/desktop_services.h"
#include "spectra/ui/io_paras_dialogs.h"
#include "spectra/ui/spectra_dialogs.h"
#include "spectra/ui/spectrum_windows.h"
#include "spectra/ui/tv_y_field.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cmath>

namespace {

// A plotted band: axes and a red curve on white, 400 x 300 pixels.
QImage graph_picture()
{
    QImage img(400, 300, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(40, 260, 380, 260);
    p.drawLine(40, 20, 40, 260);
    p.setPen(QPen(Qt::red, 2));
    QPointF last;
    for (int x = 41; x <= 380; ++x) {
        const double t = (x - 210) / 50.0;
        const QPointF pt(x, 250 - 200 * std::exp(-t * t));
        if (x > 41)
            p.drawLine(last, pt);
        last = pt;
    }
    return img;
}

void settle() { QTest::qWait(300); }

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tracto"));
    ui::desktop_services services;
    graphics::register_plotparameter_dialog();
    objects::ui::register_object_windows();
    spectra::register_spectra_dialogs();
    spectra::register_io_dialogs();
    spectra::register_spectra_windows();
    basics::initialise_program_settings();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    capture::ui::TForm1 f;
    f.show();
    const QString picture = out + QStringLiteral("/graph.png");
    graph_picture().save(picture);
    f.load_picture_file(picture);
    settle();

    // P1 at the origin (400 nm, 0), P2 at the right end (800 nm, 0), P3 up the y axis (400, 1).
    const std::pair<QPushButton*, QPoint> selects[] = {
        {f.select1, QPoint(40, 260)}, {f.Select2, QPoint(380, 260)}, {f.Select3, QPoint(40, 60)}};
    for (const auto& [button, at] : selects) {
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(f.Image1, Qt::LeftButton, {}, at);
    }
    const QString reals[] = {"400", "0", "800", "0", "400", "1"};
    QLineEdit* edits[] = {f.p_xr1, f.p_yr1, f.p_xr2, f.p_yr2, f.p_xr3, f.p_yr3};
    for (int i = 0; i < 6; ++i)
        edits[i]->setText(reals[i]);
    f.Calibrate->trigger();

    // Background: the white paper; scan along the curve with a wide window.
    f.scan->setChecked(true);
    f.width->setText(QStringLiteral("12"));
    QTest::mousePress(f.Image1, Qt::LeftButton, {}, QPoint(45, 250));
    for (int x = 45; x <= 376; x += 4) {
        const double t = (x - 210) / 50.0;
        QTest::mouseMove(f.Image1, QPoint(x, int(250 - 200 * std::exp(-t * t))));
    }
    QTest::mouseRelease(f.Image1, Qt::LeftButton, {}, QPoint(376, 250));
    f.output_points->setText(QStringLiteral("250"));
    QTest::mouseClick(f.Button2, Qt::LeftButton);
    settle();
    f.grab().save(out + QStringLiteral("/1_main_window.png"));

    QTest::mouseClick(f.Button3, Qt::LeftButton);  // Show
    settle();
    if (QWidget* w = dynamic_cast<QWidget*>(f.output_field->window()))
        w->grab().save(out + QStringLiteral("/2_tracto_output.png"));

    QTest::mouseClick(f.Button4, Qt::LeftButton);  // Data to field 1
    QTest::mouseClick(f.Button5, Qt::LeftButton);  // Field 1
    settle();
    if (auto* w = dynamic_cast<spectra::Tv_y_field*>(f.field_1->window())) {
        // The copied data keep the field's old axes; "A" scales them, as a user would.
        w->grab().save(out + QStringLiteral("/3_field_1_copied.png"));
        QTest::keyClick(w, Qt::Key_A);
        settle();
        w->grab().save(out + QStringLiteral("/4_field_1_scaled.png"));
        w->formula_editor->setText(QStringLiteral("Y*2+RND(0.05)"));
        w->go_button->click();
        settle();
        w->grab().save(out + QStringLiteral("/5_field_1_formula.png"));
    }
    return 0;
}
