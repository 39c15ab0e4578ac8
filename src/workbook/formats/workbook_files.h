#pragma once
// Reading and writing workbook files, and the open/save filter list of the workbook window.
// Every reader gives either a whole book or a message; every writer writes a complete file
// or leaves the target as it was. No library exception leaves these functions.

#include "workbook/book_data.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace workbook {

struct read_result {
    std::optional<book_data> book;
    QString message;  // why there is no book
    bool ok() const { return book.has_value(); }
};

struct write_result {
    bool ok = false;
    QString message;  // on failure, why; on success, empty or a note (e.g. renamed sheets)
    QString path;     // the file written
};

// Office Open XML (our own streaming reader). Formula cells keep "=" + the formula and the file's cached
// result; a number cell's text is the shortest text that reads back as the same number.
read_result read_xlsx(const QString& path);
// OpenDocument spreadsheet (our own streaming reader); formulas come back in the .xlsx syntax.
read_result read_ods(const QString& path);
// Legacy Excel workbooks (BIFF8, and BIFF5/7 of Excel 5 and 95) through our own reader over
// the compound-file reader: every cell's value, and formulas with their text where their
// tokens are ones the workbook calculates (otherwise their cached value).
read_result read_xls(const QString& path);
// Any of the three, told apart by the file's content, not its extension.
read_result read_spreadsheet(const QString& path);

// Office Open XML through libxlsxwriter; formulas with their values as cached results.
// Sheet names Excel refuses are mended (noted in the message).
write_result write_xlsx(const QString& path, const book_data& book);

// The tabbed text file: one sheet, one line per row (CR LF), fields separated by tabs,
// ISO 8859-1 ("ANSI"). Reading: each non-empty field is a cell's text as typed; a field that
// reads as a number (C locale) also gets that value. Writing: the active sheet; a formula
// with a value writes the value (as the file cannot calculate), characters beyond Latin-1
// become "?" and tabs or line breaks inside a text become spaces.
read_result read_tabbed_text(const QString& path);
read_result read_tabbed_text_bytes(const QByteArray& bytes);
write_result write_tabbed_text(const QString& path, const book_data& book);
QByteArray tabbed_text_bytes(const sheet_data& sheet);

// The open/save filter list, in the dialogs' order; the 1-based index selects the format.
// The designed six come first; then .xlsx, .ods (read only) and "All spreadsheets".
enum class file_kind { excel, excel_5, excel_4, tabbed_text, vts, binary_dump, excel_2007, opendocument, all_spreadsheets };
struct file_filter {
    int index;
    file_kind kind;
    QString caption;          // "Excel document"
    QString pattern;          // "*.xls"
    QString saved_extension;  // what a save writes: ".xlsx" for "Excel document"
    bool historic;            // goes through the historic component
    bool can_open;            // a reader exists (with the component where historic)
    bool can_save;
};
const std::vector<file_filter>& file_filters();
const file_filter* filter_at(int index);  // nullptr outside 1..9
// The entry that reads or writes the file: "All spreadsheets" (9) goes by the extension
// (.xlsx or none 7, .xls 1, .txt 4, .vts 5, .bin 6, .ods 8); any other index stays.
int filter_for_file(int index, const QString& path);
// "Excel document (*.xls);;Excel 5 document (*.xls);;..." for the Qt file dialogs.
QString dialog_filter_text();
// The path a save with this filter writes: the extension follows the format written.
QString saved_path(int index, const QString& path);

// The historic component exists while "never use f1book" is false.
bool historic_component_available();

// Binary dump: the sheet model owns its stream form; it registers how to read and write it.
struct binary_dump_io {
    std::function<read_result(const QString& path)> read;
    std::function<write_result(const QString& path, const book_data& book)> write;
};
void set_binary_dump_io(binary_dump_io io);

// Open or save by filter index, as the window's File menu does. `historic` tells whether the
// historic component exists; without it, entries 2-5 give the two fixed messages.
read_result open_workbook_file(int index, const QString& path, bool historic);
write_result save_workbook_file(int index, const QString& path, const book_data& book, bool historic);

}  // namespace workbook
