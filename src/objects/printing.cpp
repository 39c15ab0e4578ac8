/*
 * Holds one program-wide printer pointer; installing returns the previous one, which a caller can
 * put back.
 */
#include "objects/printing.h"

namespace objects {

namespace {
object_printer* installed = nullptr;
}

object_printer* current_printer() { return installed; }

object_printer* install_printer(object_printer* p)
{
    object_printer* previous = installed;
    installed = p;
    return previous;
}

}  // namespace objects
