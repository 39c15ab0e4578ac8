/*
 * The base spectrum field object, which holds the point count, spectral unit, x zoom and weight.
 * It draws its plot into a window picture at the page's proportions and converts between its
 * spectral unit and wavenumbers. It saves and loads those fields after the base object's config,
 * and copies its plot to the clipboard as EMF, SVG and PNG. Both the window picture and the
 * clipboard draw through do_plot, against the area the drawing target holds at that moment.
 */
#include "spectra/nv_generic_field.h"

#include "basics/number_text.h"
#include "basics/units.h"
#include "graphics/drawing_target.h"
#include "graphics/plot_output.h"
#include "objects/workbook_cells.h"
#include "platform/platform.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSvgGenerator>

#include <cmath>

namespace spectra {

namespace {

// The logical coordinate space the clipboard drawing is laid out in; the SVG and PNG scale it down
// to clipboard_picture_size.
constexpr QSize clipboard_logical_size(10000, 6000);
// Pixel size of the SVG and PNG forms on the clipboard.
constexpr QSize clipboard_picture_size(1000, 600);

// The generator lives in an inner block, so painting is finished before buffer.data() is read. A
// failed painter start gives an empty array, and the clipboard copy then leaves out the SVG.
QByteArray svg_bytes(QSize pixels, QSize logical, const graphics::plot_drawing& draw)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(pixels);
        svg.setViewBox(QRect(QPoint(0, 0), logical));
        svg.setResolution(96);
        QPainter painter;
        if (!painter.begin(&svg))
            return {};
        graphics::draw_on_painter(painter, QRect(QPoint(0, 0), logical), draw);
        painter.end();
    }
    return buffer.data();
}

}  // namespace

nv_generic_field::nv_generic_field(const QString& name) : nv_generic_vekta_object(name)
{
    set_object_type(QStringLiteral("Generic field"));
}

// A negative count is stored as 0.
void nv_generic_field::set_number_of_points(int n) { number_of_points = n < 0 ? 0 : n; }

// The fallback is 96 when there is no GUI application, no primary screen, or a logical DPI that
// rounds to 0 or less.
int nv_generic_field::screen_pixels_per_inch()
{
    if (qGuiApp) {
        if (const QScreen* s = QGuiApplication::primaryScreen()) {
            const int r = int(std::lround(s->logicalDotsPerInchX()));
            if (r > 0)
                return r;
        }
    }
    return 96;
}

void nv_generic_field::draw_into_image(window_picture& picture)
{
    picture.clear();
    picture.set_stretched(true);
    const QSize size = picture.control_size();
    const int whole_width = size.width();
    const int whole_height = size.height();
    int left = 0, top = 0, width = whole_width, height = whole_height;

    // Keep the page's shape: cut the longer side, centred.
    const graphics::drawing_target_state& t = graphics::drawing_target();
    // The DPI cancels out of the ratio. Example: an 800x400 control with paper 210x297 mm (p ≈
    // 0.707) is wider than the page, so w = round(400*0.707) = 283 and left = (800-283)/2 = 258.
    if (width > 0 && height > 0 && t.paper_height_mm > 0) {
        const long double r = screen_pixels_per_inch();
        const long double w_mm = width / r * 25.4L;
        const long double h_mm = height / r * 25.4L;
        const long double p = (long double)t.paper_width_mm / t.paper_height_mm;
        if (w_mm / h_mm > p) {
            const int w = int(std::nearbyint(h_mm * p * width / w_mm));
            left += (width - w) / 2;
            width = w;
        } else {
            const int h = int(std::nearbyint(w_mm * height / p / h_mm));
            top += (height - h) / 2;
            height = h;
        }
    }
    const QRect area(left, top, width, height);
    // The picture area is stored so that later use can find where the plot sits in the control.
    picture_area_ = area;
    picture.paint([&](graphics::drawing_device& canvas) {
        graphics::scoped_drawing_target target(canvas, area);
        const basics::colour_value white = basics::rgb(255, 255, 255);
        canvas.set_pen({graphics::pen_style::solid, 1, white});
        canvas.set_brush(white);
        // The white fill covers the whole control, including the bands cut off beside the page
        // area, before do_plot draws.
        canvas.rectangle(QPointF(0, 0), QPointF(whole_width, whole_height));
        do_plot(canvas);
    });
}

// Base defaults: edit_range accepts, set_grid does nothing, and wavenumber_at_index always gives
// 1.
bool nv_generic_field::edit_range(int) { return true; }

void nv_generic_field::set_grid(int, std::uint8_t, float, float) {}

float nv_generic_field::wavenumber_at_index(int) { return 1.0f; }

// Example: 500 nm gives 20000 and 2 µm gives 5000; units without a case pass through unchanged.
float nv_generic_field::position_to_wavenumber(long double x) const
{
    switch (spectral_unit) {
    case basics::unit_nm: return float(1e7L / x);
    case basics::unit_ev: return float(x * 8065.0L);
    case basics::unit_micron: return float(1e4L / x);
    case basics::unit_thz: return float(x / 0.02998L);
    default: return float(x);
    }
}

// The result is a fractional grid index. For example, with the unit in nm, 20000 becomes 500 nm,
// and on a grid of 101 points from 400 to 800 that gives 25.
float nv_generic_field::grid_position(float wavenumber, int n, float low, float high)
{
    const float u = from_wavenumber(wavenumber);
    return float(((long double)u - low) / ((long double)high - low) * (n - 1));
}

float nv_generic_field::from_wavenumber(float wavenumber)
{
    const long double w = wavenumber;
    switch (spectral_unit) {
    case basics::unit_nm: return float(1e7L / w);
    case basics::unit_ev: return float(w / 8065.452L);
    case basics::unit_micron: return float(1e4L / w);
    case basics::unit_thz: return float(w * 0.02997925L);
    default: return wavenumber;
    }
}

// Unlike draw_into_image, this keeps the given rectangle's shape and paints no white background.
void nv_generic_field::draw_into_image_area(window_picture& picture, int left, int top, int right, int bottom)
{
    picture.clear();
    const QRect area(left, top, right - left, bottom - top);
    picture_area_ = area;
    picture.paint([&](graphics::drawing_device& canvas) {
        graphics::scoped_drawing_target target(canvas, area);
        do_plot(canvas);
    });
}

// The read order must mirror store_config: base data, count, 4 reserved bytes, zoom, unit, weight,
// then one section-end byte that is read and discarded. A negative count becomes 0.
void nv_generic_field::load_config(basics::byte_reader& stream)
{
    nv_generic_vekta_object::load_config(stream);
    std::int32_t n = stream.i32();
    if (n < 0)
        n = 0;
    stream.skip(4);  // reserved
    zoom_x_axis = stream.u8();
    spectral_unit = stream.u8();
    spectrum_weight = stream.f32();
    stream.u8();  // section end
    // The subclass's arrays follow; a count the stream cannot back is refused here,
    // before anything is sized by it.
    stream.require(qsizetype(n) * stored_bytes_per_point);
    set_number_of_points(n);
}

void nv_generic_field::store_config(basics::byte_writer& stream)
{
    nv_generic_vekta_object::store_config(stream);
    stream.i32(number_of_points);
    stream.zeros(4);  // reserved
    stream.u8(zoom_x_axis);
    stream.u8(spectral_unit);
    stream.f32(spectrum_weight);
    // The section-end byte is written as 1; load_config reads it without checking its value.
    stream.u8(1);
}

void nv_generic_field::update_plot()
{
    // Nothing is redrawn while the object is being destroyed, or when its window is not a
    // field_window.
    if (destroying())
        return;
    if (auto* w = dynamic_cast<field_window*>(window()))
        draw_into_image(w->picture());
}

bool nv_generic_field::write_report(objects::workbook_cells* report_window, std::uint8_t level)
{
    if (!nv_generic_vekta_object::write_report(report_window, level))
        return false;
    // The four field lines are added only at level 1, and only after the base report succeeded.
    if (level == 1) {
        Report_line(QStringLiteral("Number of data points: ") + basics::format_int(number_of_points, 5));
        Report_line(QStringLiteral("Comment: ") + comment);
        Report_line(QStringLiteral("Spectral unit: ") + basics::unit_name(spectral_unit));
        Report_line(QStringLiteral("Spectrum weight: ") + basics::format_real(8, 3, spectrum_weight));
    }
    return true;
}

// The base plot is a red-outlined yellow rectangle over the target's page area.
void nv_generic_field::do_plot(graphics::drawing_device& canvas)
{
    const graphics::drawing_target_state& t = graphics::drawing_target();
    canvas.set_pen({graphics::pen_style::solid, 1, basics::rgb(255, 0, 0)});
    canvas.set_brush(basics::rgb(255, 255, 0));
    canvas.rectangle(QPointF(t.origin_x, t.origin_y),
                     QPointF(t.origin_x + t.page_width, t.origin_y + t.page_height));
}

void nv_generic_field::show_window() { nv_generic_vekta_object::show_window(); }

QString nv_generic_field::window_kind() const { return QString::fromLatin1(field_window_kind); }

void nv_generic_field::copy_graphic_to_clipboard()
{
    // The lambda draws on whatever device the drawing target holds when a renderer calls it, so
    // the same lambda serves all three renderings; with no device it draws nothing.
    const graphics::plot_drawing draw = [this] {
        if (graphics::drawing_device* device = graphics::drawing_target().device)
            do_plot(*device);
    };
    const QByteArray emf = graphics::render_emf(clipboard_logical_size, draw);
    const QByteArray svg = svg_bytes(clipboard_picture_size, clipboard_logical_size, draw);
    const QImage png = graphics::render_image(clipboard_picture_size, draw, false);
    QList<QPair<QString, QByteArray>> formats;
    // The EMF goes under two MIME names, the SVG only when it was produced, and the PNG is passed
    // separately as the image form.
    formats.append({QStringLiteral("image/emf"), emf});
    formats.append({QStringLiteral("image/x-emf"), emf});
    if (!svg.isEmpty())
        formats.append({QStringLiteral("image/svg+xml"), svg});
    platform::current().set_clipboard_formats(formats, png);
}

}  // namespace spectra
