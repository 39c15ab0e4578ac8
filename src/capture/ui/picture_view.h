#pragma once
// The picture of the capture window: shown 1:1 in device-independent pixels, so a
// position on the widget is a picture pixel at any screen scaling.

#include <QImage>
#include <QWidget>

namespace capture::ui {

class picture_view : public QWidget {
    Q_OBJECT
public:
    explicit picture_view(QWidget* parent = nullptr);

    // The picture to show; the widget takes its size. The image is shared, not copied.
    void set_image(const QImage* image);
    void refresh(const QRect& area);

signals:
    void pressed(int X, int Y);
    void moved(int X, int Y);
    void released(int X, int Y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const QImage* image_ = nullptr;
};

}  // namespace capture::ui
