/*
 * Reads a workbook file by its lowercased suffix: .bin through the book's own binary dump loader,
 * .txt through the tabbed-text reader and every other suffix through the spreadsheet reader, whose
 * data is then copied into the book.
 */
#include "headless/book_files.h"

#include "workbook/formats/workbook_files.h"

#include <QFileInfo>

namespace headless {

bool readable_book_extension(const QString& file_name)
{
    const QString e = QFileInfo(file_name).suffix().toLower();
    return e == QLatin1String("xlsx") || e == QLatin1String("ods") || e == QLatin1String("xls")
           || e == QLatin1String("txt") || e == QLatin1String("bin");
}

bool read_book(const QString& file_name, workbook::sheet_book& book, QString& error)
{
    const QString e = QFileInfo(file_name).suffix().toLower();
    if (e == QLatin1String("bin")) {
        // A failed dump load returns false and leaves error as it was.
        if (!book.load_binary_dump(file_name))
            return false;
    } else {
        const workbook::read_result r = e == QLatin1String("txt") ? workbook::read_tabbed_text(file_name)
                                                                  : workbook::read_spreadsheet(file_name);
        if (!r.ok()) {
            error = r.message;
            return false;
        }
        book.from_book_data(*r.book);
    }
    book.set_active_sheet(0);
    return true;
}

}  // namespace headless
