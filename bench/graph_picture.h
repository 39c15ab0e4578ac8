/*
 * Returns a 4000 x 3000 RGB32 picture: a white fill, a 3-pixel black frame from (200, 200) to
 * (3800, 2800), eleven ticks every 360 pixels rising 30 pixels from its bottom edge, and a 4-pixel
 * blue sine that damps across the frame.
 */
#pragma once
// The digitizing benchmarks' picture: white page, black frame and ticks, a thick sine curve.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>

inline QImage graph_picture()
{
    QImage img(4000, 3000, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 3));
    p.drawRect(200, 200, 3600, 2600);
    for (int x = 200; x <= 3800; x += 360)
        p.drawLine(x, 2800, x, 2770);
    QPainterPath curve;
    for (int x = 200; x <= 3800; ++x) {
        // One full period over the 3600-pixel width (6.283 is about 2π), swinging up to 1000
        // pixels around y 1500 and shrinking by a factor e every 3000 pixels.
        const double y = 1500 - 1000 * std::sin((x - 200) / 3600.0 * 6.283) * std::exp(-(x - 200) / 3000.0);
        if (x == 200)
            curve.moveTo(x, y);
        else
            curve.lineTo(x, y);
    }
    p.setPen(QPen(Qt::blue, 4));
    p.drawPath(curve);
    return img;
}
