// tracto-xls-reader FILE: reads a legacy .xls file with freexl and writes the book (or
// the reason it cannot be read) to standard output, for read_xls in the programs.
#include "workbook/formats/workbook_files.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("Usage: tracto-xls-reader FILE\n", stderr);
        return 2;
    }
    const QByteArray answer = workbook::child_answer(workbook::read_xls_here(QString::fromLocal8Bit(argv[1])));
    return std::fwrite(answer.constData(), 1, std::size_t(answer.size()), stdout) == std::size_t(answer.size()) ? 0 : 1;
}
