#include "spectra/ui/spectra_dialogs.h"

#include "platform/ui/qt_ui_services.h"
#include "spectra/ui/range_dialog.h"

namespace spectra {

void register_spectra_dialogs()
{
    ui::register_dialog(QString::fromLatin1(range_dialog_model::dialog_kind),
                        [](QWidget* parent, ui::modal_dialog_model& m) {
                            auto* model = dynamic_cast<range_dialog_model*>(&m);
                            if (!model)
                                return false;
                            Trange_dialog dialog(parent);
                            return dialog.run(*model);
                        });
}

}  // namespace spectra
