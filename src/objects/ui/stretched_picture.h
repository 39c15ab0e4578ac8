#pragma once
// A picture shown stretched over the whole control, drawn from a buffer so that exposing
// the window never redraws the graph itself. Object windows show their object's page in
// it; a mouse position on the control is a pixel of a picture of the control's size.

#include <QImage>
#include <QWidget>

namespace objects::ui {

class stretched_picture : public QWidget {
    Q_OBJECT
public:
    explicit stretched_picture(QWidget* parent = nullptr);

    void set_image(const QImage& image);
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

}  // namespace objects::ui
