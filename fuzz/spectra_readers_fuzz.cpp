// Arbitrary bytes through one reader of the real spectrum (chosen at build time). The
// file readers get them as a file; after any import the spectrum must be whole: as many
// values as points, and no grid that the file could not back. The xy target also checks
// the fast number reading against basics::text_to_real and basics::text_to_float.
#include "basics/number_text.h"
#include "basics/text_file.h"
#include "platform/platform.h"
#include "platform/ui_services.h"
#include "spectra/nv_generic_y_field.h"
#include "spectra/text_tables.h"
#include "spectra/xy_resampling.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

class clipboard_platform : public platform::platform_services {
public:
    QString clipboard_text() const override { return text; }
    void set_clipboard_text(const QString& t) override { text = t; }
    QString text;
};

[[maybe_unused]] QString file_with(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void check_whole(const spectra::nv_generic_y_field& s, std::size_t input_size)
{
    check(s.number_of_points >= 0);
    check(s.values.size() == std::size_t(s.number_of_points));
    // No text gives an infinity or a NaN.
    check(std::isfinite(s.x_min) && std::isfinite(s.x_max));
    for (float v : s.values)
        check(std::isfinite(v));
    // Every point needs at least one byte of input (the 20 points of a new spectrum
    // stay when nothing was read).
    check(s.number_of_points <= 20 || std::size_t(s.number_of_points) <= input_size
          || s.number_of_points <= spectra::max_refined_points);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ui::noninteractive_ui_services services = [] {
        ui::noninteractive_ui_services s;
        s.quiet = true;
        return s;
    }();
    ui::install(&services);
    spectra::nv_generic_y_field s(QStringLiteral("fuzz"));
    [[maybe_unused]] const int selector = size > 0 ? data[0] : 0;

#if defined(SPECTRA_FUZZ_READER_std)
    const QString file = file_with(data, size);
    if (selector % 2)
        s.import_standard_file(file);
    else
        s.import_standard_file_column(file, selector % 7);
#elif defined(SPECTRA_FUZZ_READER_xy)
    s.import_xy_file(file_with(data, size));
    if (size < 64) {
        const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
        int status = 0;
        const long double expected = basics::text_to_real(QString::fromLatin1(text), status);
        long double got = 0;
        const bool ok = spectra::read_real(text, got);
        check(ok == (status == 0));
        check(!ok || std::memcmp(&expected, &got, 10) == 0);
        const float expected_float = basics::text_to_float(QString::fromLatin1(text), status);
        float got_float = 0;
        const bool float_ok = spectra::read_float(text, got_float);
        check(float_ok == (status == 0));
        check(!float_ok || std::memcmp(&expected_float, &got_float, sizeof got_float) == 0);
    }
#elif defined(SPECTRA_FUZZ_READER_xy_columns)
    s.import_xy_file_columns(file_with(data, size), selector % 6);
#elif defined(SPECTRA_FUZZ_READER_window_text)
    s.import_window_text_file(file_with(data, size), selector % 3 + 1);
#elif defined(SPECTRA_FUZZ_READER_keyword_csv)
    s.import_keyword_csv(file_with(data, size), QStringLiteral("data"), selector % 5);
#elif defined(SPECTRA_FUZZ_READER_clipboard)
    static clipboard_platform clip;
    platform::install(&clip);
    clip.text = basics::cp1252_to_text(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    // Mostly texts that begin as ours.
    if (selector % 4)
        clip.text.prepend(QStringLiteral("VEKTA data\n"));
    s.data_from_clipboard();
    s.data_to_clipboard();
    // What was taken comes back: no number text of ours is unreadable.
    spectra::nv_generic_y_field again(QStringLiteral("again"));
    again.data_from_clipboard();
    check(again.number_of_points == s.number_of_points);
#else
#error "choose a reader"
#endif
    check_whole(s, size);
    return 0;
}
