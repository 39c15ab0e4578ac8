#pragma once
// The dialogs of the spectra that the ui library offers to ui::services().run_dialog.

namespace spectra {

// The program calls this once at start.
void register_spectra_dialogs();

}  // namespace spectra
