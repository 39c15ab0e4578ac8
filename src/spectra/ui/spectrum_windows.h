#pragma once
// Installs the windows of the fields: the field window, the spectrum window and the
// formula spectrum window, made for a field when it is shown.

namespace spectra {

// The program calls this once at start, after the object windows.
void register_spectra_windows();

}  // namespace spectra
