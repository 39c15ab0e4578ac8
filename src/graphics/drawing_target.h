#pragma once
// The program-wide drawing target: which device is drawn on, which part of it stands for
// the paper, the pen table and the dash state. Everything is laid out in page millimetres
// (y growing upwards from the bottom edge of the paper) and mapped to device pixels last.
// One drawing at a time, on the user-interface thread.

#include "basics/colours.h"
#include "graphics/drawing_device.h"

#include <QPointF>
#include <QRect>

#include <array>
#include <vector>

namespace graphics {

constexpr int pen_count = 17;

struct pen_record {
    pen_style style = pen_style::solid;
    int width = 60;  // hundredths of a millimetre
    basics::colour_value colour = 0;
};

struct drawing_target_state {
    drawing_device* device = nullptr;
    int page_width = 500;
    int page_height = 300;
    int origin_x = 0;
    int origin_y = 0;
    float paper_width_mm = 297;
    float paper_height_mm = 210;
    int current_pen = 1;
    bool background_flag = true;
    // Position inside the current dash pattern.
    int dash_index = 0;
    float dash_remaining = 0;
    // Current position in page millimetres (where the last move or line ended).
    double current_x_mm = 0;
    double current_y_mm = 0;
};

drawing_target_state& drawing_target();
std::array<pen_record, pen_count>& pen_table();
// Element lengths (mm) of line modes 2 to 9, drawn and skipped alternately; entries 0,
// 1 and 10 are empty.
std::array<std::vector<float>, 10>& dash_patterns();

// Start values of target, pens and dash patterns (start-up and tests).
void reset_drawing_target();

// Makes device the target with the area that represents the whole paper. The current pen
// is applied to the new device at once (a fresh device has no pen of ours).
void set_drawing_target(drawing_device* device, const QRect& area);

// Sets a target for a scope and restores the previous device, area and pen afterwards.
class scoped_drawing_target {
public:
    scoped_drawing_target(drawing_device& device, const QRect& area);
    ~scoped_drawing_target();
    scoped_drawing_target(const scoped_drawing_target&) = delete;
    scoped_drawing_target& operator=(const scoped_drawing_target&) = delete;

private:
    drawing_device* device_;
    QRect area_;
};

// Makes pen `index` current on the device; indices outside 0..16 and the pen already
// current change nothing.
void select_pen(int index);
// Pen width in device pixels for a width in hundredths of a millimetre (at least 1).
int pen_pixel_width(int width_hundredths_mm);

// Page mapping.
double pixel_x(double x_mm);
double pixel_y(double y_mm);
QPointF pixel_at(double x_mm, double y_mm);
double mm_x(double pixel_x);
double mm_y(double pixel_y);
// Millimetres per pixel along x (text widths are converted with it).
double mm_per_pixel_x();

// Cuts an area to the paper's shape, keeping it centred (window pictures do this before
// drawing so that screen and paper share one layout).
QRect fit_area_to_paper(const QRect& area);

}  // namespace graphics
