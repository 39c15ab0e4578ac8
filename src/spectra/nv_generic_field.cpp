#include "spectra/nv_generic_field.h"

namespace spectra {

nv_generic_field::nv_generic_field(const QString& name) : nv_generic_vekta_object(name)
{
    set_object_type(QStringLiteral("Generic field"));
}

void nv_generic_field::set_number_of_points(int n) { number_of_points = n < 0 ? 0 : n; }
void nv_generic_field::draw_into_image(window_picture&) {}
bool nv_generic_field::edit_range(int) { return true; }
void nv_generic_field::set_grid(int, std::uint8_t, float, float) {}
float nv_generic_field::wavenumber_at_index(int) { return 1.0f; }
float nv_generic_field::from_wavenumber(float wavenumber) { return wavenumber; }
void nv_generic_field::draw_into_image_area(window_picture&, int, int, int, int) {}
void nv_generic_field::load_config(basics::byte_reader& stream) { nv_generic_vekta_object::load_config(stream); }
void nv_generic_field::store_config(basics::byte_writer& stream) { nv_generic_vekta_object::store_config(stream); }
void nv_generic_field::update_plot() {}
bool nv_generic_field::write_report(objects::workbook_cells* report_window, std::uint8_t level)
{
    return nv_generic_vekta_object::write_report(report_window, level);
}
void nv_generic_field::do_plot(graphics::drawing_device&) {}
void nv_generic_field::show_window() { nv_generic_vekta_object::show_window(); }
QString nv_generic_field::window_kind() const { return QString::fromLatin1(field_window_kind); }
void nv_generic_field::copy_graphic_to_clipboard() {}
int nv_generic_field::screen_pixels_per_inch() { return 96; }

}  // namespace spectra
