/*
 * Registers the dialogs and object windows Tracto uses by calling each subsystem's registration
 * function in turn: plot parameters, object windows, spectra dialogs, I/O dialogs and windows,
 * optics dialogs and windows, and the workbook interface.
 */
#include "capture/ui/tracto_windows.h"

#include "graphics/ui/plotparameter_dialog.h"
#include "objects/ui/object_windows.h"
#include "optics/ui/export_dialogs.h"
#include "optics/ui/optics_windows.h"
#include "spectra/ui/io_paras_dialogs.h"
#include "spectra/ui/spectra_dialogs.h"
#include "spectra/ui/spectrum_windows.h"
#include "workbook/ui/treport_window.h"

namespace capture::ui {

void register_tracto_windows()
{
    graphics::register_plotparameter_dialog();
    objects::ui::register_object_windows();
    spectra::register_spectra_dialogs();
    spectra::register_io_dialogs();
    spectra::register_spectra_windows();
    optics::register_optics_dialogs();
    optics::register_optics_windows();
    workbook::register_workbook_ui();
}

}  // namespace capture::ui
