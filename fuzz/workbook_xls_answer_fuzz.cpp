// The .xls helper program's answer, as the programs read it back: a book within the sheet
// limits or a message; a book read writes out as an answer that reads back to the same book
// (not the same bytes: texts that are not UTF-8 and unused value bytes come out cleaned).
#include "workbook_fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const workbook::read_result r = workbook::read_child_answer(bytes, QStringLiteral("input.xls"));
    workbook_fuzz::check(r);
    if (r.ok()) {
        const QByteArray again = workbook::child_answer(r);
        const workbook::read_result back = workbook::read_child_answer(again, QStringLiteral("input.xls"));
        if (!back.ok() || workbook::child_answer(back) != again)
            std::abort();
    }
    return 0;
}
