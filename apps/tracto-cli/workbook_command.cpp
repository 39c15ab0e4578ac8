// tracto-cli workbook and workbook-split: the workbook's files converted into each other,
// and a block of columns written out as one spectrum file per column.
#include "command.h"

#include "basics/number_text.h"
#include "headless/book_files.h"
#include "workbook/formats/workbook_files.h"
#include "workbook/sheet_book.h"
#include "workbook/workbook_files_setup.h"

#include <QDir>
#include <QFileInfo>

namespace cli {

namespace {

// Help text of the workbook command, joined to its name and run function in workbook_command().
const QString workbook_usage = QStringLiteral(
    "Usage: tracto-cli workbook INPUT OUTPUT\n"
    "\n"
    "Converts workbook files into each other, chosen by their extensions. Read: .xlsx,\n"
    ".ods and .xls (by content), .txt (tabbed text, Latin-1) and .bin (binary dump).\n"
    "Written: .xlsx, .txt and .bin. Formulas are calculated before anything is written;\n"
    "a .txt file holds one sheet, the first sheet of the input.\n"
    "\n"
    "Exit status: 0 done, 1 failed (unreadable input, unwritable output), 2 usage error.\n");

const QString split_usage = QStringLiteral(
    "Usage: tracto-cli workbook-split BOOK FOLDER BASE --cell R,C [--sheet NAME]\n"
    "\n"
    "Writes a block of columns of a workbook file as individual spectra, as the workbook\n"
    "window's \"Save data block as individual spectra (vertical)\" does: column C from row\n"
    "R down holds x, each filled column to its right one y; each goes to\n"
    "FOLDER/BASE<column number>.csv (x,y lines, 15 significant figures, \".\" as the\n"
    "decimal separator). The names of the files written are printed.\n"
    "\n"
    "  --cell R,C     the first x value's row and column (from 1)\n"
    "  --sheet NAME   the sheet (any letter case); default the first sheet\n"
    "\n"
    "Exit status: 0 done, 1 failed (unreadable book, no such sheet, no y column, a file\n"
    "that cannot be written), 2 usage error.\n");

// Lower-cased part after the last dot, so "Book.XLSX" gives "xlsx" and a name without a dot gives
// an empty string.
QString extension(const QString& file_name) { return QFileInfo(file_name).suffix().toLower(); }

// Reads the file into book, its first sheet active; says why on standard error when it
// cannot.
bool read_book(const QString& file_name, workbook::sheet_book& book)
{
    QString error;
    if (headless::read_book(file_name, book, error))
        return true;
    // An empty error message is not printed, so a failed read can leave standard error silent.
    if (!error.isEmpty())
        print_error(error + QLatin1Char('\n'));
    return false;
}

int run_workbook(const QStringList& arguments)
{
    const command& self = workbook_command();
    // No named options are accepted and two positional arguments are needed; the text is the
    // message when they are missing. A missing result is answered with the usage exit status.
    const std::optional<parsed_arguments> parsed =
        command_arguments(self, arguments, {}, 2, QStringLiteral("INPUT and OUTPUT are needed"));
    if (!parsed)
        return exit_usage;
    const QString input = parsed->positional[0], output = parsed->positional[1];
    // Both extensions are checked before any file is opened, so a wrong OUTPUT extension fails
    // with status 2 without reading INPUT.
    if (!headless::readable_book_extension(input))
        return usage_error(self, QStringLiteral("INPUT must end in .xlsx, .ods, .xls, .txt or .bin"));
    const QString out = extension(output);
    if (out != QLatin1String("xlsx") && out != QLatin1String("txt") && out != QLatin1String("bin"))
        return usage_error(self, QStringLiteral("OUTPUT must end in .xlsx, .txt or .bin"));

    // The workbook file handling is installed before read_book, as run_split also does.
    workbook::install_workbook_files();
    workbook::sheet_book book;
    if (!read_book(input, book))
        return exit_failed;
    // A .bin output is written straight from the sheet_book; .txt and .xlsx are written from the
    // book_data taken from it.
    if (out == QLatin1String("bin"))
        return book.save_binary_dump(output) ? exit_ok : exit_failed;
    const workbook::book_data data = book.to_book_data();
    const workbook::write_result w =
        out == QLatin1String("txt") ? workbook::write_tabbed_text(output, data) : workbook::write_xlsx(output, data);
    if (!w.ok) {
        print_error(w.message + QLatin1Char('\n'));
        return exit_failed;
    }
    // A successful write can still carry a message; it is printed while the exit status stays 0.
    if (!w.message.isEmpty())
        print_error(w.message + QLatin1Char('\n'));
    return exit_ok;
}

// Parses "R,C" into a 1-based row and column; "3, 2" works because each part is trimmed. "0,2"
// fails, as does any value above workbook::max_rows or workbook::max_columns. Row and column are
// written even when the answer is false.
bool read_cell(const QString& text, int& row, int& column)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return false;
    int status[2] = {0, 0};
    row = basics::text_to_int(parts[0].trimmed(), status[0]);
    column = basics::text_to_int(parts[1].trimmed(), status[1]);
    return status[0] == 0 && status[1] == 0 && row >= 1 && row <= workbook::max_rows && column >= 1
           && column <= workbook::max_columns;
}

int run_split(const QStringList& arguments)
{
    const command& self = workbook_split_command();
    // Accepts --cell and --sheet, with BOOK, FOLDER and BASE as the three positional arguments.
    const std::optional<parsed_arguments> parsed = command_arguments(
        self, arguments, {QStringLiteral("--cell"), QStringLiteral("--sheet")}, 3,
        QStringLiteral("BOOK, FOLDER and BASE are needed"));
    if (!parsed)
        return exit_usage;
    const parsed_arguments& a = *parsed;
    int row = 0, column = 0;
    // All argument checks come before the book is read, in this order: --cell present and in
    // range, then the BOOK extension, then the folder. The first two give status 2; a missing
    // folder gives 1.
    if (!a.options.contains(QStringLiteral("--cell")))
        return usage_error(self, QStringLiteral("--cell R,C is needed"));
    if (!read_cell(a.options.value(QStringLiteral("--cell")), row, column))
        return usage_error(self, QStringLiteral("--cell needs R,C within the sheet (from 1)"));
    const QString input = a.positional[0], folder = a.positional[1], base = a.positional[2];
    if (!headless::readable_book_extension(input))
        return usage_error(self, QStringLiteral("BOOK must end in .xlsx, .ods, .xls, .txt or .bin"));
    if (!QFileInfo(folder).isDir()) {
        print_error(QStringLiteral("The folder \"%1\" does not exist.\n").arg(folder));
        return exit_failed;
    }

    workbook::install_workbook_files();
    workbook::sheet_book book;
    if (!read_book(input, book))
        return exit_failed;
    // Without --sheet, the sheet read_book left active, the first, is used. A --sheet name the
    // book lacks ends with status 1.
    if (a.options.contains(QStringLiteral("--sheet")) && !book.select_sheet(a.options.value(QStringLiteral("--sheet")))) {
        print_error(QStringLiteral("The book \"%1\" has no sheet named \"%2\".\n")
                        .arg(input, a.options.value(QStringLiteral("--sheet"))));
        return exit_failed;
    }
    // Sets "." as the decimal separator of the written numbers, as the usage text promises. The
    // active cell then marks the first x value for export_data_block.
    book.set_decimal_point(QStringLiteral("."));
    book.set_active_cell(row, column);
    const QStringList written = book.export_data_block(QDir(folder).path(), base);
    // An empty list of written files is reported as no y column right of the start cell.
    if (written.isEmpty()) {
        print_error(QStringLiteral("Nothing was written: the cell right of %1,%2 is empty, so there is no y column.\n")
                        .arg(row)
                        .arg(column));
        return exit_failed;
    }
    // Each written file name goes to standard output on its own line.
    for (const QString& f : written)
        print_out(f + QLatin1Char('\n'));
    return exit_ok;
}

}  // namespace

// Function-local static: the command record is built on the first call, and the same reference is
// returned on every call after.
const command& workbook_command()
{
    static const command c{QStringLiteral("workbook"), QStringLiteral("convert workbook files (.xlsx, .ods, .xls, .txt, .bin)"),
                           workbook_usage, &run_workbook};
    return c;
}

// Same pattern as workbook_command, tying the split name, summary and usage to run_split.
const command& workbook_split_command()
{
    static const command c{QStringLiteral("workbook-split"),
                           QStringLiteral("write a block of workbook columns as one spectrum file each"), split_usage,
                           &run_split};
    return c;
}

}  // namespace cli
