// Tracto: turns pictures of plotted graphs into numbers.
#include "basics/startup.h"
#include "capture/ui/tform1.h"
#include "graphics/ui/plotparameter_dialog.h"
#include "objects/ui/object_windows.h"
#include "platform/platform.h"
#include "platform/ui/desktop_platform.h"
#include "platform/ui/qt_ui_services.h"
#include "spectra/nv_y_field.h"
#include "spectra/ui/spectra_dialogs.h"
#include "spectra/ui/spectrum_windows.h"

#include <QApplication>

#include <memory>

namespace {

// The seams every window and model reaches the user and the system through.
struct program_services {
    ui::qt_ui_services ui_services;
    platform::desktop_platform platform_services;

    program_services()
    {
        ui::install(&ui_services);
        platform::install(&platform_services);
    }
    ~program_services()
    {
        ui::install(nullptr);
        platform::install(nullptr);
    }
};

// Dialogs and object windows of the subsystems register here.
void register_windows()
{
    graphics::register_plotparameter_dialog();
    objects::ui::register_object_windows();
    spectra::register_spectra_dialogs();
    spectra::register_spectra_windows();
}

// For looking at a spectrum window before the main window can hand spectra over: with
// TRACTO_DEMO_SPECTRUM set, a formula spectrum with a Gaussian band opens beside the
// main window (the variable's value, when not "1", is the formula).
std::unique_ptr<spectra::nv_y_field> demo_spectrum()
{
    const QByteArray wanted = qgetenv("TRACTO_DEMO_SPECTRUM");
    if (wanted.isEmpty())
        return nullptr;
    auto s = std::make_unique<spectra::nv_y_field>(QStringLiteral("Demo spectrum"));
    s->set_grid(400, 0, 1000.0f, 5000.0f);
    s->formula = wanted == "1" ? QStringLiteral("EXP(-((X-3000)/500)^2)") : QString::fromLocal8Bit(wanted).toUpper();
    s->recalculate();
    s->plot_parameters.title = QStringLiteral("Demo spectrum");
    s->plot_parameters.y_axis.axis_name = s->plot_parameters.y_axis.axis_text = QStringLiteral("Intensity");
    s->auto_scale_graphics();
    s->save_plot_parameters();
    s->show_window();
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tracto"));
    program_services services;
    register_windows();
    basics::initialise_program_settings();

    capture::ui::TForm1 form;
    form.show();
    const std::unique_ptr<spectra::nv_y_field> demo = demo_spectrum();
    return QApplication::exec();
}
