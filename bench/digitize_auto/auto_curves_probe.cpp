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

// Arguments are picture files. An optional --words-cache DIR applies to the pictures that follow
// it.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString words_cache;
    for (int i = 1; i < argc; ++i) {
        const QString file = QString::fromLocal8Bit(argv[i]);
        // "--words-cache" as the last argument has no DIR after it, so it falls through and is
        // taken as a picture name.
        if (file == QStringLiteral("--words-cache") && i + 1 < argc) {
            words_cache = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        // The truth file shares the folder and complete base name, so "plots/a.fig.png" looks for
        // "plots/a.fig.json".
        QFile truth_file(QFileInfo(file).path() + QLatin1Char('/') + QFileInfo(file).completeBaseName() +
                         QStringLiteral(".json"));
        // A picture with no readable truth file, or whose frame is not four numbers, is skipped
        // without printing a line.
        if (!truth_file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject truth = QJsonDocument::fromJson(truth_file.readAll()).object();
        const QJsonArray f = truth.value("frame").toArray();
        if (f.size() != 4)
            continue;
        const QImage image(file);
        QElapsedTimer timer;
        timer.start();
        // The words of a picture are kept beside it when asked (--words-cache DIR): the OCR
        // takes most of the time, and the curve finding is run again and again.
        capture::axes_result axes;
        // The cache name adds ".words.json" to the full file name, so "a.png" uses
        // "DIR/a.png.words.json". Without a cache folder the QFile has an empty name and is never
        // opened.
        QFile cached(words_cache.isEmpty() ? QString() : words_cache + QLatin1Char('/') + QFileInfo(file).fileName() + QStringLiteral(".words.json"));
        if (!words_cache.isEmpty() && cached.open(QIODevice::ReadOnly)) {
            // Each cached entry is [[x, y, width, height], text], the same shape written below.
            for (const QJsonValue& v : QJsonDocument::fromJson(cached.readAll()).array()) {
                const QJsonArray b = v[0].toArray();
                axes.words.push_back({QRect(b[0].toInt(), b[1].toInt(), b[2].toInt(), b[3].toInt()), v[1].toString()});
            }
        } else {
            // Without a cached entry the full axis calibration runs, but only its words are used.
            // ocr_seconds therefore covers either the cache read or the whole of find_axes.
            axes = capture::find_axes(image);
            if (!words_cache.isEmpty() && cached.open(QIODevice::WriteOnly)) {
                QJsonArray all;
                for (const capture::text_box& w : axes.words)
                    all.append(QJsonArray{QJsonArray{w.box.x(), w.box.y(), w.box.width(), w.box.height()}, w.text});
                cached.write(QJsonDocument(all).toJson(QJsonDocument::Compact));
            }
        }
        const double ocr_seconds = timer.nsecsElapsed() / 1e9;
        timer.restart();
        capture::curve_search search;
        // The truth frame is rounded inward: left and top up, right and bottom down. Edges 10.2,
        // 20.7, 300.9, 400.1 give the corners (11,21) and (300,400).
        search.frame = QRect(QPoint(int(std::ceil(f[0].toDouble())), int(std::ceil(f[1].toDouble()))),
                             QPoint(int(std::floor(f[2].toDouble())), int(std::floor(f[3].toDouble()))));
        search.words = axes.words;
        // The true ticks, as a calibrated axis gives them.
        for (const QJsonValue& t : truth.value("xticks").toArray())
            search.x_ticks.push_back(t[1].toDouble());
        for (const QJsonValue& t : truth.value("yticks").toArray())
            search.y_ticks.push_back(t[1].toDouble());
        // The background is measured inside the frame before the curves are searched.
        search.background = capture::frame_background(image, search.frame);
        const auto curves = capture::find_curves(image, search);
        QJsonArray out;
        for (const auto& c : curves) {
            QJsonArray px;
            for (const QPointF& p : c.pixels)
                px.append(QJsonArray{p.x(), p.y()});
            // "unsure" is true exactly when the curve's doubt text is not empty.
            out.append(QJsonObject{{"colour", c.colour.name()},
                                   {"name", c.name},
                                   {"style", capture::curve_style_name(c.kind)},
                                   {"pixels", px},
                                   {"unsure", !c.doubt.isEmpty()},
                                   {"doubt", c.doubt}});
        }
        // curve_seconds runs from the restart: frame, ticks, background, find_curves and building
        // the JSON.
        const QJsonObject o{{"file", file}, {"ocr_seconds", ocr_seconds},
                            {"curve_seconds", timer.nsecsElapsed() / 1e9}, {"curves", out}};
        std::printf("%s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
    }
    return 0;
}
