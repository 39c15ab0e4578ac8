// Arbitrary bytes as an OLE2 compound file: opened, every stream listed and read. Either
// the opening fails with a message, or each stream reads whole (its stated size) or
// fails with a message; nothing is read past the bytes.
#include "basics/compound_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const basics::compound_file f = basics::compound_file::open(bytes);
    if (!f.ok()) {
        if (f.error().isEmpty())
            std::abort();
        return 0;
    }
    for (const QString& path : f.stream_paths()) {
        QString error;
        const auto s = f.read_stream(path, &error);
        if (!s && error.isEmpty())
            std::abort();
        if (s && s->size() > qsizetype(size))
            std::abort();
    }
    return 0;
}
