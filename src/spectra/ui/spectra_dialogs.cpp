#include "spectra/ui/spectra_dialogs.h"

namespace spectra {

void register_spectra_dialogs() {}

}  // namespace spectra
