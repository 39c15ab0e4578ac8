// Shows a plain object's window and a full object window as Tracto would, for looking
// at them: "object_window_shot OUTDIR" writes PNG pictures of the windows and the File
// menu; with --stay the windows stay open (for a screenshot of the whole screen).
#include "basics/startup.h"
#include "objects/nv_generic_vekta_object.h"
#include "objects/ui/object_windows.h"
#include "objects/ui/tgeneric_vekta_object.h"
#include "objects/ui/tv_generic_vekta_object.h"
#include "platform/platform.h"
#include "platform/ui/desktop_services.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace {

// A full window drawing with its own operations.
class drawing_window : public objects::ui::Tgeneric_vekta_object {
public:
    void update_plot() override
    {
        V99_filled_grey_box(230, 10, 10, 287, 200);
        V99_frame_box(1, 10, 10, 287, 200);
        V99_line(2, 20, 20, 277, 190);
        V99_circle(4, 5, 80, 140, 30, 0);
        V99_circle(1, 3, 200, 70, 40, 7);
        V99_filled_poly4(1, 6, 150, 150, 200, 180, 250, 150, 200, 120, 2);
        const double xs[] = {30, 60, 45}, ys[] = {40, 40, 80};
        V99_filled_poly_many(xs, ys, 3, 7, 7, 0);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tracto"));
    ui::desktop_services services;
    objects::ui::register_object_windows();
    basics::initialise_program_settings();

    const QStringList args = app.arguments();
    const QString out = args.size() > 1 ? args[1] : QStringLiteral(".");
    const bool stay = args.contains(QStringLiteral("--stay"));
    // --print-setup / --print: open the printer dialogs of the plain window (modal).
    const bool print_setup = args.contains(QStringLiteral("--print-setup"));
    const bool print = args.contains(QStringLiteral("--print"));
    QDir().mkpath(out);

    objects::nv_generic_vekta_object object(QStringLiteral("Vekta object window"));
    object.left = 40;
    object.top = 40;
    object.width = 560;
    object.height = 380;
    object.show_window();

    drawing_window full;
    full.setWindowTitle(QStringLiteral("Full object window"));
    full.move(640, 40);
    full.resize(560, 420);
    full.show();

    QTimer::singleShot(500, [&] {
        auto* light = dynamic_cast<objects::ui::Tv_generic_vekta_object*>(object.window());
        light->grab().save(out + QStringLiteral("/light_window.png"));
        full.grab().save(out + QStringLiteral("/full_window.png"));
        light->File1->popup(light->mapToGlobal(QPoint(0, light->menuBar()->height())));
        QTimer::singleShot(300, [&, light] {
            light->File1->grab().save(out + QStringLiteral("/file_menu.png"));
            light->File1->hide();
            if (print_setup)
                light->PrintSetup1->trigger();
            if (print)
                light->Print1->trigger();
            if (!stay)
                QApplication::quit();
        });
    });
    return QApplication::exec();
}
