/*
 * Installs the file callbacks that link the sheet model to the file formats. The Excel hooks write
 * through write_xlsx and read through read_spreadsheet. The binary-dump pair converts between
 * book_data and the dump file through a temporary sheet_book, in both directions.
 */
#include "workbook/workbook_files_setup.h"

#include "workbook/formats/workbook_files.h"
#include "workbook/sheet_book.h"

namespace workbook {

void install_workbook_files()
{
    install_excel_format([](const QString& path, const book_data& book) { return write_xlsx(path, book).ok; },
                         [](const QString& path, book_data& book, QString& error) {
                             read_result r = read_spreadsheet(path);
                             // On a failed read only the message is passed back, and the caller's
                             // book is left as it was.
                             if (!r.ok()) {
                                 error = r.message;
                                 return false;
                             }
                             book = std::move(*r.book);
                             return true;
                         });
    set_binary_dump_io({
        [](const QString& path) {
            read_result r;
            sheet_book book;
            // On failure r.book stays unset and only the message is filled.
            if (book.load_binary_dump(path))
                r.book = book.to_book_data();
            else
                r.message = QStringLiteral("The binary dump \"%1\" cannot be read.").arg(path);
            return r;
        },
        [](const QString& path, const book_data& data) {
            write_result r;
            sheet_book book;
            book.from_book_data(data);
            r.ok = book.save_binary_dump(path);
            // The path is recorded whether or not the save worked, so a failure message can name
            // it.
            r.path = path;
            if (!r.ok)
                r.message = QStringLiteral("The file \"%1\" cannot be written.").arg(path);
            return r;
        },
    });
}

}  // namespace workbook
