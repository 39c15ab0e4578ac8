#include "spectra/ui/spectrum_windows.h"

#include "objects/object_window.h"
#include "spectra/nv_y_field.h"
#include "spectra/ui/tv_generic_field.h"
#include "spectra/ui/tv_generic_y_field.h"
#include "spectra/ui/tv_y_field.h"

#include <QWidget>

namespace spectra {

void register_spectra_windows()
{
    // A field window and a formula spectrum window have no owner.
    objects::register_window_factory(
        QString::fromLatin1(nv_generic_field::field_window_kind),
        [](objects::nv_generic_vekta_object&) -> objects::object_window* { return new Tv_generic_field; });
    // A spectrum window belongs to its object's owner when that owner is a window.
    objects::register_window_factory(
        QString::fromLatin1(nv_generic_y_field::spectrum_window_kind),
        [](objects::nv_generic_vekta_object& o) -> objects::object_window* {
            return new Tv_generic_y_field(dynamic_cast<QWidget*>(o.owner.window()));
        });
    objects::register_window_factory(
        QString::fromLatin1(nv_y_field::formula_window_kind),
        [](objects::nv_generic_vekta_object&) -> objects::object_window* { return new Tv_y_field; });
}

}  // namespace spectra
