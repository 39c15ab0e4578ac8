#include "capture/ocr.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <dlfcn.h>

#include <algorithm>
#include <memory>

namespace capture::ocr {
namespace {

constexpr qint64 max_pixels = 30'000'000;  // beyond this the engine's memory grows too much
constexpr int max_side = 20000;

// One engine per thread: Tesseract's API object is not shared between threads, and loading
// the English model costs far more than a recognition of a label.
struct engine {
    std::unique_ptr<tesseract::TessBaseAPI> api;
    bool tried = false;
    bool ok = false;
};

// Tesseract parallelises small steps with OpenMP, whose waiting threads spin: on two
// cores that cost three to four times the processor time of one thread (and much more
// under load). Our labels are tiny, so its parallel regions run on one thread. The
// OpenMP runtime is the engine's dependency; it is looked up, not linked. The setting
// belongs to the calling thread, as the engine does.
void run_engine_single_threaded() {
    using set_levels = void (*)(int);
    static const auto set = reinterpret_cast<set_levels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    if (set)
        set(0);
}

tesseract::TessBaseAPI* get_engine() {
    thread_local engine e;
    if (!e.tried) {
        e.tried = true;
        run_engine_single_threaded();
        e.api = std::make_unique<tesseract::TessBaseAPI>();
        e.ok = e.api->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) == 0;
        if (e.ok) {
            e.api->SetVariable("debug_file", "/dev/null");
        }
    }
    return e.ok ? e.api.get() : nullptr;
}

// Grey pixels the engine reads; the image stays alive for the duration of one recognition.
QImage grey_of(const QImage& image) {
    return image.convertToFormat(QImage::Format_Grayscale8);
}

bool size_ok(const QImage& image) {
    return !image.isNull() && image.width() <= max_side && image.height() <= max_side &&
           qint64(image.width()) * image.height() <= max_pixels;
}

bool recognize(tesseract::TessBaseAPI* api, const QImage& grey, int timeout_ms) {
    api->SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    api->SetSourceResolution(100);
    tesseract::ETEXT_DESC monitor;
    monitor.set_deadline_msecs(timeout_ms);
    return api->Recognize(&monitor) == 0 && !monitor.deadline_exceeded();
}

}  // namespace

bool available() { return get_engine() != nullptr; }

std::vector<word> find_words(const QImage& image, int timeout_ms) {
    std::vector<word> out;
    auto* api = get_engine();
    if (!api || !size_ok(image) || image.width() < 4 || image.height() < 4) return out;
    const QImage grey = grey_of(image);
    api->SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
    api->SetVariable("tessedit_char_whitelist", "");
    if (recognize(api, grey, timeout_ms)) {
        std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
        if (it) {
            do {
                std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
                if (!text) continue;
                int l, t, r, b;
                if (!it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b)) continue;
                word w;
                w.box = QRect(QPoint(l, t), QPoint(r - 1, b - 1));
                w.text = QString::fromUtf8(text.get()).trimmed();
                w.confidence = it->Confidence(tesseract::RIL_WORD);
                if (!w.text.isEmpty()) out.push_back(std::move(w));
            } while (it->Next(tesseract::RIL_WORD));
        }
    }
    api->Clear();
    return out;
}

namespace {

QString read_crop(const QImage& crop, const QString& whitelist, double scale, float* confidence,
                  int timeout_ms, tesseract::PageSegMode mode) {
    if (confidence) *confidence = 0;
    auto* api = get_engine();
    if (!api || crop.isNull() || crop.width() < 1 || crop.height() < 1) return {};
    if (!(scale >= 0.1 && scale <= 16)) scale = 1;
    const qint64 w = qint64(crop.width() * scale + 0.5), h = qint64(crop.height() * scale + 0.5);
    if (w < 1 || h < 1 || w > 8000 || h > 2000) return {};
    QImage grey = grey_of(crop);
    if (w != crop.width() || h != crop.height())
        grey = grey.scaled(int(w), int(h), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A white margin: the engine misreads glyphs that touch the border.
    const int pad = std::max(10, grey.height() / 2);
    QImage padded(grey.width() + 2 * pad, grey.height() + 2 * pad, QImage::Format_Grayscale8);
    padded.fill(255);
    for (int y = 0; y < grey.height(); ++y)
        std::copy_n(grey.constScanLine(y), grey.width(), padded.scanLine(y + pad) + pad);
    api->SetPageSegMode(mode);
    api->SetVariable("tessedit_char_whitelist", whitelist.toUtf8().constData());
    QString text;
    if (recognize(api, padded, timeout_ms)) {
        std::unique_ptr<char[]> t(api->GetUTF8Text());
        if (t) text = QString::fromUtf8(t.get()).trimmed();
        if (confidence) *confidence = float(api->MeanTextConf());
    }
    api->SetVariable("tessedit_char_whitelist", "");
    api->Clear();
    return text;
}

}  // namespace

QString read_line(const QImage& crop, const QString& whitelist, double scale, float* confidence,
                  int timeout_ms) {
    return read_crop(crop, whitelist, scale, confidence, timeout_ms, tesseract::PSM_SINGLE_LINE);
}

QString read_char(const QImage& crop, const QString& whitelist, double scale, float* confidence,
                  int timeout_ms) {
    return read_crop(crop, whitelist, scale, confidence, timeout_ms, tesseract::PSM_SINGLE_CHAR);
}

}  // namespace capture::ocr
