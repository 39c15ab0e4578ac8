// Instalo: installs an application from the folder it is started from, driven by the
// control files in its folder init_setup.

#include "basics/settings.h"
#include "platform/platform.h"
#include "platform/ui/desktop_platform.h"
#include "platform/ui/qt_ui_services.h"
#include "setup/setup_files.h"
#include "setup/setup_startup.h"
#include "setup/ui/copy_progress_form.h"
#include "setup/ui/licence_agreement_form.h"
#include "setup/ui/setup_main_page.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Installs an application from the folder of the setup program, driven by the control "
                       "files in its folder init_setup."));
    parser.addHelpOption();
    const QCommandLineOption folder_option(QStringLiteral("setup-folder"),
                                           QStringLiteral("Install from DIR instead of the program's own folder."),
                                           QStringLiteral("DIR"));
    parser.addOption(folder_option);
    // A parse error, a stray positional argument or a --setup-folder that is not a folder all end
    // with exit code 2. Only a command-line mistake gives 2; the rest of the run returns 0 or
    // whatever the event loop returns.
    if (!parser.parse(app.arguments())) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return 2;
    }
    // QCommandLineParser::parse, unlike process, does not act on --help itself. The help text is
    // printed here, and the program ends before any platform or UI service is installed.
    if (parser.isSet(QStringLiteral("help"))) {
        std::fprintf(stdout, "%s", qPrintable(parser.helpText()));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "Unexpected argument: %s\n", qPrintable(parser.positionalArguments().first()));
        return 2;
    }

    // The platform and UI services are installed by pointer. They are static so they stay alive
    // for the whole run, including after app.exec() has returned.
    static platform::desktop_platform desktop;
    platform::install(&desktop);
    static ui::qt_ui_services services;
    ui::install(&services);

    // This is read only after platform::install, because it goes through platform::current().
    QString setup_folder = platform::current().program_folder();
    if (parser.isSet(folder_option)) {
        const QFileInfo fi(parser.value(folder_option));
        if (!fi.isDir()) {
            std::fprintf(stderr, "Not a folder: %s\n", qPrintable(parser.value(folder_option)));
            return 2;
        }
        // A relative DIR is made absolute against the current directory now, so later changes of
        // the working directory do not move it.
        setup_folder = fi.absoluteFilePath();
    }

    setup::program_start();
    {
        // The agreement form lives only in this block, so it is gone before the main page is
        // built. A refusal ends the program with 0, as a normal end rather than an error.
        Tlicence_agreement_form agreement;
        if (!setup::run_licence_agreement(agreement))
            return 0;
    }
    QApplication::setApplicationName(setup::setup_application_title());

    Tcopy_progress_form progress;
    // The progress form is registered before the page is built. It is unregistered with nullptr
    // after the event loop ends, while `progress` still exists.
    setup::install_copy_progress(&progress);
    Tsetup_main_page page(setup_folder);
    // The page has read the installation's language (language.txt).
    ui::use_qt_translations(basics::settings().language_column == 2 ? QStringLiteral("de") : QStringLiteral("en"));
    page.show();
    const int result = app.exec();
    setup::install_copy_progress(nullptr);
    return result;
}
