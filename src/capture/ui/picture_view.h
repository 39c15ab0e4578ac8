#pragma once
// The picture of the capture window: shown 1:1 in device-independent pixels, so a
// position on the widget is a picture pixel at any screen scaling. Over it: the marks of
// the reference points and, when wanted, a loupe beside the cursor.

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
    void refresh(const QRect& area);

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
    void track(QPoint at);
    void paint_marks(class QPainter& p);
    void paint_loupe(class QPainter& p);

    const QImage* image_ = nullptr;
    std::vector<std::pair<int, QPoint>> marks_;
    bool loupe_on_ = false;
    bool cursor_inside_ = false;
    QPoint cursor_;
};

}  // namespace capture::ui
