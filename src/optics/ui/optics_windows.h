#pragma once
// Installs the windows of complex fields and dielectric functions, made for such an
// object when it is shown.

namespace optics {

// The program calls this once at start, after the field windows.
void register_optics_windows();

}  // namespace optics
