// A whole spreadsheet file from arbitrary bytes through one reader (WORKBOOK_FUZZ_READER:
// read_xlsx, read_ods or read_xls): a book within the sheet limits or a message.
#include "workbook_fuzz_support.h"

#include <cstddef>
#include <cstdint>

// freexl 1.0.6 allocates a sheet's cell array again, dropping the first, when a damaged
// sheet runs on into the next one's dimensions. Nothing before the library can tell that
// without reading the BIFF stream itself; the loss is one array within its size limits, so
// only that library's leaks are let pass (its crashes and overruns are not).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfreexl.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = workbook_fuzz::write_input("input", bytes);
    workbook_fuzz::check(workbook::WORKBOOK_FUZZ_READER(path));
    return 0;
}
