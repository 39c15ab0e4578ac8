// A whole spreadsheet file from arbitrary bytes through one reader (WORKBOOK_FUZZ_READER:
// read_xlsx, read_ods or read_xls): a book within the sheet limits or a message.
#include "workbook_fuzz_support.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = workbook_fuzz::write_input("input", bytes);
    workbook_fuzz::check(workbook::WORKBOOK_FUZZ_READER(path));
    return 0;
}
