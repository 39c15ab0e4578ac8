// Feeds arbitrary bytes to the reader of the workbook's stream form (the "Binary dump"
// after its generation head). A refused stream must leave the book as it was; what loads
// must write a stream that loads again and writes the same bytes.
#include "platform/ui_services.h"
#include "workbook/sheet_book.h"

#include <cstdint>
#include <cstdlib>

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
    workbook::sheet_book book;
    book.set_number(0, 1, 1, 42);
    const QByteArray before = book.stream_form();
    QString error;
    if (!book.load_stream_form(bytes, error)) {
        if (error.isEmpty() || book.stream_form() != before)
            std::abort();
        return 0;
    }
    const QByteArray stored = book.stream_form();
    workbook::sheet_book again;
    if (!again.load_stream_form(stored, error) || again.stream_form() != stored)
        std::abort();
    // What loaded must also survive the file-neutral form and the display.
    for (int s = 0; s < book.sheet_count(); ++s)
        book.for_each_cell(s, [&](int r, int c) { (void)book.display_text(s, r, c); });
    workbook::sheet_book copy;
    copy.from_book_data(book.to_book_data());
    return 0;
}
