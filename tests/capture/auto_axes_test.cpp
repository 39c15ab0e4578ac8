// Automatic axis calibration: the committed figures calibrate within half a pixel per tick
// mark; odd pictures abstain with a reason per axis, quickly.
#include "capture/auto_axes.h"

#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <gtest/gtest.h>

#include <ctime>

#include <cmath>
#include <future>
#include <random>

namespace {

// truth is the parsed JSON for one figure, and its "file" names the image. The worker threads fill
// found and seconds.
struct figure_case {
    QString name;
    QJsonObject truth;
    capture::axes_result found;
    double seconds = 0;
};

// The processor time of this thread, which does all the work: bounds on it hold on a
// loaded machine too.
double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

capture::axes_result timed_find(const QImage& image, double* seconds) {
    // Only find_axes is timed, not the loading of the image.
    const double start = thread_seconds();
    auto r = capture::find_axes(image);
    *seconds = thread_seconds() - start;
    return r;
}

// The marks' average place of every labelled tick is within 0.5 px of the fit.
void expect_axis(const QString& fig, const char* axis, const QJsonObject& truth,
                 const capture::axis_fit& fit) {
    SCOPED_TRACE(qPrintable(fig + " " + axis));
    ASSERT_TRUE(fit.ok) << qPrintable(fit.reason);
    // truth[axis]["log"] marks a log axis. truth[axis + "ticks"] lists ticks, each holding the
    // value at index 0 and the pixel position at index 2.
    const bool log = truth[axis].toObject()["log"].toBool();
    EXPECT_EQ(fit.log, log);
    EXPECT_GE(fit.inliers, 3);
    EXPECT_LE(fit.residual_px, 0.5);
    const auto ticks = truth[QString(axis) + "ticks"].toArray();
    ASSERT_GE(ticks.size(), 3);
    for (const auto& tv : ticks) {
        const auto tk = tv.toArray();
        const double v = tk[0].toDouble(), px = tk[2].toDouble();
        // The fit maps a pixel to a value as t = a + b·px, where t is log10 of the value on a log
        // axis, so the expected pixel is (t − a)/b.
        const double t = log ? std::log10(v) : v;
        EXPECT_NEAR((t - fit.a) / fit.b, px, 0.5) << "tick " << v;
    }
}

TEST(AutoAxes, CalibratesTheCommittedFigures) {
    const QDir dir(test_support::data_file("capture/auto"));
    std::vector<figure_case> cases;
    for (const auto& json : dir.entryList({"fig_*.json"}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(json));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        figure_case c;
        c.truth = QJsonDocument::fromJson(f.readAll()).object();
        c.name = c.truth["file"].toString();
        cases.push_back(c);
    }
    // At least 12 figures must be found, so an empty or partial data folder fails rather than
    // passing with nothing checked.
    ASSERT_GE(cases.size(), 12u);
    // Two threads: each has its own engine, as the window's worker and the CLI may.
    QElapsedTimer total;
    total.start();
    // One thread takes the even indices and the other the odd ones, so each writes different
    // elements of cases, and the vector is never resized while they run.
    auto run = [&](size_t first) {
        for (size_t i = first; i < cases.size(); i += 2) {
            const QImage image(dir.filePath(cases[i].name));
            cases[i].found = timed_find(image, &cases[i].seconds);
        }
    };
    auto other = std::async(std::launch::async, run, 1);
    run(0);
    // Waits for the second thread and rethrows anything it threw.
    other.get();
    for (const auto& c : cases) {
        expect_axis(c.name, "x", c.truth, c.found.x);
        expect_axis(c.name, "y", c.truth, c.found.y);
        EXPECT_TRUE(c.found.frame.isValid()) << qPrintable(c.name);
        // The CPU time of each figure must stay below 4 s.
        EXPECT_LT(c.seconds, 4.0) << qPrintable(c.name);
    }
    // Records the wall-clock total as a property; it is not checked.
    RecordProperty("seconds", std::to_string(total.nsecsElapsed() / 1e9));
}

QImage blank(int w, int h, QImage::Format f = QImage::Format_RGB32) {
    QImage im(w, h, f);
    im.fill(Qt::white);
    return im;
}

// A frame with tick marks, and labels when asked (text as given, which may be wrong).
QImage framed(bool ticks, const QStringList& labels) {
    // The frame spans x 50 to 370 and y 20 to 250. Tick k sits at x = 50 + 80k and y = 250 − 57k,
    // so the y ticks run from 250 up to 22.
    QImage im = blank(400, 300);
    QPainter p(&im);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(50, 20, 320, 230);
    for (int k = 0; k < 5; ++k) {
        const int x = 50 + 80 * k, y = 250 - 57 * k;
        if (ticks) {
            p.drawLine(x, 250, x, 255);
            p.drawLine(45, y, 50, y);
        }
        // Ticks beyond the given labels are left unlabelled.
        if (k < labels.size()) {
            p.drawText(QRect(x - 30, 258, 60, 20), Qt::AlignHCenter | Qt::AlignTop, labels[k]);
            p.drawText(QRect(0, y - 10, 42, 20), Qt::AlignRight | Qt::AlignVCenter, labels[k]);
        }
    }
    return im;
}

// Every picture must fail on both axes, giving a reason that starts with "x axis" or "y axis",
// within 2 s of CPU time. The pictures range from null and single-pixel images to a 6000×5000
// monochrome image, noise, and frames whose ticks or labels do not make a scale.
TEST(AutoAxes, AbstainsOnOddPictures) {
    std::mt19937 rng(30);
    QImage noise(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, rng() & 0xffffff);
    QImage text = blank(400, 200);
    {
        QPainter p(&text);
        for (int k = 0; k < 6; ++k) p.drawText(10, 20 + 30 * k, QStringLiteral("Line %1: 3.14 2.71 1e3").arg(k));
    }
    QImage pie = blank(300, 300);
    {
        QPainter p(&pie);
        p.setBrush(Qt::blue);
        p.drawEllipse(20, 20, 260, 260);
    }
    QImage black = blank(300, 200);
    black.fill(Qt::black);
    const struct {
        const char* name;
        QImage image;
    } table[] = {
        {"null", QImage()},
        {"one pixel", blank(1, 1)},
        {"a thin strip", blank(4000, 3)},
        {"huge", blank(6000, 5000, QImage::Format_Mono)},
        {"white", blank(400, 300)},
        {"black", black},
        {"noise", noise},
        {"text only", text},
        {"pie", pie},
        {"frame without ticks", framed(false, {})},
        {"ticks without labels", framed(true, {})},
        {"labels that are words", framed(true, {"a", "b", "c", "d", "e"})},
        {"labels off any scale", framed(true, {"1", "7", "2", "9", "3"})},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        double seconds = 0;
        const auto r = timed_find(c.image, &seconds);
        EXPECT_FALSE(r.x.ok);
        EXPECT_FALSE(r.y.ok);
        EXPECT_TRUE(r.x.reason.startsWith("x axis")) << qPrintable(r.x.reason);
        EXPECT_TRUE(r.y.reason.startsWith("y axis")) << qPrintable(r.y.reason);
        EXPECT_LT(seconds, 2.0);
    }
}

// Labels drawn by Qt on an even scale, with a Unicode minus: calibrated, and the values run
// up the y axis.
TEST(AutoAxes, ReadsUnicodeMinusLabels) {
    // U+2212 is the Unicode minus sign, not the ASCII hyphen.
    const QString m = QChar(0x2212);
    const QImage im = framed(true, {m + "20", m + "10", "0", "10", "20"});
    const auto r = capture::find_axes(im);
    ASSERT_TRUE(r.x.ok) << qPrintable(r.x.reason);
    ASSERT_TRUE(r.y.ok) << qPrintable(r.y.reason);
    EXPECT_FALSE(r.x.log);
    // The labels run −20, −10, 0, 10, 20 over ticks k = 0 to 4, so 0 sits at x = 50 + 80·2 = 210
    // and −20 at x = 50. On the y axis, 20 sits at the top tick, 250 − 57·4 = 22.
    EXPECT_NEAR((0 - r.x.a) / r.x.b, 210, 0.5);
    EXPECT_NEAR((-20 - r.x.a) / r.x.b, 50, 0.5);
    EXPECT_NEAR((20 - r.y.a) / r.y.b, 22, 0.5);
}

}  // namespace
