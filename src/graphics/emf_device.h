#pragma once
// A device that writes an Enhanced Metafile (*.emf): pens, brushes, fonts, polylines,
// rectangles, ellipses, polygons, pixels and Unicode text with explicit character
// advances. Coordinates are logical units of the size the caller gives (spectrum windows
// use 10000 x 6000); the picture's physical size is given in millimetres.

#include "graphics/drawing_device.h"

#include "basics/byte_stream.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QSize>

#include <optional>
#include <vector>

namespace graphics {

class emf_device : public drawing_device {
public:
    // size_mm empty: as wide as the program's paper, height in proportion.
    explicit emf_device(QSize logical_size, QSizeF size_mm = {});

    void set_pen(const device_pen& pen) override;
    void set_brush(basics::colour_value colour) override;
    void set_hollow_brush() override;
    void move_to(QPointF p) override;
    void line_to(QPointF p) override;
    void rectangle(QPointF corner1, QPointF corner2) override;
    void ellipse(QPointF corner1, QPointF corner2) override;
    void polygon(const std::vector<QPointF>& points) override;
    void set_pixel(QPointF p, basics::colour_value colour) override;
    void set_font(const device_font& font) override;
    void set_text_colour(basics::colour_value colour) override;
    void text_out(QPointF p, const QString& text) override;
    QSizeF text_extent(const QString& text) override;
    void flush() override;

    // Ends the metafile and returns its bytes; the device accepts no drawing afterwards.
    QByteArray finish();
    // finish() written atomically to path; false when the file cannot be written.
    bool save(const QString& path);

    QSize logical_size() const { return size_; }

private:
    struct point32 { std::int32_t x, y; };
    void begin_record(std::uint32_t type);
    // A rectangle or ellipse record of the box between two corners.
    void box_record(std::uint32_t type, QPointF corner1, QPointF corner2);
    void end_record();
    void write_points_record(std::uint32_t type, const std::vector<point32>& pts);
    int new_handle();
    void select_object(std::uint32_t handle);
    void delete_handle(int handle);
    void ensure_pen();
    void ensure_brush();
    void ensure_font();
    void ensure_text_colour();

    QSize size_;
    QSizeF size_mm_;
    basics::byte_writer out_;
    qsizetype record_start_ = 0;
    std::uint32_t records_ = 0;
    std::vector<bool> handles_in_use_{true};  // index 0 stands for the metafile itself
    bool finished_ = false;
    QByteArray result_;

    device_pen pen_;
    std::optional<device_pen> written_pen_;
    int pen_handle_ = 0;
    std::optional<basics::colour_value> brush_;  // none: hollow
    bool brush_written_ = false;
    std::optional<basics::colour_value> written_brush_;
    int brush_handle_ = 0;
    device_font font_;
    std::optional<device_font> written_font_;
    int font_handle_ = 0;
    QFont qfont_;
    bool qfont_valid_ = false;
    basics::colour_value text_colour_ = 0;
    std::optional<basics::colour_value> written_text_colour_;

    std::vector<point32> pending_;
    QPointF current_;
    QImage measuring_image_{1, 1, QImage::Format_RGB32};
};

}  // namespace graphics
