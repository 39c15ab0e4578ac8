#include "workbook/formats/cell_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace workbook::detail {

QString number_text(double value)
{
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(r.ptr - buffer));
}

std::optional<double> text_number(std::string_view text)
{
    const auto is_space = [](char c) { return c == ' '; };
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    if (text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    }
    double value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

QString cell_name(int row, int column)
{
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

void order_cells(sheet_data& sheet)
{
    auto& cells = sheet.cells;
    const auto before = [](const cell_data& a, const cell_data& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    };
    if (!std::is_sorted(cells.begin(), cells.end(), before)) std::stable_sort(cells.begin(), cells.end(), before);
    // Of equal neighbours keep the last one written.
    std::size_t out = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (out > 0 && cells[out - 1].row == cells[i].row && cells[out - 1].column == cells[i].column)
            cells[out - 1] = std::move(cells[i]);
        else
            cells[out++] = std::move(cells[i]);
    }
    cells.resize(out);
}

QString replace_file(const QString& target, const std::function<QString(const QString& temp)>& write)
{
    const QFileInfo info(target);
    QString temp;
    {
        QTemporaryFile reserve(info.absoluteDir().filePath(info.fileName() + QStringLiteral(".XXXXXX.tmp")));
        reserve.setAutoRemove(false);
        if (!reserve.open()) return QStringLiteral("Cannot write into the folder of %1: %2").arg(target, reserve.errorString());
        temp = reserve.fileName();
    }
    QString error;
    try {
        error = write(temp);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    if (error.isEmpty() && QFile::exists(target) && !QFile::remove(target))
        error = QStringLiteral("Cannot replace %1.").arg(target);
    if (error.isEmpty() && !QFile::rename(temp, target)) error = QStringLiteral("Cannot rename the new file to %1.").arg(target);
    if (!error.isEmpty()) QFile::remove(temp);
    return error;
}

}  // namespace workbook::detail
