/*
 * Gives the spreadsheet readers their shared base: a zip container, XML part readers, text parsers
 * and a sheet builder. `zip_container::open` lists the file's zip directory under the limits
 * straight from disk, then holds the whole file in memory. It hands each part out whole or as an
 * inflating device over those bytes, so the container must outlive every device and `xml_part`
 * made from it. Faults end a read by throwing `refused` with a message. A `sheet_builder` adds
 * cells within the sheet limits and a book-wide counter it shares with its sibling builders, and
 * `finish` must come last so that array blocks are spread over ordered cells. `read_spreadsheet`
 * picks the reader from the file's first bytes.
 */
#include "workbook/formats/zipped_book.h"

#include "workbook/formats/cell_text.h"
#include "workbook/formats/workbook_files.h"

#include <QDate>
#include <QFile>

#include <algorithm>

namespace workbook::detail {

// Returns an empty string on success. The directory is first checked piece by piece from disk, so
// a bad container is refused before it is read whole.
QString zip_container::open(const QString& path)
{
    listing_ = check_zip(path);
    if (!listing_.error.isEmpty()) return listing_.error;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return file.errorString();
    blob_ = file.readAll();
    // A read shorter than the size just reported means the bytes in memory are not the file that
    // was checked, so it is refused.
    if (blob_.size() != file.size()) return QStringLiteral("the file could not be read whole.");
    // The listing was made from the file on disk; the bytes read must be the same container.
    const zip_listing again = basics::list_zip(QByteArrayView(blob_));
    if (!again.error.isEmpty()) return again.error;
    // The in-memory listing replaces the disk one, so every part's offsets now index `blob_`,
    // which `whole` and `stream` read.
    listing_ = again;
    return {};
}

// The exact lookup comes first. Only then is there a linear scan, which returns the first part in
// listing order whose name matches ignoring case.
const zip_part* zip_container::find(const QString& name) const
{
    if (const zip_part* exact = listing_.find(name)) return exact;
    for (const zip_part& p : listing_.parts)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

// An absent part gives an empty array, just as an empty part does; `has` tells the two apart.
// Damage met while inflating is thrown as `refused`.
QByteArray zip_container::whole(const QString& name) const
{
    const zip_part* part = find(name);
    if (!part) return {};
    QByteArray out;
    QString error;
    if (!basics::zip_part_bytes(QByteArrayView(blob_), *part, out, error)) throw refused{error};
    return out;
}

// The device reads through a view of `blob_`, so it is valid only while this container lives and
// is not reopened.
std::unique_ptr<basics::zip_part_device> zip_container::stream(const QString& name) const
{
    const zip_part* part = find(name);
    if (!part) return nullptr;
    return std::make_unique<basics::zip_part_device>(QByteArrayView(blob_), *part);
}

// This is the size the directory declares, not a count of inflated bytes; it is 0 for an absent
// part.
std::uint64_t zip_container::inflated_size(const QString& name) const
{
    const zip_part* part = find(name);
    return part ? part->inflated : 0;
}

// With an absent part the reader is left with no device, so callers test `present` before reading
// from `x`.
xml_part::xml_part(const zip_container& zip, const QString& name) : name_(name), device_(zip.stream(name))
{
    if (device_) x.setDevice(device_.get());
}

void xml_part::check()
{
    // A zip fault is reported before any XML error, because a part cut short by damage also shows
    // up as badly formed XML.
    if (device_ && !device_->failure().isEmpty()) throw refused{device_->failure()};
    if (x.hasError())
        throw refused{QStringLiteral("the file is damaged (the part %1 is not well-formed XML: %2 at line %3, column %4).")
                          .arg(name_, x.errorString()).arg(x.lineNumber()).arg(x.columnNumber())};
}

// A text shorter than 64 characters is copied into a stack buffer without allocating, and any
// character above 127 gives nothing. A longer text goes through `toLatin1` instead.
std::optional<double> number_of(QStringView text)
{
    char buffer[64];
    if (text.size() >= qsizetype(sizeof buffer)) {
        const QByteArray b = text.toLatin1();
        return text_number(std::string_view(b.constData(), std::size_t(b.size())));
    }
    std::size_t n = 0;
    for (const QChar c : text) {
        if (c.unicode() > 127) return std::nullopt;
        buffer[n++] = char(c.unicode());
    }
    return text_number(std::string_view(buffer, n));
}

// The day before any 'T' must be three '-'-separated numbers forming a valid `QDate`. For example,
// "1900-01-01" gives 2 days after 1899-12-30. A time adds its share of 86400 seconds: "T12:30"
// adds 45000/86400 ≈ 0.5208.
std::optional<double> date_serial(QStringView text)
{
    const qsizetype t = text.indexOf(u'T');
    const QStringView day = t < 0 ? text : text.first(t);
    const auto parts = day.split(u'-', Qt::SkipEmptyParts);
    // `SkipEmptyParts` drops the empty piece before a leading '-', so without this test
    // "-2024-01-15" would still split into three parts.
    if (parts.size() != 3 || day.startsWith(u'-')) return std::nullopt;
    bool ok1 = false, ok2 = false, ok3 = false;
    const QDate d(parts[0].toInt(&ok1), parts[1].toInt(&ok2), parts[2].toInt(&ok3));
    if (!ok1 || !ok2 || !ok3 || !d.isValid()) return std::nullopt;
    double serial = double(QDate(1899, 12, 30).daysTo(d));
    if (t >= 0) {
        const auto hms = text.sliced(t + 1).split(u':');
        if (hms.size() < 2 || hms.size() > 3) return std::nullopt;
        bool okh = false, okm = false, oks = true;
        const int h = hms[0].toInt(&okh), m = hms[1].toInt(&okm);
        // Seconds may be fractional. Unreadable seconds become -1 and fail the range test; hours
        // may reach 24 and seconds may go just past 60.
        const double s = hms.size() == 3 ? number_of(hms[2]).value_or(-1) : 0;
        if (!okh || !okm || s < 0 || s >= 61 || h < 0 || h > 24 || m < 0 || m > 59 || !oks) return std::nullopt;
        serial += (h * 3600.0 + m * 60.0 + s) / 86400.0;
    }
    return serial;
}

// An 8-digit form drops its first two digits. For example, "#FF8000" reads as 0xFF8000 and comes
// back as 0x0080FF.
std::optional<std::uint32_t> colour_of(QStringView text)
{
    if (text.startsWith(u'#')) text = text.sliced(1);
    if (text.size() == 8) text = text.sliced(2);
    if (text.size() != 6) return std::nullopt;
    bool ok = false;
    const std::uint32_t rgb = text.toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    // Swaps the red and blue bytes and keeps green in place.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

// `cell_name` takes ints, so a position outside the sheet is spelled as raw row and column numbers
// instead.
QString sheet_builder::where(qint64 row, qint64 column) const
{
    if (row >= 1 && column >= 1 && row <= max_rows && column <= max_columns)
        return QStringLiteral("the cell %1 of sheet \"%2\"").arg(cell_name(int(row), int(column)), sheet_.name);
    return QStringLiteral("a cell of sheet \"%1\" at row %2, column %3").arg(sheet_.name).arg(row).arg(column);
}

// Only checks and does not count. The first test keeps `book_cells_ + n` from wrapping for a huge
// `n`; the count itself grows in `add` and `add_number`.
void sheet_builder::reserve_cells(std::size_t n)
{
    if (n > max_book_cells || book_cells_ + n > max_book_cells)
        throw refused{QStringLiteral("The file holds more than %L1 cells.").arg(qulonglong(max_book_cells))};
}

void sheet_builder::expect_cells(std::size_t n)
{
    // `std::min` keeps the unsigned subtraction from wrapping. When `n` exceeds the room left,
    // nothing is reserved and the limit is left to `add`.
    if (n <= max_book_cells - std::min(book_cells_, max_book_cells)) sheet_.cells.reserve(sheet_.cells.size() + n);
}

void sheet_builder::add(qint64 row, qint64 column, cell_data&& c)
{
    if (row < 1 || column < 1 || row > max_rows || column > max_columns)
        throw refused{QStringLiteral("%1 lies beyond the sheet limits of %2 rows and %3 columns.")
                          .arg(where(row, column)).arg(max_rows).arg(max_columns)};
    // Checked before counting, so a refused cell leaves the shared book count unchanged.
    reserve_cells(1);
    ++book_cells_;
    c.row = int(row);
    c.column = int(column);
    sheet_.cells.push_back(c);
}

void sheet_builder::add_number(qint64 row, qint64 column, double value, std::uint32_t look)
{
    if (row < 1 || column < 1 || row > max_rows || column > max_columns)
        throw refused{QStringLiteral("%1 lies beyond the sheet limits of %2 rows and %3 columns.")
                          .arg(where(row, column)).arg(max_rows).arg(max_columns)};
    // Only at the limit does it call `reserve_cells`, which then throws; below the limit the
    // common case skips the check.
    if (book_cells_ >= max_book_cells) reserve_cells(1);
    ++book_cells_;
    sheet_.cells.push_number(int(row), int(column), value, look);
}

void sheet_builder::add_array(int top, int left, int bottom, int right, const QString& text)
{
    if (top < 1 || left < 1 || bottom < top || right < left || bottom > max_rows || right > max_columns)
        throw refused{QStringLiteral("The array formula at %1 spans a block outside the sheet.").arg(where(top, left))};
    // The blocks' cells count against the book's limit before any is made.
    const std::size_t area = std::size_t(bottom - top + 1) * std::size_t(right - left + 1);
    // The area counts together with the earlier blocks' cells, so many small blocks cannot pass
    // the limit one at a time.
    reserve_cells(area + array_cells_);
    array_cells_ += area;
    arrays_.push_back({top, left, bottom, right, text});
}

void sheet_builder::finish()
{
    // `cells.find` is only used on ordered cells, so the cells the reader added are ordered first.
    order_cells(sheet_);
    if (arrays_.empty()) return;
    auto& cells = sheet_.cells;
    // New block cells go in after the search, which sees the ordered cells only.
    std::vector<std::pair<int, int>> added;
    std::vector<std::size_t> added_by;  // the block of each
    for (const block& b : arrays_) {
        for (int r = b.top; r <= b.bottom; ++r)
            for (int c = b.left; c <= b.right; ++c) {
                const std::ptrdiff_t at = cells.find(r, c);
                if (at >= 0) {
                    cell_data cell = cells.cell(std::size_t(at));
                    // A block cell's cached value stays; a text result moves aside.
                    if (!is_formula_text(cell.text) && !cell.value && !cell.text.isEmpty() && cell.result_text.isEmpty())
                        cell.result_text = cell.text;
                    cell.text = b.text;
                    cells.set(std::size_t(at), cell);
                } else {
                    added.emplace_back(r, c);
                    added_by.push_back(std::size_t(&b - arrays_.data()));
                }
            }
    }
    // Missing block cells go through `add`, so they count against the book limit and are placed by
    // row and column.
    for (std::size_t k = 0; k < added.size(); ++k) {
        cell_data cell;
        cell.text = arrays_[added_by[k]].text;
        add(added[k].first, added[k].second, std::move(cell));
    }
    // The added cells were appended at the end, so the list is ordered again.
    order_cells(sheet_);
}

}  // namespace workbook::detail

namespace workbook {

read_result read_spreadsheet(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {std::nullopt, QStringLiteral("Cannot open %1: %2").arg(path, file.errorString())};
    // Eight bytes are enough for both signatures tested below.
    const QByteArray head = file.read(8);
    file.close();
    // This is a zip local header. An OpenDocument file has content.xml and lacks
    // [Content_Types].xml; every other zip, including one whose check failed, goes to `read_xlsx`,
    // which reports the fault.
    if (head.startsWith("PK\x03\x04")) {
        const detail::zip_listing zip = detail::check_zip(path);
        if (zip.error.isEmpty() && zip.has(QStringLiteral("content.xml")) && !zip.has(QStringLiteral("[Content_Types].xml")))
            return read_ods(path);
        return read_xlsx(path);
    }
    // This is the compound-document signature of the older binary .xls format.
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) return read_xls(path);
    return {std::nullopt, QStringLiteral("Cannot read %1: it is neither an Excel (.xlsx, .xls) nor an OpenDocument (.ods) "
                                         "spreadsheet.").arg(path)};
}

}  // namespace workbook
