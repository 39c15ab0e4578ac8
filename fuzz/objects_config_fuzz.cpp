// Feeds arbitrary bytes to the configuration loader: the head, the core section and a
// data section with a count, values, a plot parameter record and a text. Whatever loads
// must store, and what it stores must load and store to the same bytes; the 2380-byte
// plot block is read from the front as well.
#include "basics/generation.h"
#include "graphics/plot_parameters.h"
#include "objects/configuration.h"
#include "objects/nv_generic_vekta_object.h"
#include "platform/ui_services.h"
#include "test_objects.h"

#include <cstdint>
#include <cstdlib>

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
    test_objects::sample_object o(QStringLiteral("fuzz"));
    if (objects::load_configuration_bytes(o, bytes)) {
        // Store in the form of the file just read; that must load and store to the same bytes.
        basics::generation_override g(basics::file_generation);
        const QByteArray stored = objects::configuration_bytes(o);
        test_objects::sample_object again(QStringLiteral("fuzz"));
        if (!objects::load_configuration_bytes(again, stored) || objects::configuration_bytes(again) != stored)
            std::abort();
    }
    graphics::xy_plotparameter_object p;
    p.from_old_form(bytes);
    return 0;
}
