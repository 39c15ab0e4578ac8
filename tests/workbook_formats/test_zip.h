#pragma once
// Builds zip containers for the tests, including broken ones: parts stored or deflated,
// and directory sizes that may lie.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace test_zip {

struct part {
    QString name;
    QByteArray data;            // stored as is, or deflated when `deflate`
    bool deflate = false;
    // Instead of `data`: `chunks` times `chunk` deflated in a stream (a bomb without the RAM).
    QByteArray chunk;
    std::uint32_t chunks = 0;
    // When set, the sizes both headers declare for the inflated part.
    std::int64_t claimed_size = -1;
};

QByteArray build(const std::vector<part>& parts);
// A minimal .xlsx with one sheet whose sheetData is `sheet_data` (the <row> elements).
// With `absolute_target` the workbook names its sheet "/xl/worksheets/sheet1.xml", as openpyxl does.
QByteArray xlsx_with_sheet_xml(const QByteArray& sheet_data, bool absolute_target = false);
// The same with the whole sheet part given, as it stands.
QByteArray xlsx_with_sheet_part(const QByteArray& sheet, bool absolute_target = false);
// A minimal .ods whose content.xml is `content`, as it stands.
QByteArray ods_with_content(const QByteArray& content);

}  // namespace test_zip
