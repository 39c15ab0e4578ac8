// Arbitrary bytes through the reader of one spectrum format, looked up in the format
// registry by the tracto-cli name given at build time (SPECTRA_FUZZ_FORMAT). The first
// byte also picks the options (column, spectrum number, subfile, type, angle); questions take
// their presets. After any import the spectrum must be whole: as many values as points,
// and no grid that the file could not back. The xy target also checks the fast number
// reading against basics::text_to_real and basics::text_to_float, the clipboard target the round trip.
#include "basics/number_text.h"
#include "platform/platform.h"
#include "platform/ui_services.h"
#include "spectra/formats/spectrum_format_registry.h"
#include "spectra/nv_generic_y_field.h"
#include "spectra/text_tables.h"
#include "spectra/xy_resampling.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#ifndef SPECTRA_FUZZ_FORMAT
#error "SPECTRA_FUZZ_FORMAT names the format (its tracto-cli name)"
#endif

namespace {

class clipboard_platform : public platform::platform_services {
public:
    QString clipboard_text() const override { return text; }
    void set_clipboard_text(const QString& t) override { text = t; }
    QString text;
};

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void check_whole(const spectra::nv_generic_y_field& s, std::size_t input_size)
{
    // A zip container (.ProcSpec) inflates its bytes, by deflate's ratio at most.
    if (QLatin1StringView(SPECTRA_FUZZ_FORMAT) == QLatin1StringView("procspec"))
        input_size *= 1100;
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
    static const spectra::spectrum_format* format = spectra::format_by_cli_name(QStringLiteral(SPECTRA_FUZZ_FORMAT));
    check(format && format->read);
    const QLatin1StringView name(SPECTRA_FUZZ_FORMAT);
    const int selector = size > 0 ? data[0] : 0;
    QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    // Mostly clipboard texts that begin as ours.
    if (name == QLatin1StringView("clipboard") && selector % 4)
        input.prepend("VEKTA data\n");
    const QByteArrayView bytes(input);

    spectra::import_options options;
    if (selector % 2)
        options.column = selector % 7;
    options.spectrum = selector / 2 % 4;
    options.subfile = selector / 32 % 4;
    options.keyword = QStringLiteral("data");
    // WVASE32: a given type ("E" also takes the untagged rows) or the asked preset uT.
    if (selector & 8)
        options.spectrum_type = (selector & 32) ? QStringLiteral("E") : QStringLiteral("uT");
    options.angle = (selector & 16) ? -1.0f : 0.0f;
    options.file_name = QStringLiteral("input");

    if (format->looks_like)
        format->looks_like(bytes.first(std::min(bytes.size(), spectra::format_head_size)));

    spectra::nv_generic_y_field s(QStringLiteral("fuzz"));
    spectra::preset_answers questions;
    spectra::import_from_bytes(s, *format, bytes, options, questions);
    check_whole(s, size);

    if (name == QLatin1StringView("xy") && size < 64) {
        const QByteArray text(bytes.data(), bytes.size());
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
    if (name == QLatin1StringView("clipboard")) {
        static clipboard_platform clip;
        platform::install(&clip);
        s.data_to_clipboard();
        // What was taken comes back: no number text of ours is unreadable.
        spectra::nv_generic_y_field again(QStringLiteral("again"));
        again.data_from_clipboard();
        check(again.number_of_points == s.number_of_points);
    }
    return 0;
}
