/*
 * Registers two window factories keyed by window-kind strings, one per object class; each ignores
 * the object passed and returns a new, parentless window.
 */
#include "optics/ui/optics_windows.h"

#include "objects/object_window.h"
#include "optics/nv_dielectric_function.h"
#include "optics/ui/tv_dielectric_function.h"
#include "optics/ui/tv_generic_complex_field.h"

namespace optics {

void register_optics_windows()
{
    // Like the formula spectra's, these windows have no owner.
    objects::register_window_factory(
        QString::fromLatin1(nv_generic_complex_field::complex_window_kind),
        [](objects::nv_generic_vekta_object&) -> objects::object_window* { return new Tv_generic_complex_field; });
    // Dielectric functions get the subclass window, with its n/k imports and property menu.
    objects::register_window_factory(
        QString::fromLatin1(nv_dielectric_function::dielectric_window_kind),
        [](objects::nv_generic_vekta_object&) -> objects::object_window* { return new Tv_dielectric_function; });
}

}  // namespace optics
