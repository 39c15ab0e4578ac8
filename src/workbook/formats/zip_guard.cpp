#include "workbook/formats/zip_guard.h"

#include <QFile>

namespace workbook::detail {

zip_listing check_zip(const QString& path, const zip_limits& limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        zip_listing out;
        out.error = QStringLiteral("Cannot open %1: %2").arg(path, file.errorString());
        return out;
    }
    // Pieces are read where they lie, so that a large container is not read whole.
    return basics::list_zip(
        file.size(),
        [&file](std::int64_t offset, std::int64_t size) {
            return file.seek(offset) ? file.read(size) : QByteArray();
        },
        limits);
}

}  // namespace workbook::detail
