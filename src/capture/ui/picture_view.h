#pragma once
// The picture of the capture window, shown at a zoom factor (1: one picture pixel per
// device-independent pixel). A position on the widget names the picture pixel that is
// drawn under it, at every zoom and screen scaling. Over it: the marks of the reference
// points and, when wanted, a loupe beside the cursor.

#include <QImage>
#include <QWidget>

#include <utility>
#include <vector>

namespace capture::ui {

class picture_view : public QWidget {
    Q_OBJECT
public:
    explicit picture_view(QWidget* parent = nullptr);

    // The picture to show; the widget takes its size. The image is shared, not copied.
    void set_image(const QImage* image);
    // Repaints a part of the picture (picture pixels).
    void refresh(const QRect& area);

    // Zoom: picture pixels are shown `zoom` times enlarged; the widget takes the size of
    // the enlarged picture. The factor is kept within min_zoom..max_zoom.
    static constexpr double min_zoom = 1.0 / 16;
    static constexpr double max_zoom = 32;
    void set_zoom(double zoom);
    double zoom() const { return zoom_; }
    // The picture pixel drawn at a widget position, and the widget point at the centre of
    // a picture pixel.
    QPoint picture_pixel_at(QPointF widget_position) const;
    QPointF widget_point_of(QPoint picture_pixel) const;

    // Reference points (number 1-3, picture pixel), marked with their labels.
    void set_marks(const std::vector<std::pair<int, QPoint>>& marks);

    // The loupe: the neighbourhood of the cursor enlarged `loupe_zoom` times in a square of
    // `loupe_size` pixels, placed beside the cursor so that it never covers the pixel under it.
    void set_loupe_visible(bool on);
    bool loupe_visible() const { return loupe_on_; }
    static constexpr int loupe_size = 120;
    static constexpr int loupe_zoom = 4;
    // Where the loupe is drawn for the current cursor position (empty when hidden).
    QRect loupe_rect() const;

signals:
    void pressed(int X, int Y);
    void moved(int X, int Y);
    void released(int X, int Y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void track(QPoint at, QPoint widget_at);
    void paint_marks(class QPainter& p);
    void paint_loupe(class QPainter& p);
    void paint_zoomed(class QPainter& p, const QRect& exposed);
    QRect widget_rect_of(const QRect& picture_area) const;
    QRect mark_area(QPoint picture_pixel) const;
    QSize zoomed_size() const;
    QPoint event_pixel(QPointF widget_position) const;

    const QImage* image_ = nullptr;
    std::vector<std::pair<int, QPoint>> marks_;
    bool loupe_on_ = false;
    bool cursor_inside_ = false;
    QPoint cursor_;         // picture pixel under the cursor
    QPoint cursor_widget_;  // the cursor on the widget
    double zoom_ = 1.0;
};

}  // namespace capture::ui
