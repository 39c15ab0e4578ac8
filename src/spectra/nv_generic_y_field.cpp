#include "spectra/nv_generic_y_field.h"

namespace spectra {

nv_generic_y_field::nv_generic_y_field(const QString& name) : nv_generic_field(name)
{
    set_object_type(QStringLiteral("Single data column field"));
    stored_bytes_per_point = 4;
    values.assign(20, 0.0f);
    spectral_unit = 1;
}

range_choice nv_generic_y_field::range_dialog(int) { return {}; }
void nv_generic_y_field::set_axis_texts_from_unit() {}
float nv_generic_y_field::x_at_index(int) { return x_min; }
int nv_generic_y_field::index_of_x(float) { return 0; }
float nv_generic_y_field::y_at_index(int i) { return values[std::size_t(i)]; }
double nv_generic_y_field::integral(float, float) { return 0; }
void nv_generic_y_field::save_plot_parameters() { saved_plot_parameters = plot_parameters; }
void nv_generic_y_field::smooth(int, float, float) {}
void nv_generic_y_field::load_config(basics::byte_reader& stream) { nv_generic_field::load_config(stream); }
void nv_generic_y_field::store_config(basics::byte_writer& stream) { nv_generic_field::store_config(stream); }
void nv_generic_y_field::restore_graphics_parameters() {}
void nv_generic_y_field::do_plot(graphics::drawing_device&) {}
void nv_generic_y_field::move_graphic_view_up() {}
void nv_generic_y_field::move_graphic_view_down() {}
void nv_generic_y_field::move_graphic_view_left() {}
void nv_generic_y_field::move_graphic_view_right() {}
void nv_generic_y_field::move_graphic_view_left_up() {}
void nv_generic_y_field::move_graphic_view_left_down() {}
void nv_generic_y_field::move_graphic_view_right_up() {}
void nv_generic_y_field::move_graphic_view_right_down() {}
void nv_generic_y_field::auto_scale_graphics() {}
void nv_generic_y_field::key_zoom() {}
void nv_generic_y_field::key_dezoom() {}
void nv_generic_y_field::mouse_zoom(int, int, std::uint8_t) {}
void nv_generic_y_field::mouse_dezoom(int, int, std::uint8_t) {}
void nv_generic_y_field::rescale_graph(int, int, int, int) {}
void nv_generic_y_field::edit_plotparameters() {}
void nv_generic_y_field::show_window() { nv_generic_field::show_window(); }
double nv_generic_y_field::reasonable_field_width() { return 297; }
double nv_generic_y_field::reasonable_field_height() { return 210; }
bool nv_generic_y_field::fill_field(const QString&, int, std::vector<float>&, std::uint8_t, float, float)
{
    return false;
}
QString nv_generic_y_field::window_kind() const { return QString::fromLatin1(spectrum_window_kind); }
void nv_generic_y_field::set_number_of_points(int n)
{
    nv_generic_field::set_number_of_points(n);
    values.resize(std::size_t(number_of_points), 0.0f);
}
bool nv_generic_y_field::edit_range(int) { return false; }
void nv_generic_y_field::set_grid(int, std::uint8_t, float, float) {}
float nv_generic_y_field::wavenumber_at_index(int) { return 1.0f; }
float nv_generic_y_field::value_at_wavenumber(float) { return 0.0f; }
void nv_generic_y_field::set_values_to_zero() { std::fill(values.begin(), values.end(), 0.0f); }

}  // namespace spectra
