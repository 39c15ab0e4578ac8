#include "spectra/ui/range_dialog.h"

namespace spectra {

Trange_dialog::Trange_dialog(QWidget* parent) : QDialog(parent) {}

bool Trange_dialog::run(range_dialog_model&) { return false; }

void Trange_dialog::to_controls(const range_dialog_model&) {}

void Trange_dialog::from_controls(range_dialog_model&) const {}

}  // namespace spectra
