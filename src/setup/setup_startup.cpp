/*
 * Prepares the setup program at start (its data folders, settings and texts) and decides from the
 * agreement page's box whether setup may go on.
 */
#include "setup/setup_startup.h"

#include "basics/file_names.h"
#include "basics/startup.h"
#include "platform/ui_services.h"
#include "setup/setup_texts.h"

#include <QDir>

namespace setup {

QString setup_application_title() { return QStringLiteral("Veltrik Hard- and Software setup"); }

void program_start()
{
    // mkpath also creates missing parent folders, so each pass makes the program's own folder
    // together with its subfolder.
    const QString own = basics::user_data_folder() + QLatin1Char('/') + basics::program_name();
    for (const char* sub : {"downloads", "uploads"})
        QDir().mkpath(own + QLatin1Char('/') + QLatin1String(sub));
    basics::initialise_program_settings();
    add_setup_words();
}

bool agreement_accepted(bool box_checked)
{
    // Only a refusal shows a message; the result is the box's state as it came in.
    if (!box_checked)
        ui::services().message(
            QStringLiteral("You did not agree to the licence agreement - the software will not be installed.\n\r"
                           "If this is your permanent decision, please return the software to get your money back."));
    return box_checked;
}

}  // namespace setup
