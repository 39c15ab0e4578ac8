// Feeds arbitrary bytes to the configuration loader: the head, the core section and a
// data section with a count, values, a plot parameter record and a text. Whatever loads
// must store again; the 2380-byte plot block is read from the front as well.
#include "basics/generation.h"
#include "basics/stream_text.h"
#include "graphics/plot_parameters.h"
#include "objects/configuration.h"
#include "objects/nv_generic_vekta_object.h"
#include "platform/ui_services.h"

#include <cstdint>
#include <vector>

namespace {

class fuzz_object : public objects::nv_generic_vekta_object {
public:
    fuzz_object() : nv_generic_vekta_object(QStringLiteral("fuzz")) {}

    std::vector<float> values;
    graphics::xy_plotparameter_object plot;
    QString comment;

    void store_config(basics::byte_writer& stream) override
    {
        nv_generic_vekta_object::store_config(stream);
        stream.i32(std::int32_t(values.size()));
        for (float v : values)
            stream.f32(v);
        plot.store(stream);
        basics::write_stream_text(comment, stream);
        stream.u8(1);
    }

    void load_config(basics::byte_reader& stream) override
    {
        nv_generic_vekta_object::load_config(stream);
        const std::int32_t n = stream.i32();
        if (n < 0)
            throw basics::read_error("negative count");
        stream.require(qsizetype(n) * 4);
        values.assign(std::size_t(n), 0.0f);
        for (float& v : values)
            v = stream.f32();
        plot.load(stream);
        comment = basics::read_stream_text(stream);
        stream.u8();
    }
};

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
    fuzz_object o;
    if (objects::load_configuration_bytes(o, bytes)) {
        // Store in the form of the file just read, and read that back.
        basics::generation_override g(basics::file_generation);
        fuzz_object again;
        objects::load_configuration_bytes(again, objects::configuration_bytes(o));
    }
    graphics::xy_plotparameter_object p;
    p.from_old_form(bytes);
    return 0;
}
