// Any bytes either read as one sheet of cells within the sheet limits or give a message;
// a sheet that was read writes out and reads back to the same cells.
#include "workbook/formats/workbook_files.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const workbook::read_result r = workbook::read_tabbed_text_bytes(bytes);
    if (!r.ok()) {
        if (r.message.isEmpty()) std::abort();
        return 0;
    }
    if (r.book->sheets.size() != 1) std::abort();
    const auto& cells = r.book->sheets[0].cells;
    for (const auto& c : cells)
        if (c.row < 1 || c.row > workbook::max_rows || c.column < 1 || c.column > workbook::max_columns || c.text.isEmpty())
            std::abort();
    const workbook::read_result again = workbook::read_tabbed_text_bytes(workbook::tabbed_text_bytes(r.book->sheets[0]));
    if (!again.ok() || again.book->sheets[0].cells.size() != cells.size()) std::abort();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto& a = cells[i];
        const auto& b = again.book->sheets[0].cells[i];
        if (a.row != b.row || a.column != b.column || a.text != b.text || a.value != b.value) std::abort();
    }
    return 0;
}
