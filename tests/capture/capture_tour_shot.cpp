// Not a test: a tour of the capture window over a figure as papers print it (made by
// docs/manual/figure/make_figure.py: two absorption edges on a logarithmic y axis), for a
// look offscreen or under Xvfb. "capture_tour_shot OUTDIR [FIGURE.png]" loads the figure,
// places P1-P3 with the loupe, calibrates with a logarithmic y axis, picks the blue
// curve's colour, previews and scans it, processes the points, hands them to the output
// spectrum and to the fields and makes the optical constants, writing a PNG of each step.
// FIGURE.txt beside the picture gives the axes' corners and the curve's path in pixels.
#include "basics/startup.h"
#include "capture/ui/picture_view.h"
#include "capture/ui/tform1.h"
#include "capture/ui/tracto_windows.h"
#include "optics/nv_dielectric_function.h"
#include "platform/platform.h"
#include "platform/ui/desktop_services.h"
#include "spectra/ui/range_dialog.h"
#include "spectra/ui/tv_y_field.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

struct figure_points {
    std::map<QString, QPoint> pixel;
    std::map<QString, QStringList> real;
    std::vector<QPoint> blue, orange;
};

bool read_points(const QString& file_name, figure_points& points)
{
    QFile file(file_name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() < 3 || f[0].startsWith(QLatin1Char('#')))
            continue;
        const QPoint at(f[1].toInt(), f[2].toInt());
        if (f[0] == QLatin1String("blue"))
            points.blue.push_back(at);
        else if (f[0] == QLatin1String("orange"))
            points.orange.push_back(at);
        else {
            points.pixel[f[0]] = at;
            points.real[f[0]] = f.mid(3);
        }
    }
    return points.pixel.size() == 3 && points.blue.size() > 2 && points.orange.size() > 2;
}

void settle() { QTest::qWait(250); }

// The cursor over the picture without a button, as the mouse moves it.
void hover(QWidget* w, QPoint at)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
    QApplication::processEvents();
}

// A scan: the button held down along the curve, in steps of three pixels.
void scan_along(QWidget* picture, const std::vector<QPoint>& path)
{
    QTest::mousePress(picture, Qt::LeftButton, {}, path.front());
    for (std::size_t i = 1; i < path.size(); ++i) {
        const QPoint a = path[i - 1], b = path[i];
        const int steps = std::max(1, std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())) / 3);
        for (int s = 1; s <= steps; ++s)
            QTest::mouseMove(picture, a + (b - a) * s / steps);
    }
    QTest::mouseRelease(picture, Qt::LeftButton, {}, path.back());
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tracto"));
    ui::desktop_services services;
    capture::ui::register_tracto_windows();
    basics::initialise_program_settings();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const QString figure = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(TRACTO_TOUR_FIGURE);
    QDir().mkpath(out);
    figure_points points;
    const QFileInfo info(figure);
    if (!read_points(info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".txt"), points)) {
        std::fprintf(stderr, "No pixel positions beside %s\n", qPrintable(figure));
        return 1;
    }
    auto shot = [&out](QWidget* w, const char* name) {
        w->grab().save(out + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    };
    // A message box, should one come, is acknowledged as a user would.
    QTimer acknowledge;
    QObject::connect(&acknowledge, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
    acknowledge.start(150);

    capture::ui::TForm1 f;
    f.show();
    if (!QTest::qWaitForWindowExposed(&f))
        return 1;
    if (!f.load_picture_file(figure))
        return 1;
    settle();
    shot(&f, "1_figure_loaded");

    // P1-P3 with the loupe: the picture near the cursor enlarged, the pixel under it free.
    f.magnifier->setChecked(true);
    const std::pair<QPushButton*, QString> selects[] = {
        {f.select1, QStringLiteral("P1")}, {f.Select2, QStringLiteral("P2")}, {f.Select3, QStringLiteral("P3")}};
    for (const auto& [button, name] : selects) {
        QTest::mouseClick(button, Qt::LeftButton);
        const QPoint at = points.pixel[name];
        hover(f.Image1, at + QPoint(3, -3));
        hover(f.Image1, at);
        if (name == QLatin1String("P1"))
            shot(&f, "2_placing_p1_with_loupe");
        QTest::mouseClick(f.Image1, Qt::LeftButton, {}, at);
    }
    QLineEdit* edits[] = {f.p_xr1, f.p_yr1, f.p_xr2, f.p_yr2, f.p_xr3, f.p_yr3};
    for (int i = 0; i < 3; ++i) {
        const QStringList real = points.real[QStringLiteral("P%1").arg(i + 1)];
        edits[2 * i]->setText(real.value(0));
        edits[2 * i + 1]->setText(real.value(1));
    }
    f.log_y->setChecked(true);
    f.Calibrate->trigger();
    hover(f.Image1, points.blue[points.blue.size() / 2]);
    settle();
    shot(&f, "3_calibrated_log_y");

    // The curve colour, picked on the blue curve with the loupe.
    QTest::mouseClick(f.set_curve_colour, Qt::LeftButton);
    const QPoint on_curve = points.blue[points.blue.size() / 3];
    hover(f.Image1, on_curve);
    settle();
    shot(&f, "4_picking_curve_colour");
    QTest::mouseClick(f.Image1, Qt::LeftButton, {}, on_curve);
    f.curve_colour_scan->setChecked(true);
    f.curve_distance->setValue(60);
    f.magnifier->setChecked(false);

    // The preview marks what a scan would take; Undo takes it back.
    f.Preview1->trigger();
    settle();
    shot(&f, "5_curve_colour_preview");
    f.Undo1->trigger();

    // A scan along the blue curve, then "Process".
    f.scan->setChecked(true);
    f.width->setText(QStringLiteral("8"));
    scan_along(f.Image1, points.blue);
    settle();
    shot(&f, "6_blue_curve_scanned");
    f.output_points->setText(QStringLiteral("120"));
    QTest::mouseClick(f.Button2, Qt::LeftButton);  // Process
    settle();
    shot(&f, "7_processed");

    // The data in the output spectrum, then in "Field 1" and "Field 2".
    QTest::mouseClick(f.Button3, Qt::LeftButton);  // Show
    settle();
    if (auto* w = dynamic_cast<QWidget*>(f.output_field->window())) {
        QTest::keyClick(w, Qt::Key_A);  // automatic scaling
        settle();
        shot(w, "8_output_spectrum");
    }
    // The figure's x axis is in eV, as the user tells through the Range menu.
    constexpr std::uint8_t electron_volt = 2;
    f.output_field->spectral_unit = electron_volt;
    QTest::mouseClick(f.Button4, Qt::LeftButton);  // Data to field 1

    // The orange curve the same way, into "Field 2".
    f.Cleardata1->trigger();
    QTest::mouseClick(f.Button1, Qt::LeftButton);  // Clear
    QTest::mouseClick(f.set_curve_colour, Qt::LeftButton);
    const QPoint on_orange = points.orange[points.orange.size() * 2 / 3];
    hover(f.Image1, on_orange);
    QTest::mouseClick(f.Image1, Qt::LeftButton, {}, on_orange);
    scan_along(f.Image1, points.orange);
    QTest::mouseClick(f.Button2, Qt::LeftButton);  // Process
    QTest::mouseClick(f.Button3, Qt::LeftButton);  // Show
    f.output_field->spectral_unit = electron_volt;
    QTest::mouseClick(f.Button6, Qt::LeftButton);  // Data to field 2
    settle();
    shot(&f, "9_second_curve_processed");

    // "Import as dielectric func." on 1.2 .. 3.8 eV, then "Optical constants".
    QTimer::singleShot(400, [&] {
        auto* d = qobject_cast<spectra::Trange_dialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        d->Unit_editor->setCurrentText(QStringLiteral("eV"));
        d->Minimum_editor->setText(QStringLiteral("1.2"));
        d->maximum_editor->setText(QStringLiteral("3.8"));
        d->no_points_editor->setText(QStringLiteral("200"));
        shot(d, "10_range_dialog");
        d->OK_button->click();
    });
    QTest::mouseClick(f.Button10, Qt::LeftButton);
    QTest::mouseClick(f.Button8, Qt::LeftButton);
    settle();
    if (auto* w = dynamic_cast<QWidget*>(f.optical_constants->window())) {
        w->resize(720, 520);
        settle();
        shot(w, "11_optical_constants");
    }
    std::printf("%d points collected, status: %s\n", f.model().point_count,
                qPrintable(f.statusBar()->currentMessage()));
    return 0;
}
