// Legacy Excel BIFF files through freexl, which gives each cell's value (no formulas).

#include "workbook/formats/cell_text.h"
#include "workbook/formats/workbook_files.h"

#include <freexl.h>

#include <QFile>
#include <QFileInfo>

namespace workbook {

namespace {

// freexl holds a whole sheet's grid in memory: the declared dimensions are checked first
// (from the file's directory alone), so that a forged dimension cannot demand gigabytes.
constexpr qint64 max_sheet_cells = qint64(65536) * 256;
constexpr qint64 max_book_cells = max_sheet_cells;
constexpr qint64 max_file_bytes = qint64(256) << 20;

class handle {
public:
    ~handle()
    {
        if (h_) freexl_close(h_);
    }
    const void** out() { return &h_; }
    const void* get() const { return h_; }

private:
    const void* h_ = nullptr;
};

QString freexl_error(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return QStringLiteral("the file does not exist.");
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("not enough memory.");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE: return QStringLiteral("it is not an Excel file.");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return QStringLiteral("the file holds no Excel workbook.");
    default: return QStringLiteral("the file is damaged or truncated (error %1).").arg(code);
    }
}

// The declared dimensions of every sheet, before freexl allocates their grids.
QString check_dimensions(const void* h, unsigned int sheets)
{
    qint64 total = 0;
    for (unsigned short s = 0; s < sheets; ++s) {
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(h, s) != FREEXL_OK || freexl_worksheet_dimensions(h, &rows, &columns) != FREEXL_OK)
            continue;  // the full open reports it
        if (rows > unsigned(max_rows) || columns > max_columns)
            return QStringLiteral("a sheet claims %1 rows and %2 columns, beyond the sheet limits.").arg(rows).arg(columns);
        total += qint64(rows) * columns;
        if (qint64(rows) * columns > max_sheet_cells || total > max_book_cells)
            return QStringLiteral("the sheets claim more cells than an Excel file can hold.");
    }
    return {};
}

}  // namespace

read_result read_xls_here(const QString& path)
{
    const auto failed = [&](const QString& why) {
        return read_result{std::nullopt, QStringLiteral("Cannot read %1 as Excel workbook: %2").arg(path, why)};
    };
    const QFileInfo info(path);
    if (!info.isFile()) return failed(QStringLiteral("the file does not exist."));
    if (info.size() > max_file_bytes) return failed(QStringLiteral("the file is too large (%1 bytes).").arg(info.size()));
    {
        // Excel 2 to 4 saved a sheet as a bare record stream (its first record a BOF: 0x0009,
        // 0x0209 or 0x0409), without the compound container freexl reads.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray head = file.read(2);
            if (head.size() == 2 && head[0] == '\x09' && (head[1] == '\x00' || head[1] == '\x02' || head[1] == '\x04'))
                return failed(QStringLiteral("it is an Excel 2, 3 or 4 worksheet, which cannot be read here; "
                                             "save it as a newer Excel file with an office program."));
        }
    }
    const std::string name = QFile::encodeName(path).toStdString();
    try {
        // First the directory only: sheet count and dimensions.
        unsigned int sheets = 0;
        {
            handle h;
            int rc = freexl_open_info(name.c_str(), h.out());
            if (rc != FREEXL_OK) return failed(freexl_error(rc));
            rc = freexl_get_info(h.get(), FREEXL_BIFF_SHEET_COUNT, &sheets);
            if (rc != FREEXL_OK) return failed(freexl_error(rc));
            if (sheets == 0) return failed(QStringLiteral("the file holds no sheet."));
            unsigned int password = 0;
            if (freexl_get_info(h.get(), FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
                return failed(QStringLiteral("the file is protected by a password."));
            if (QString why = check_dimensions(h.get(), sheets); !why.isEmpty()) return failed(why);
        }
        handle h;
        int rc = freexl_open(name.c_str(), h.out());
        if (rc != FREEXL_OK) return failed(freexl_error(rc));
        book_data book;
        qint64 total = 0;
        for (unsigned short s = 0; s < sheets; ++s) {
            const char* sheet_name = nullptr;
            if ((rc = freexl_get_worksheet_name(h.get(), s, &sheet_name)) != FREEXL_OK) return failed(freexl_error(rc));
            if ((rc = freexl_select_active_worksheet(h.get(), s)) != FREEXL_OK) return failed(freexl_error(rc));
            unsigned int rows = 0;
            unsigned short columns = 0;
            if ((rc = freexl_worksheet_dimensions(h.get(), &rows, &columns)) != FREEXL_OK) return failed(freexl_error(rc));
            if (rows > unsigned(max_rows) || columns > max_columns)
                return failed(QStringLiteral("a sheet claims %1 rows and %2 columns, beyond the sheet limits.").arg(rows).arg(columns));
            total += qint64(rows) * columns;
            if (qint64(rows) * columns > max_sheet_cells || total > max_book_cells)
                return failed(QStringLiteral("the sheets claim more cells than an Excel file can hold."));
            sheet_data sheet;
            sheet.name = sheet_name ? QString::fromUtf8(sheet_name) : QStringLiteral("Sheet%1").arg(s + 1);
            for (unsigned int r = 0; r < rows; ++r)
                for (unsigned short c = 0; c < columns; ++c) {
                    FreeXL_CellValue v{};
                    if ((rc = freexl_get_cell_value(h.get(), r, c, &v)) != FREEXL_OK) return failed(freexl_error(rc));
                    cell_data cell;
                    cell.row = int(r) + 1;
                    cell.column = int(c) + 1;
                    switch (v.type) {
                    case FREEXL_CELL_INT:
                        cell.value = v.value.int_value;
                        cell.text = QString::number(v.value.int_value);
                        break;
                    case FREEXL_CELL_DOUBLE:
                        cell.value = v.value.double_value;
                        cell.text = detail::number_text(v.value.double_value);
                        break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                    case FREEXL_CELL_TIME:
                        if (!v.value.text_value || !*v.value.text_value) continue;
                        cell.text = QString::fromUtf8(v.value.text_value);
                        break;
                    default:
                        continue;
                    }
                    sheet.cells.push_back(std::move(cell));
                }
            book.sheets.push_back(std::move(sheet));
        }
        return {std::move(book), {}};
    } catch (const std::bad_alloc&) {
        return failed(QStringLiteral("not enough memory."));
    } catch (...) {
        return failed(QStringLiteral("the file is damaged."));
    }
}

}  // namespace workbook
