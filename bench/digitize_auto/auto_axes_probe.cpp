// Runs the automatic axis calibration on pictures and prints one JSON line per picture
// (for bench/digitize_auto/score.py).
#include "capture/auto_axes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

QJsonObject axis_json(const capture::axis_fit& f) {
    QJsonObject o{{"ok", f.ok}, {"log", f.log}, {"a", f.a}, {"b", f.b}, {"inliers", f.inliers},
                  {"residual_px", f.residual_px}, {"reason", f.reason}};
    QJsonArray t;
    // Each tick becomes a two-element [pixel, value] array, in the fit's order.
    for (const auto& [px, v] : f.ticks) t.append(QJsonArray{px, v});
    o["ticks"] = t;
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        QElapsedTimer timer;
        // Time per picture covers loading the image as well as find_axes.
        timer.start();
        const QImage image(QString::fromLocal8Bit(argv[i]));
        const auto r = capture::find_axes(image);
        const QRect f = r.frame;
        // An invalid frame is written as JSON null, a valid one as its left, top, right and bottom
        // edges.
        QJsonObject o{{"file", QString::fromLocal8Bit(argv[i])},
                      {"seconds", timer.nsecsElapsed() / 1e9},
                      {"frame", f.isValid() ? QJsonArray{f.left(), f.top(), f.right(), f.bottom()}
                                            : QJsonValue()},
                      {"words", int(r.words.size())},
                      {"x", axis_json(r.x)},
                      {"y", axis_json(r.y)}};
        std::printf("%s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
        // Flushing after every line lets a reading script see each result while later pictures are
        // still being processed.
        std::fflush(stdout);
    }
    return 0;
}
