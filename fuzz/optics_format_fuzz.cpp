// Arbitrary bytes through the reader of one complex field format, looked up in the
// optics format registry by the tracto-cli name given at build time (OPTICS_FUZZ_FORMAT).
// The first byte picks the columns and header lines; questions take their presets.
// Afterwards the dielectric function must be whole: both parts as long as the point
// count, finite limits, and no grid the input could not back.
#include "optics/formats/complex_format_registry.h"
#include "optics/nv_dielectric_function.h"
#include "platform/ui_services.h"
#include "spectra/xy_resampling.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#ifndef OPTICS_FUZZ_FORMAT
#error "OPTICS_FUZZ_FORMAT names the format (its tracto-cli name)"
#endif

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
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
    static const optics::complex_format* format =
        optics::complex_format_by_cli_name(QStringLiteral(OPTICS_FUZZ_FORMAT));
    check(format && format->readable());
    const int selector = size > 0 ? data[0] : 0;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));

    optics::complex_options options;
    if (selector & 1) {
        options.real_column = selector / 2 % 5;
        options.imaginary_column = selector / 8 % 5;
    }
    options.header_lines = selector / 64;
    options.file_name = QStringLiteral("input.nk");

    optics::nv_dielectric_function d(QStringLiteral("fuzz"));
    spectra::preset_answers questions;
    optics::import_complex_bytes(d, *format, input, options, questions);
    check(d.number_of_points >= 0);
    check(d.real_part.size() == std::size_t(d.number_of_points));
    check(d.imaginary_part.size() == std::size_t(d.number_of_points));
    if (!format->load) {
        check(std::isfinite(d.x_min) && std::isfinite(d.x_max));
        // No text gives an infinity or a NaN, n and k squared included.
        for (std::size_t i = 0; i < d.real_part.size(); ++i)
            check(std::isfinite(d.real_part[i]) && std::isfinite(d.imaginary_part[i]));
        check(d.number_of_points <= 20 || std::size_t(d.number_of_points) <= size
              || d.number_of_points <= spectra::max_refined_points);
    }
    return 0;
}
