// Tracto: turns pictures of plotted graphs into numbers.
#include "basics/settings.h"
#include "basics/startup.h"
#include "capture/ui/command_line_files.h"
#include "capture/ui/tform1.h"
#include "capture/ui/tracto_windows.h"
#include "platform/platform.h"
#include "platform/ui/desktop_services.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tracto"));
    ui::desktop_services services;
    capture::ui::register_tracto_windows();
    basics::initialise_program_settings();
    ui::use_qt_translations(basics::settings().language_column == 2 ? QStringLiteral("de") : QStringLiteral("en"));

    capture::ui::TForm1 form;
    form.show();
    // Files from the command line (a file manager's "Open with"); freed before the form.
    capture::ui::command_line_files opened(form);
    opened.open_all(QApplication::arguments().mid(1));
    return QApplication::exec();
}
