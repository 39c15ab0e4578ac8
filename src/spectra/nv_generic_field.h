#pragma once
// The base of every field over a spectral axis (real spectra, complex fields): point
// count, comment, spectral unit, weight, and the operations every field answers: grid
// and range, wavenumber positions, drawing into its window's picture, the clipboard.

#include "objects/nv_generic_vekta_object.h"
#include "spectra/field_window.h"

#include <QRect>
#include <QString>

#include <cstdint>

namespace spectra {

class nv_generic_field : public objects::nv_generic_vekta_object {
public:
    static constexpr const char* field_window_kind = "Tv_generic_field";

    explicit nv_generic_field(const QString& name);

    // Fields, in declaration order.
    std::int32_t number_of_points = 20;
    QString comment;
    std::uint8_t zoom_x_axis = 1;     // keyboard zoom acts on x (1) or y (0)
    std::uint8_t spectral_unit = 5;   // unit code, 5 = none
    float spectrum_weight = 1.0f;

    // Virtual operations, in slot order behind the core's.
    // Negative counts are taken as 0.
    virtual void set_number_of_points(int n);
    virtual void draw_into_image(window_picture& picture);
    // Accepted flag; the base shows nothing.
    virtual bool edit_range(int mode);
    virtual void set_grid(int n, std::uint8_t unit, float x_min, float x_max);
    virtual void recalculate() {}
    virtual float wavenumber_at_index(int i);
    virtual float from_wavenumber(float wavenumber);
    virtual void draw_into_image_area(window_picture& picture, int left, int top, int right, int bottom);
    virtual void data_to_clipboard() {}
    virtual void data_from_clipboard() {}

    // Overrides of the core.
    void load_config(basics::byte_reader& stream) override;
    void store_config(basics::byte_writer& stream) override;
    void update_plot() override;
    bool write_report(objects::workbook_cells* report_window, std::uint8_t level) override;
    void do_plot(graphics::drawing_device& canvas) override;
    void show_window() override;
    QString window_kind() const override;

    // Non-virtual.
    // The plot as an enhanced metafile of 10000 x 6000 units on the clipboard, with SVG
    // and PNG forms beside it for programs that read no EMF.
    void copy_graphic_to_clipboard();

    // The drawing area of the last draw_into_image / draw_into_image_area (picture
    // pixels); empty before the first. Mouse positions on the picture map through it.
    QRect picture_area() const { return picture_area_; }

    // Pixels per inch of the screen along x (96 without a screen).
    static int screen_pixels_per_inch();

protected:
    // A grid position x in the field's unit as a wavenumber, by the whole unit byte: nm
    // 1e7/x, eV 8065 x, micron 1e4/x, THz x/0.02998, anything else x.
    float position_to_wavenumber(long double x) const;
    // Where a wavenumber lies among n grid points from `low` (0) to `high` (n - 1).
    float grid_position(float wavenumber, int n, float low, float high);

    // Bytes each point takes in the subclass's configuration section; a loaded count
    // is checked against the bytes left before the arrays are sized.
    int stored_bytes_per_point = 0;

private:
    QRect picture_area_;
};

}  // namespace spectra
