// Peak memory of reading a workbook file: workbook_read_rss FILE [MODE] reads the file once
// and prints the cells, the resident size before, the peak after and the peak's growth per
// cell. MODE "book" (the default) reads into the file-neutral form (read_spreadsheet),
// "model" goes on into the sheet model as tracto-cli and the workbook window do (the
// file-neutral form freed at once), and "none" reads nothing: the process's own baseline
// for /usr/bin/time -v. Run by bench/xlsx_compare.sh.
#include "resident_size.h"
#include "workbook/formats/workbook_files.h"
#include "workbook/sheet_book.h"
#include "workbook/workbook_files_setup.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

using bench::peak_kb;
using bench::resident_kb;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: workbook_read_rss FILE [book|model|none]\n");
        return 2;
    }
    const char* mode = argc == 3 ? argv[2] : "book";
    const QString file = QString::fromLocal8Bit(argv[1]);
    workbook::install_workbook_files();
    workbook::sheet_book model;  // made before the baseline in every mode
    const long before = resident_kb();
    std::size_t cells = 0;
    if (std::strcmp(mode, "none") != 0) {
        std::optional<workbook::read_result> r = workbook::read_spreadsheet(file);
        if (!r->ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(r->message));
            return 1;
        }
        for (const workbook::sheet_data& s : r->book->sheets) cells += s.cells.size();
        if (std::strcmp(mode, "model") == 0) {
            model.from_book_data(*r->book);
            r.reset();
        }
    }
    const long peak = peak_kb();
    std::printf("cells %zu, resident before %.1f MB, peak %.1f MB, growth %.1f MB = %.1f bytes per cell\n", cells,
                double(before) / 1024, double(peak) / 1024, double(peak - before) / 1024,
                cells ? double(peak - before) * 1024 / double(cells) : 0.0);
    return 0;
}
