#pragma once
// A field of complex numbers on an equidistant spectral grid: the real and imaginary
// parts, two plots drawn into one picture (the imaginary one in the real one's frame,
// frame mode 0, or with a y scale of its own, frame mode 10), interpolation at a
// wavenumber, resampling of imported rows onto the grid, the range dialog and the
// column settings of the table exports. The file formats work on the public arrays.

#include "graphics/plot_parameters.h"
#include "spectra/nv_generic_field.h"
#include "spectra/nv_generic_y_field.h"
#include "spectra/range_dialog_model.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace objects {
class workbook_cells;
}

namespace optics {

using spectra::import_result;
using spectra::range_choice;

// The value of a complex field at one position.
struct complex_value {
    float real = 0;
    float imaginary = 0;
};

// Rows collected by an import (x, real part, imaginary part), with the running minimum
// and maximum of x. The table imports start the range at 1e10 / -1e10, the standard
// format's x-column form at 1e30 / -1e30.
struct complex_rows {
    explicit complex_rows(float start_min = 1e10f, float start_max = -1e10f) : x_min(start_min), x_max(start_max) {}

    std::vector<float> x;
    std::vector<float> real;
    std::vector<float> imaginary;
    float x_min;
    float x_max;

    std::size_t size() const { return x.size(); }
    // A row whose x was read; it counts for the range.
    void add(float xv, float re, float im)
    {
        x.push_back(xv);
        real.push_back(re);
        imaginary.push_back(im);
        track(xv);
    }
    void track(float xv)
    {
        if (xv < x_min)
            x_min = xv;
        if (xv > x_max)
            x_max = xv;
    }
};

inline const QString zero_interval_message = QStringLiteral("Problem with xy-import: data interval is zero!");
inline const QString complex_field_type = QStringLiteral("Field of complex numbers");

class nv_generic_complex_field : public spectra::nv_generic_field {
public:
    static constexpr const char* complex_window_kind = "Tv_generic_complex_field";

    explicit nv_generic_complex_field(const QString& name);

    // Fields, in declaration order (behind the field base's).
    float x_min = 200.0f;
    float x_max = 2500.0f;
    std::vector<float> real_part;       // always number_of_points long
    std::vector<float> imaginary_part;  // always number_of_points long
    graphics::xy_plotparameter_object real_plot;
    graphics::xy_plotparameter_object saved_real_plot;
    graphics::xy_plotparameter_object imaginary_plot;
    graphics::xy_plotparameter_object saved_imaginary_plot;
    std::int32_t x_columnsize = 10;
    std::int32_t x_decimals = 5;
    std::int32_t real_columnsize = 10;
    std::int32_t real_decimals = 5;
    std::int32_t imaginary_columnsize = 10;
    std::int32_t imaginary_decimals = 5;

    // Virtual operations, in slot order behind the field base's.
    virtual void edit_real_part_plotparameters();
    virtual void edit_imaginary_part_plotparameters();
    // File and workbook exchange; the formats answer these (unsupported / false until
    // a format is wired in).
    virtual import_result import_standard_file(const QString& file_name);
    virtual import_result import_data_table(const QString& file_name, int ignored, int header_lines);
    virtual import_result import_customer_format_1(const QString& file_name);
    virtual import_result import_from_workbook(objects::workbook_cells* workbook);
    virtual import_result import_standard_file_with_x(const QString& file_name);
    virtual bool export_standard_file(const QString& file_name);
    virtual bool export_nanocalc_file(const QString& file_name);
    virtual bool export_eps_table(const QString& file_name, int x_decimals, int real_decimals,
                                  int imaginary_decimals);
    virtual bool export_table(const QString& file_name);
    virtual bool export_ddscat_file(const QString& file_name);
    virtual bool write_ddscat_table(const QString& file_name, int x_decimals, int real_decimals,
                                    int imaginary_decimals);
    virtual bool export_real_part_binary(const QString& file_name);
    virtual bool export_imaginary_part_binary(const QString& file_name);
    virtual void export_to_workbook();
    // Modes: 0 everything, 1 only the unit, 2 only the point count (and the unit).
    virtual range_choice range_dialog(int mode);
    virtual void set_axis_texts_from_unit();
    virtual float x_at_index(int i);
    virtual float real_at_index(int i);
    virtual float imaginary_at_index(int i);
    // Linear interpolation at a wavenumber (1/cm); see the .cpp for the end rules.
    virtual complex_value value_at_wavenumber(float wavenumber);
    virtual complex_value value_at(float wavenumber);

    // Overrides.
    void load_config(basics::byte_reader& stream) override;
    void store_config(basics::byte_writer& stream) override;
    void restore_graphics_parameters() override;
    void do_plot(graphics::drawing_device& canvas) override;
    void pan(int dx, int dy) override;  // behind the eight move_graphic_view_* operations
    void auto_scale_graphics() override;
    void key_zoom() override;
    void key_dezoom() override;
    void mouse_zoom(int x, int y, std::uint8_t shift) override;
    void mouse_dezoom(int x, int y, std::uint8_t shift) override;
    void rescale_graph(int x_zoom, int x_centre, int y_zoom, int y_centre) override;
    void edit_plotparameters() override;
    // v and h: the relative vertical and horizontal position (0 to 1) in the picture, in
    // that order.
    QString cursor_position(double v, double h) override;
    void show_window() override;
    double reasonable_field_width() override;
    double reasonable_field_height() override;
    bool fill_field(const QString& name, int count, std::vector<float>& out, std::uint8_t unit, float from,
                    float to) override;
    void set_number_of_points(int n) override;
    bool edit_range(int mode) override;
    void set_grid(int n, std::uint8_t unit, float x_min, float x_max) override;
    float wavenumber_at_index(int i) override;
    QString window_kind() const override;

    // Non-virtual.
    // Puts rows read by an import onto the grid. x_min and x_max become the tracked
    // range; the rows are ordered by x; with refine the point count follows the smallest
    // step (at most spectra::max_refined_points; a step that is not positive shows
    // zero_interval_message and keeps one point per row), without it the present count
    // stays. Both parts are interpolated linearly between neighbouring rows.
    void resample(complex_rows& rows, bool refine);
    // The positions of `count` equidistant points from `from` to `to` (in `unit`) as
    // wavenumbers, both ends included; one point lies at `from`.
    static std::vector<float> requested_wavenumbers(int count, std::uint8_t unit, float from, float to);

protected:
    bool centre_plots_at(int x, int y, long double factor);
    // The imaginary plot as drawn: in frame mode 0 the real plot's scales, in frame mode
    // 10 the real plot's x axis and y placement; other modes as it stands.
    void prepare_imaginary_plot();
    // Draws one curve of the grid with a plot.
    void draw_curve(const std::vector<float>& values, graphics::xy_plotparameter_object& plot);
    // imaginary_plot := real_plot with frame mode 0 and pen 2.
    void imaginary_follows_real();
    bool imaginary_has_own_scale() const { return imaginary_plot.frame_mode == 10; }
};

}  // namespace optics
