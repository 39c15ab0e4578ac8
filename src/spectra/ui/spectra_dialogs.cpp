/*
 * Registers the range dialog as the view of range_dialog_model.
 */
#include "spectra/ui/spectra_dialogs.h"

#include "platform/ui/qt_ui_services.h"
#include "spectra/ui/range_dialog.h"

namespace spectra {

void register_spectra_dialogs()
{
    ui::register_dialog_class<Trange_dialog, range_dialog_model>();
}

}  // namespace spectra
