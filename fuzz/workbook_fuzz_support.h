#pragma once
// Shared by the spreadsheet file targets: the readers take a path, so each input goes into
// one file in a folder made once (in memory where the system has /dev/shm), and what they
// give back must be a whole book within the sheet limits or a message.
#include "workbook/formats/workbook_files.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

namespace workbook_fuzz {

inline QString input_path(const char* name)
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/tracto_fuzz_XXXXXX")
                                                                        : QDir::tempPath() + QStringLiteral("/tracto_fuzz_XXXXXX"));
    if (!dir.isValid()) std::abort();
    return dir.filePath(QString::fromLatin1(name));
}

inline QString write_input(const char* name, const QByteArray& bytes)
{
    const QString path = input_path(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) std::abort();
    return path;
}

inline void check(const workbook::read_result& r)
{
    if (!r.ok()) {
        if (r.message.isEmpty()) std::abort();
        return;
    }
    if (!r.message.isEmpty() || r.book->sheets.empty()) std::abort();
    for (const auto& sheet : r.book->sheets)
        for (const auto& c : sheet.cells)
            if (c.row < 1 || c.row > workbook::max_rows || c.column < 1 || c.column > workbook::max_columns) std::abort();
}

}  // namespace workbook_fuzz
