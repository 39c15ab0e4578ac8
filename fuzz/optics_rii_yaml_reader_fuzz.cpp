// Feeds arbitrary bytes to the refractiveindex.info YAML reader, once onto the file's own
// points and once onto a fixed grid. The result keeps n and k per wavelength, ascending;
// a read file gives finite values, a refused one says why.
#include "optics/formats/rii_yaml_format.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void check(const optics::formats::nk_table& t)
{
    const std::size_t count = t.wavelength_um.size();
    if (t.ok) {
        if (count == 0 || t.n.size() != count || t.k.size() != count)
            std::abort();
        for (std::size_t i = 0; i < count; ++i)
            if (!std::isfinite(t.n[i]) || !std::isfinite(t.k[i]) || (i > 0 && t.wavelength_um[i] < t.wavelength_um[i - 1]))
                std::abort();
    } else if (t.messages.isEmpty()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    check(optics::formats::read_rii_yaml(bytes));
    check(optics::formats::read_rii_yaml(bytes, {0.2, 0.5876, 1.0, 10.0}));
    return 0;
}
