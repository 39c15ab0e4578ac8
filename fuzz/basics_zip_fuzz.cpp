// Arbitrary bytes as a zip container: the listing is checked, then every listed part is
// inflated. No part may inflate beyond its declared size, and a part that inflates must
// have exactly that size.
#include "basics/zip_archive.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    basics::zip_limits limits;
    limits.max_part_bytes = 1 << 24;
    limits.max_total_bytes = 1 << 25;
    const basics::zip_listing zip = basics::list_zip(bytes, limits);
    if (!zip.error.isEmpty() && !zip.parts.empty())
        std::abort();
    for (const basics::zip_part& part : zip.parts) {
        QByteArray out;
        QString error;
        const bool ok = basics::zip_part_bytes(bytes, part, out, error);
        if (ok ? std::uint64_t(out.size()) != part.inflated : (!out.isEmpty() || error.isEmpty()))
            std::abort();
    }
    return 0;
}
