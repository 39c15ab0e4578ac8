#pragma once
// The plot parameter record of a graph and its two axis records. Lengths are page
// millimetres; texts are stored and translated, display texts are what gets drawn.

#include "basics/byte_stream.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace graphics {

class axis_object {
public:
    QString axis_name;
    QString display_name;    // not stored
    std::int16_t decimals = 0;  // < 0: logarithmic, holding -1 - d for the former decimals d
    float minimum = 0;
    float maximum = 0;
    float tick_spacing = 0;  // 0: chosen at the next drawing
    float offset = 0;
    float length = 0;
    QString axis_text;
    QString unit_text;
    QString display_text;    // not stored
    QString display_unit;    // not stored
    float unit_factor = 0;
    float text_height = 0;

    // Copies every stored field (not the display texts).
    void copy(const axis_object& source);
    bool logarithmic() const { return decimals < 0; }
    // d >= 0 becomes -1 - d and back; nothing when the axis already has that kind.
    void set_logarithmic(bool on);

    void store(basics::byte_writer& w) const;  // variable form
    void load(basics::byte_reader& r);
};

// Size of the fixed record of *.2d files and of streams below generation 3.2.
constexpr int plot_record_2d_size = 2380;

class xy_plotparameter_object {
public:
    QString plot_name;
    QString title;
    QString display_name;    // not stored
    QString display_title;   // not stored
    float title_height = 0;
    std::int16_t frame_mode = 0;
    std::int16_t line_mode = 0;
    std::int16_t grid_line_mode = 0;
    std::int16_t pen_data = 0;
    std::int16_t pen_frame = 0;
    std::int16_t pen_grid = 0;
    axis_object x_axis;
    axis_object y_axis;
    QString extra_text;

    xy_plotparameter_object() = default;
    // Copies are deep: each record owns its axes.
    xy_plotparameter_object(const xy_plotparameter_object& other) { copy(other); }
    xy_plotparameter_object& operator=(const xy_plotparameter_object& other)
    {
        if (this != &other)
            copy(other);
        return *this;
    }

    void copy(const xy_plotparameter_object& source);
    // Display texts from the language table (current language column).
    void translate();
    // Display texts as stored (what drawing does while translation is off).
    void copy_display_texts();

    // Form chosen by current_generation (store) or file_generation (load).
    void store(basics::byte_writer& w) const;
    void load(basics::byte_reader& r);

    // The 2380-byte block; texts longer than 255 characters are cut.
    QByteArray to_old_form() const;
    // False (record unchanged) when the block is shorter than 2380 bytes.
    bool from_old_form(const QByteArray& block);
};

}  // namespace graphics
