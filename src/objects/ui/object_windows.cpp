/*
 * Registers the light window as the window made for objects of the core window kind, and installs
 * one Qt printer for the program when no printer is installed yet. A post routine frees that
 * printer when the application shuts down.
 */
#include "objects/ui/object_windows.h"

#include "objects/nv_generic_vekta_object.h"
#include "objects/object_window.h"
#include "objects/ui/qt_object_printer.h"
#include "objects/ui/tv_generic_vekta_object.h"

#include <QCoreApplication>

namespace objects::ui {

namespace {
qt_object_printer* program_printer = nullptr;

// The printer goes with the application, before the print system does.
void free_program_printer()
{
    // Uninstalls only while the installed printer is still this one, so a printer installed later
    // stays in place.
    if (objects::current_printer() == program_printer)
        objects::install_printer(nullptr);
    delete program_printer;
    program_printer = nullptr;
}
}  // namespace

void register_object_windows()
{
    objects::register_window_factory(
        QString::fromLatin1(objects::nv_generic_vekta_object::core_window_kind),
        [](objects::nv_generic_vekta_object&) -> objects::object_window* { return new Tv_generic_vekta_object; });
    // A second registration finds a printer already installed and creates none.
    if (!program_printer && !objects::current_printer()) {
        program_printer = new qt_object_printer;
        objects::install_printer(program_printer);
        qAddPostRoutine(free_program_printer);
    }
}

}  // namespace objects::ui
