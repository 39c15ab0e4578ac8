/*
 * Counts the printers that Qt's print system reports for the windowed programs.
 */
#include "platform/ui/desktop_platform.h"

#include <QPrinterInfo>

namespace platform {

int desktop_platform::printer_count() const { return int(QPrinterInfo::availablePrinters().size()); }

}  // namespace platform
