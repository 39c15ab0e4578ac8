// Runs the curve finding alone on pictures, inside the true frame given by their truth
// and ticks (FIG.json beside FIG), with the words the axis calibration's OCR finds; prints one JSON
// line per picture (for bench/digitize_auto/score_curves.py).
#include "capture/auto_axes.h"
#include "capture/auto_curves.h"
#include "capture/auto_digitize.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const QString file = QString::fromLocal8Bit(argv[i]);
        QFile truth_file(QFileInfo(file).path() + QLatin1Char('/') + QFileInfo(file).completeBaseName() +
                         QStringLiteral(".json"));
        if (!truth_file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject truth = QJsonDocument::fromJson(truth_file.readAll()).object();
        const QJsonArray f = truth.value("frame").toArray();
        if (f.size() != 4)
            continue;
        const QImage image(file);
        QElapsedTimer timer;
        timer.start();
        const capture::axes_result axes = capture::find_axes(image);
        const double ocr_seconds = timer.nsecsElapsed() / 1e9;
        timer.restart();
        capture::curve_search search;
        search.frame = QRect(QPoint(int(std::ceil(f[0].toDouble())), int(std::ceil(f[1].toDouble()))),
                             QPoint(int(std::floor(f[2].toDouble())), int(std::floor(f[3].toDouble()))));
        search.words = axes.words;
        // The true ticks, as a calibrated axis gives them.
        for (const QJsonValue& t : truth.value("xticks").toArray())
            search.x_ticks.push_back(t[1].toDouble());
        for (const QJsonValue& t : truth.value("yticks").toArray())
            search.y_ticks.push_back(t[1].toDouble());
        search.background = capture::frame_background(image, search.frame);
        const auto curves = capture::find_curves(image, search);
        QJsonArray out;
        for (const auto& c : curves) {
            QJsonArray px;
            for (const QPointF& p : c.pixels)
                px.append(QJsonArray{p.x(), p.y()});
            out.append(QJsonObject{{"colour", c.colour.name()},
                                   {"name", c.name},
                                   {"style", capture::curve_style_name(c.kind)},
                                   {"pixels", px}});
        }
        const QJsonObject o{{"file", file}, {"ocr_seconds", ocr_seconds},
                            {"curve_seconds", timer.nsecsElapsed() / 1e9}, {"curves", out}};
        std::printf("%s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
    }
    return 0;
}
