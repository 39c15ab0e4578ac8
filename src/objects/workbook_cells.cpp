/*
 * Keeps one file-local workbook pointer; workbook reads it, and install_workbook swaps it and
 * returns the one it replaced.
 */
#include "objects/workbook_cells.h"

namespace objects {

namespace {
workbook_cells* installed = nullptr;
}

workbook_cells* workbook() { return installed; }

workbook_cells* install_workbook(workbook_cells* w)
{
    workbook_cells* previous = installed;
    installed = w;
    return previous;
}

}  // namespace objects
