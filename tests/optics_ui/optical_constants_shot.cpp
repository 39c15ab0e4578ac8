// Not a test: the way from two plotted curves (n and k of a paper's figure) to the
// optical constants, for a look (offscreen or under Xvfb). "optical_constants_shot OUTDIR"
// captures both curves in the main window, makes the optical constants with "Import as
// n and k" over 1.6 .. 3 eV and writes PNG pictures of the main window, of the range
// dialog, of the dielectric function window in its four views, of its menus and of a
// property dialog.
#include "basics/startup.h"
#include "capture/ui/picture_view.h"
#include "capture/ui/tform1.h"
#include "capture/ui/tracto_windows.h"
#include "optics/nv_dielectric_function.h"
#include "optics/ui/tv_dielectric_function.h"
#include "platform/platform.h"
#include "platform/ui/desktop_services.h"
#include "spectra/ui/range_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>

namespace {

// The figure: 400 .. 800 nm from pixel 40 to 380, 0 .. 2.5 from pixel 260 up to 60.
double n_of(double nm) { return 1.6 + 0.4 * std::tanh((600 - nm) / 60); }
double k_of(double nm) { return 0.8 * std::exp(-std::pow((nm - 600) / 50, 2)); }
double nm_at(int x) { return 400 + (x - 40) * 400.0 / 340; }
int pixel_y(double value) { return int(std::lround(260 - value / 2.5 * 200)); }

QImage graph_picture(const std::function<double(double)>& curve)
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
        const QPointF pt(x, 260 - curve(nm_at(x)) / 2.5 * 200);
        if (x > 41)
            p.drawLine(last, pt);
        last = pt;
    }
    return img;
}

void settle() { QTest::qWait(300); }

// Loads the picture, calibrates it, scans along the curve and hands the result to a field.
void capture_curve(capture::ui::TForm1& f, const QString& picture, const std::function<double(double)>& curve,
                   QPushButton* to_field)
{
    f.load_picture_file(picture);
    QTest::mouseClick(f.Button1, Qt::LeftButton);  // clear the points
    f.Cleardata1->trigger();
    const std::pair<QPushButton*, QPoint> selects[] = {
        {f.select1, QPoint(40, 260)}, {f.Select2, QPoint(380, 260)}, {f.Select3, QPoint(40, 60)}};
    for (const auto& [button, at] : selects) {
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(f.Image1, Qt::LeftButton, {}, at);
    }
    const QString reals[] = {"400", "0", "800", "0", "400", "2.5"};
    QLineEdit* edits[] = {f.p_xr1, f.p_yr1, f.p_xr2, f.p_yr2, f.p_xr3, f.p_yr3};
    for (int i = 0; i < 6; ++i)
        edits[i]->setText(reals[i]);
    f.Calibrate->trigger();
    f.scan->setChecked(true);
    f.width->setText(QStringLiteral("10"));
    QTest::mousePress(f.Image1, Qt::LeftButton, {}, QPoint(44, pixel_y(curve(nm_at(44)))));
    for (int x = 44; x <= 378; x += 3)
        QTest::mouseMove(f.Image1, QPoint(x, pixel_y(curve(nm_at(x)))));
    QTest::mouseRelease(f.Image1, Qt::LeftButton, {}, QPoint(378, pixel_y(curve(nm_at(378)))));
    f.output_points->setText(QStringLiteral("200"));
    QTest::mouseClick(f.Button2, Qt::LeftButton);  // Process
    QTest::mouseClick(f.Button3, Qt::LeftButton);  // Show
    QTest::mouseClick(to_field, Qt::LeftButton);
    settle();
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
    QDir().mkpath(out);

    capture::ui::TForm1 f;
    f.show();
    const QString n_picture = out + QStringLiteral("/graph_n.png");
    const QString k_picture = out + QStringLiteral("/graph_k.png");
    graph_picture(n_of).save(n_picture);
    graph_picture(k_of).save(k_picture);
    capture_curve(f, n_picture, n_of, f.Button4);
    capture_curve(f, k_picture, k_of, f.Button6);
    f.grab().save(out + QStringLiteral("/1_main_window_k_captured.png"));

    // "Import as n and k": the range dialog asks for the grid of the optical constants.
    QTimer::singleShot(400, [&out] {
        auto* d = qobject_cast<spectra::Trange_dialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        d->Unit_editor->setCurrentText(QStringLiteral("eV"));
        d->Minimum_editor->setText(QStringLiteral("1.6"));
        d->maximum_editor->setText(QStringLiteral("3.0"));
        d->no_points_editor->setText(QStringLiteral("200"));
        d->grab().save(out + QStringLiteral("/2_range_dialog.png"));
        d->OK_button->click();
    });
    QTest::mouseClick(f.Button9, Qt::LeftButton);
    settle();

    auto* w = dynamic_cast<optics::Tv_dielectric_function*>(f.optical_constants->window());
    if (!w)
        return 1;
    w->resize(720, 520);
    settle();
    const std::pair<QAction*, const char*> views[] = {{w->Dielectricfunction1, "3_dielectric_function"},
                                                      {w->Refractiveindex1, "4_refractive_index"},
                                                      {w->Absorptioncoefficient1, "5_absorption_coefficient"},
                                                      {w->Energylossfunction1, "6_energy_loss_function"}};
    for (const auto& [item, name] : views) {
        item->trigger();
        settle();
        w->grab().save(out + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }
    for (QMenu* m : {w->views1, w->Workbook1, w->Graphics1}) {
        m->popup(w->mapToGlobal(w->menuBar()->actionGeometry(m->menuAction()).bottomLeft()));
        QApplication::processEvents();
        m->grab().save(out + QStringLiteral("/menu_") + m->objectName() + QStringLiteral(".png"));
        m->hide();
    }
    QTimer::singleShot(400, [&out] {
        if (auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            box->grab().save(out + QStringLiteral("/7_specific_heat.png"));
            box->setTextValue(QStringLiteral("0.129"));
            box->accept();
        }
    });
    w->Heatcapacity1->trigger();
    std::printf("specific heat %g J/(kg K), %d points from %g to %g eV\n", double(f.optical_constants->specific_heat),
                f.optical_constants->number_of_points, double(f.optical_constants->x_min),
                double(f.optical_constants->x_max));
    return 0;
}
