/*
 * Keeps one program-wide drawing target, pen table and dash-pattern table in file-local state, and
 * maps page millimetres to device pixels with them. set_drawing_target or scoped_drawing_target
 * chooses the device and the pixel area that stands for the paper, and pushes the current pen to
 * that device. select_pen and pen_pixel_width turn a pen record's hundredths of a millimetre into
 * pixels of that area. The mapping functions read the same state, so they follow whichever target
 * is set.
 */
#include "graphics/drawing_target.h"

#include <cmath>

namespace graphics {

namespace {

// Seventeen pens, matching pen_count: pen 0 is invisible, pens 1 to 8 are 0.6 mm wide and pens 9
// to 16 are 0.4 mm wide.
std::array<pen_record, pen_count> default_pens()
{
    using basics::rgb;
    const auto solid = pen_style::solid;
    return {{
        {pen_style::invisible, 1, rgb(0, 0, 0)},
        {solid, 60, rgb(0, 0, 0)},
        {solid, 60, rgb(255, 0, 0)},
        {solid, 60, rgb(0, 255, 0)},
        {solid, 60, rgb(0, 0, 255)},
        {solid, 60, rgb(255, 255, 0)},
        {solid, 60, rgb(0, 255, 255)},
        {solid, 60, rgb(200, 200, 200)},
        {solid, 60, rgb(255, 255, 255)},
        {solid, 40, rgb(0, 0, 0)},
        {solid, 40, rgb(192, 192, 192)},
        {solid, 40, rgb(0, 255, 0)},
        {solid, 40, rgb(0, 0, 255)},
        {solid, 40, rgb(255, 255, 0)},
        {solid, 40, rgb(0, 255, 255)},
        {solid, 40, rgb(200, 200, 200)},
        {solid, 40, rgb(255, 255, 255)},
    }};
}

std::array<std::vector<float>, 10> default_dash_patterns()
{
    // Entries 0 and 1 are empty, so those line modes have no dash pattern here.
    return {{
        {},
        {},
        {0.2f, 2.0f},
        {2.0f, 1.0f},
        {3.0f, 1.0f, 0.05f, 1.0f},
        {3.0f, 1.0f, 1.0f, 1.0f},
        {0.05f, 4.0f},
        {4.0f, 2.0f},
        {6.0f, 2.0f, 0.05f, 2.0f},
        {6.0f, 2.0f, 2.0f, 2.0f},
    }};
}

// These start from the same values that reset_drawing_target restores.
drawing_target_state target_state;
std::array<pen_record, pen_count> pens = default_pens();
std::array<std::vector<float>, 10> patterns = default_dash_patterns();

void apply_pen(int index)
{
    // With no device there is nothing to set; set_drawing_target applies the pen once a device
    // arrives.
    if (!target_state.device)
        return;
    // index is not range-checked here; both callers keep it within 0 to pen_count - 1.
    const pen_record& p = pens[std::size_t(index)];
    target_state.device->set_pen({p.style, pen_pixel_width(p.width), p.colour});
}

}  // namespace

drawing_target_state& drawing_target() { return target_state; }
std::array<pen_record, pen_count>& pen_table() { return pens; }
std::array<std::vector<float>, 10>& dash_patterns() { return patterns; }

void reset_drawing_target()
{
    // The device pointer goes back to null, so no pen is pushed anywhere.
    target_state = drawing_target_state{};
    pens = default_pens();
    patterns = default_dash_patterns();
}

void set_drawing_target(drawing_device* device, const QRect& area)
{
    // device may be null when a scope restores an unset target; apply_pen then does nothing.
    target_state.device = device;
    target_state.origin_x = area.left();
    target_state.origin_y = area.top();
    target_state.page_width = area.width();
    target_state.page_height = area.height();
    // The pen is reapplied even when it is unchanged, because its pixel width depends on the new
    // page_width.
    if (target_state.current_pen >= 0 && target_state.current_pen < pen_count)
        apply_pen(target_state.current_pen);
}

scoped_drawing_target::scoped_drawing_target(drawing_device& device, const QRect& area)
    : device_(target_state.device),
      area_(target_state.origin_x, target_state.origin_y, target_state.page_width,
            target_state.page_height)
{
    set_drawing_target(&device, area);
}

scoped_drawing_target::~scoped_drawing_target()
{
    // Flushes the device being left, so its pending lines are drawn before the target moves back.
    if (target_state.device)
        target_state.device->flush();
    set_drawing_target(device_, area_);
}

void select_pen(int index)
{
    if (index < 0 || index >= pen_count || index == target_state.current_pen)
        return;
    target_state.current_pen = index;
    apply_pen(index);
}

int pen_pixel_width(int width_hundredths_mm)
{
    // Example: 297 mm paper over 10000 pixels gives 0.0297 mm per pixel, so width 60 becomes
    // round(60 / 0.0297 / 100) = 20 pixels; over 500 pixels it rounds to 1.
    const double mm_per_pixel = target_state.paper_width_mm / double(target_state.page_width);
    const double w = std::round(width_hundredths_mm / mm_per_pixel / 100.0);
    if (!(w >= 1))  // also a page of zero width
        return 1;
    // A zero paper width makes w infinite, and it lands on this cap.
    return w > 1e6 ? 1000000 : int(w);
}

double pixel_x(double x_mm)
{
    return target_state.page_width * x_mm / target_state.paper_width_mm + target_state.origin_x;
}

double pixel_y(double y_mm)
{
    // y is flipped: 0 mm maps to the bottom edge (page_height + origin_y) and paper_height_mm to
    // origin_y; with height 300 and 210 mm paper, 105 mm gives 150.
    return (1.0 - y_mm / target_state.paper_height_mm) * target_state.page_height +
           target_state.origin_y;
}

QPointF pixel_at(double x_mm, double y_mm) { return {pixel_x(x_mm), pixel_y(y_mm)}; }

double mm_x(double px)
{
    return (px - target_state.origin_x) / target_state.page_width * target_state.paper_width_mm;
}

double mm_y(double py)
{
    return (1.0 - (py - target_state.origin_y) / target_state.page_height) *
           target_state.paper_height_mm;
}

double mm_per_pixel_x() { return target_state.paper_width_mm / double(target_state.page_width); }

QRect fit_area_to_paper(const QRect& area)
{
    // Empty areas and a non-positive or NaN paper height are returned unchanged, which also keeps
    // p from dividing by zero.
    if (area.width() <= 0 || area.height() <= 0 || !(target_state.paper_height_mm > 0))
        return area;
    // Example: 297 x 210 mm paper gives p ≈ 1.414; an 800 x 400 area is wider than that, so w =
    // lround(400 × 1.414) = 566 and the left edge moves by (800 − 566) / 2 = 117.
    const double p = double(target_state.paper_width_mm) / target_state.paper_height_mm;
    QRect r = area;
    if (double(area.width()) / area.height() > p) {
        const int w = int(std::lround(area.height() * p));
        r.setLeft(area.left() + (area.width() - w) / 2);
        r.setWidth(w);
    } else {
        // A 400 x 400 area takes this branch: h = lround(400 / 1.414) = 283, and the top moves
        // down by 58.
        const int h = int(std::lround(area.width() / p));
        r.setTop(area.top() + (area.height() - h) / 2);
        r.setHeight(h);
    }
    return r;
}

}  // namespace graphics
