// Shows a formula spectrum's window as Tracto would, for looking at it:
// "spectrum_window_shot OUTDIR" writes PNG pictures of the window, each of its menus,
// the range dialog and the plot-parameter dialog; with --stay the window stays open
// (for a screenshot of the whole screen).
#include "basics/startup.h"
#include "graphics/ui/plotparameter_dialog.h"
#include "objects/ui/object_windows.h"
#include "platform/platform.h"
#include "platform/ui/desktop_services.h"
#include "spectra/nv_y_field.h"
#include "spectra/ui/spectra_dialogs.h"
#include "spectra/ui/spectrum_windows.h"
#include "spectra/ui/tv_y_field.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <functional>

namespace {

// Grabs the modal dialog that action opens, then closes it.
void shoot_dialog(const QString& file, const std::function<void()>& action)
{
    // The timer is armed before action runs because a modal dialog's exec blocks the caller; the
    // single shot then fires inside the dialog's own event loop 400 ms later, while the dialog is
    // the active modal widget. If no modal widget is up by then, nothing is saved or closed.
    QTimer::singleShot(400, [file] {
        if (QWidget* d = QApplication::activeModalWidget()) {
            d->grab().save(file);
            // A QDialog is rejected so its exec returns as if cancelled and nothing it edits is
            // applied; any other modal widget is only closed.
            if (auto* dialog = qobject_cast<QDialog*>(d))
                dialog->reject();
            else
                d->close();
        }
    });
    // When the action opens a modal dialog, this call returns only after the timer above has
    // closed it, so consecutive shoot_dialog calls never overlap.
    action();
}

}  // namespace

int main(int argc, char** argv)
{
    // The services object and the dialog and window registrations are set up before any object
    // below shows a window.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tracto"));
    ui::desktop_services services;
    graphics::register_plotparameter_dialog();
    objects::ui::register_object_windows();
    spectra::register_spectra_dialogs();
    spectra::register_spectra_windows();
    basics::initialise_program_settings();

    const QStringList args = app.arguments();
    // The output folder is the first argument unless that starts with "--"; "spectrum_window_shot
    // --stay" therefore writes into the current folder ".".
    const QString out = args.size() > 1 && !args[1].startsWith(QLatin1String("--")) ? args[1] : QStringLiteral(".");
    const bool stay = args.contains(QStringLiteral("--stay"));
    // mkpath also creates missing parent folders and succeeds if the folder already exists.
    QDir().mkpath(out);

    spectra::nv_y_field s(QStringLiteral("Field 1"));
    s.left = 40;
    s.top = 40;
    s.width = 720;
    s.height = 520;
    // 400 points from 1000 to 5000, over which the formula below gives one bell-shaped peak
    // centred at X = 3000 with a width scale of 500.
    s.set_grid(400, 0, 1000.0f, 5000.0f);
    s.formula = QStringLiteral("EXP(-((X-3000)/500)^2)");
    // The values are computed before scaling, so auto_scale_graphics fits the axes to the peak
    // rather than to empty data.
    s.recalculate();
    s.auto_scale_graphics();
    // Stores the freshly scaled parameters as the saved set that the window can restore later.
    s.save_plot_parameters();
    s.show_window();

    // The cast reaches the formula window's menus and actions; the pictures below assume
    // show_window made this window class.
    auto* w = dynamic_cast<spectra::Tv_y_field*>(s.window());
    // The 600 ms delay lets the window be laid out and painted before the first grab. Capturing by
    // reference is sound because out and stay live in main until exec returns.
    QTimer::singleShot(600, [&, w] {
        w->grab().save(out + QStringLiteral("/spectrum_window.png"));
        const QList<QMenu*> menus = {w->File1, w->Import1, w->Export1, w->Graphics1, w->Workbook1};
        for (QMenu* m : menus) {
            // Each menu opens just below its menu-bar entry: the entry's bottom-left corner,
            // mapped from window to screen coordinates.
            m->popup(w->mapToGlobal(w->menuBar()->actionGeometry(m->menuAction()).bottomLeft()));
            // Lets the popup lay itself out and show before it is grabbed.
            QApplication::processEvents();
            m->grab().save(out + QStringLiteral("/menu_") + m->objectName() + QStringLiteral(".png"));
            m->hide();
        }
        // The plot-parameter and range dialogs are shot one after the other, each closed by
        // shoot_dialog before the next is triggered.
        shoot_dialog(out + QStringLiteral("/plot_parameters.png"), [w] { w->Editgraphicsparameters1->trigger(); });
        shoot_dialog(out + QStringLiteral("/range.png"), [w] { w->Range1->trigger(); });
        // A second, smaller picture; the 300 ms wait below lets the window relayout and repaint at
        // the new size.
        w->resize(500, 330);
        QTimer::singleShot(300, [&, w] {
            w->grab().save(out + QStringLiteral("/spectrum_window_small.png"));
            // Without --stay the program ends after the last picture; with it exec keeps the
            // window open.
            if (!stay)
                QApplication::quit();
        });
    });
    return QApplication::exec();
}
