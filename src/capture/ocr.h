#pragma once
// A small wrapper over Tesseract: word boxes of a picture and one line of a label crop.
// Bounded in time and picture size; each thread keeps its own engine.
#include <QImage>
#include <QRect>
#include <QString>
#include <vector>

namespace capture::ocr {

struct word {
    QRect box;  // in the picture's pixels
    QString text;
    float confidence = 0;  // 0..100
};

// False when the engine or its English data cannot be loaded.
bool available();

// Words found in sparse-text mode; empty for pictures over the size limit or on timeout.
std::vector<word> find_words(const QImage& image, int timeout_ms = 4000);

// Reads a crop as one line of text with only the characters of whitelist (all when empty),
// upscaled by scale first. Empty on failure or timeout.
QString read_line(const QImage& crop, const QString& whitelist, double scale = 1.0,
                  float* confidence = nullptr, int timeout_ms = 1000);

// The same for a crop of one glyph (the line mode often reads nothing of a lone glyph).
QString read_char(const QImage& crop, const QString& whitelist, double scale = 1.0,
                  float* confidence = nullptr, int timeout_ms = 1000);

}  // namespace capture::ocr
