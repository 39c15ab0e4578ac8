// Instalo's control files: any bytes give lines and extension groups, never a crash.
#include "setup/control_files.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList lines =
        setup::control_lines(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const auto groups = setup::extension_groups(lines);
    if (groups.size() * 6 > lines.size())
        __builtin_trap();
    return 0;
}
