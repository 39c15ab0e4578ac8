// Feeds arbitrary bytes to the SOPRA readers (.nk in any of its spellings, .MAT). Whatever
// they return keeps one wavelength, n and k per row, in ascending order, positive and
// finite; a refused file says why.
#include "optics/formats/sopra_wild_format.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const optics::formats::nk_table t = optics::formats::read_sopra_wild(bytes);
    const std::size_t count = t.wavelength_um.size();
    if (t.n.size() != count || t.k.size() != count)
        std::abort();
    if (!t.ok && t.messages.isEmpty())
        std::abort();
    if (t.ok && count == 0)
        std::abort();
    for (std::size_t i = 0; i < count; ++i) {
        if (!(t.wavelength_um[i] > 0) || !std::isfinite(t.wavelength_um[i]))
            std::abort();
        if (i > 0 && t.wavelength_um[i] < t.wavelength_um[i - 1])
            std::abort();
    }
    return 0;
}
