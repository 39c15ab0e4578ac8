// Feeds arbitrary bytes to the dielectric function's file loading: the old *.idf layout
// when the first 31 bytes name it, the configuration stream otherwise. Whatever loads
// from a stream must store, and what it stores must load and store to the same bytes;
// the arrays always keep the point count, and the derived views stay computable.
#include "basics/generation.h"
#include "objects/configuration.h"
#include "optics/idf_file.h"
#include "optics/nv_dielectric_function.h"
#include "platform/ui_services.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check_sizes(const optics::nv_dielectric_function& f)
{
    const std::size_t n = std::size_t(f.number_of_points);
    for (const auto* a : {&f.real_part, &f.imaginary_part, &f.n_array, &f.k_array, &f.alpha_array, &f.loss_array})
        if (a->size() != n)
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ui::noninteractive_ui_services quiet = [] {
        ui::noninteractive_ui_services s;
        s.quiet = true;
        return s;
    }();
    static const bool installed = (ui::install(&quiet), true);
    (void)installed;

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    optics::nv_dielectric_function f(QStringLiteral("fuzz"));
    basics::file_generation = basics::program_generation;
    const bool loaded = f.load_configuration_bytes(bytes);
    check_sizes(f);
    if (loaded) {
        const std::int32_t loaded_view = f.view;
        for (int v : {1, 2, 3}) {
            f.view = v;
            f.compute_view_arrays();
        }
        double out = 0;
        f.evaluate_property_text(QStringLiteral("n at 2 eV"), out);
        if (!optics::is_idf_layout(bytes) && basics::file_generation <= basics::program_generation) {
            f.view = loaded_view;
            basics::generation_override g(basics::file_generation);
            optics::nv_dielectric_function again(QStringLiteral("fuzz"));
            const QByteArray first = objects::configuration_bytes(f);
            if (!again.load_configuration_bytes(first))
                std::abort();
            check_sizes(again);
            if (objects::configuration_bytes(again) != first)
                std::abort();
        }
    }
    return 0;
}
