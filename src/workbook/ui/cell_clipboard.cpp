#include "workbook/ui/cell_clipboard.h"

#include "platform/platform.h"
#include "workbook/formats/workbook_files.h"

#include <QDataStream>
#include <QIODevice>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTextDocumentFragment>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace workbook {

namespace {

constexpr quint32 block_magic = 0x54574231;  // "TWB1"

QString html_colour(basics::colour_value c)
{
    return QStringLiteral("#%1%2%3")
        .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

// The shortest text that reads back as the same double, with "." as the office suites'
// HTML writes it.
QString exact_number(double v)
{
    char buf[40];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return QString::fromLatin1(buf, int(end - buf));
}

// A value attribute of a cell's opening tag: LibreOffice's sdval, Excel's x:num.
std::optional<double> value_attribute(const QString& tag)
{
    static const QRegularExpression re(QStringLiteral("\\s(?:sdval|x:num)\\s*=\\s*\"?([-+0-9.eE]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(tag);
    if (!m.hasMatch())
        return std::nullopt;
    const QByteArray t = m.captured(1).toLatin1();
    double v = 0;
    const auto [ptr, ec] = std::from_chars(t.constData(), t.constData() + t.size(), v);
    if (ec != std::errc() || ptr != t.constData() + t.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

}  // namespace

QString html_table(const sheet_book& book, const cell_range& r)
{
    const int s = book.active_sheet();
    QString out = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><table>\n");
    for (int row = r.top; row <= r.bottom; ++row) {
        out += QLatin1String("<tr>");
        for (int c = r.left; c <= r.right; ++c) {
            const int b = book.brush(s, row, c);
            QString attributes;
            if (b >= 0 && b < palette_size)
                attributes += QStringLiteral(" bgcolor=\"%1\"").arg(html_colour(book.palette_colour(b)));
            // The number itself beside its shown text, so that an office suite pastes it
            // exactly (LibreOffice reads sdval, Excel x:num).
            if (const auto v = book.numeric_value(s, row, c); v && std::isfinite(*v)) {
                const QString n = exact_number(*v);
                attributes += QStringLiteral(" sdval=\"%1\" sdnum=\"1033;\" x:num=\"%1\"").arg(n);
            }
            out += QStringLiteral("<td%1>").arg(attributes);
            out += book.display_text(s, row, c).toHtmlEscaped();
            out += QLatin1String("</td>");
        }
        out += QLatin1String("</tr>\n");
    }
    out += QLatin1String("</table></body></html>\n");
    return out;
}

namespace {

// A formula in the text form LibreOffice's SYLK reads (its own dialect, A1 references):
// ';' separates arguments there. Empty when the formula cannot be given that way.
QString sylk_formula(const QString& typed)
{
    if (!typed.startsWith(QLatin1Char('=')))
        return {};
    QString out;
    bool quoted = false;
    for (qsizetype i = 1; i < typed.size(); ++i) {
        const QChar ch = typed[i];
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && ch == QLatin1Char('{'))
            return {};  // inline arrays are written differently there
        out += !quoted && ch == QLatin1Char(',') ? QChar(QLatin1Char(';')) : ch;
    }
    return out;
}

QString sylk_field(QString t)
{
    t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.replace(QLatin1String(";"), QLatin1String(";;"));
}

}  // namespace

QByteArray sylk_table(const sheet_book& book, const cell_range& r)
{
    const int s = book.active_sheet();
    QString out = QStringLiteral("ID;PCALCOOO32\r\n");
    for (int row = r.top; row <= r.bottom; ++row) {
        for (int c = r.left; c <= r.right; ++c) {
            const QString typed = book.typed_text(s, row, c);
            if (typed.isEmpty())
                continue;
            QString value;
            if (const auto v = book.numeric_value(s, row, c); v && std::isfinite(*v))
                value = exact_number(*v);
            else
                value = QLatin1Char('"') + book.display_text(s, row, c) + QLatin1Char('"');
            out += QStringLiteral("C;X%1;Y%2;K%3").arg(c - r.left + 1).arg(row - r.top + 1).arg(sylk_field(value));
            if (const QString f = sylk_formula(typed); !f.isEmpty())
                out += QLatin1String(";E") + sylk_field(f);
            out += QLatin1String("\r\n");
        }
    }
    out += QLatin1String("E\r\n");
    return out.toUtf8();
}

QByteArray block_bytes(const cell_block& b)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << block_magic << qint32(b.source.top) << qint32(b.source.left) << qint32(b.source.bottom)
        << qint32(b.source.right) << qint32(b.source_sheet) << quint32(b.cells.size());
    for (const copied_cell& c : b.cells)
        out << qint32(c.row_offset) << qint32(c.column_offset) << c.text << bool(c.number)
            << c.number.value_or(0.0) << qint32(c.brush);
    return bytes;
}

std::optional<cell_block> block_from_bytes(const QByteArray& bytes)
{
    QDataStream in(bytes);
    quint32 magic = 0, count = 0;
    qint32 top = 0, left = 0, bottom = 0, right = 0, sheet = 0;
    in >> magic >> top >> left >> bottom >> right >> sheet >> count;
    if (in.status() != QDataStream::Ok || magic != block_magic || top < 1 || left < 1 || bottom < top ||
        right < left || bottom > max_rows || right > max_columns)
        return std::nullopt;
    // Each cell takes at least 25 bytes: a count beyond that is damage.
    if (count > quint64(bytes.size()) / 25)
        return std::nullopt;
    cell_block b;
    b.source = {top, left, bottom, right};
    b.source_sheet = sheet;
    b.cells.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        copied_cell c;
        qint32 ro = 0, co = 0, brush = -1;
        bool has_number = false;
        double number = 0;
        in >> ro >> co >> c.text >> has_number >> number >> brush;
        if (in.status() != QDataStream::Ok || ro < 0 || co < 0 || ro >= b.source.height() ||
            co >= b.source.width())
            return std::nullopt;
        c.row_offset = ro;
        c.column_offset = co;
        if (has_number)
            c.number = number;
        c.brush = brush >= 0 && brush < palette_size ? brush : -1;
        b.cells.push_back(std::move(c));
    }
    return b;
}

QString text_from_html_table(const QString& html, const QString& decimal_point, bool* exact)
{
    if (exact)
        *exact = false;
    // Rows and cells of the first table, by their tags; the cell texts through Qt's HTML
    // reader so that entities and inner markup come out as text.
    const qsizetype start = html.indexOf(QLatin1String("<table"), 0, Qt::CaseInsensitive);
    if (start < 0)
        return {};
    qsizetype end = html.indexOf(QLatin1String("</table"), start, Qt::CaseInsensitive);
    if (end < 0)
        end = html.size();
    const QString table = html.mid(start, end - start);
    static const QRegularExpression row_re(QStringLiteral("<tr[^>]*>(.*?)(?=<tr[\\s>]|$)"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cell_re(QStringLiteral("(<t[dh][^>]*>)(.*?)(?=<t[dh][\\s>]|</tr|$)"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    QString out;
    for (auto rows = row_re.globalMatch(table); rows.hasNext();) {
        const QString row = rows.next().captured(1);
        QStringList cells;
        for (auto it = cell_re.globalMatch(row); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (const auto v = value_attribute(m.captured(1))) {
                // The number the suite holds, not the text its format shows.
                QString n = exact_number(*v);
                n.replace(QLatin1Char('.'), decimal_point.isEmpty() ? QStringLiteral(".") : decimal_point);
                cells << n;
                if (exact)
                    *exact = true;
                continue;
            }
            QString t = QTextDocumentFragment::fromHtml(m.captured(2)).toPlainText().trimmed();
            t.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            cells << t;
        }
        out += cells.join(QLatin1Char('\t')) + QLatin1String("\r\n");
    }
    return out;
}

void copy_cells_to_clipboard(const sheet_book& book, const cell_range& r)
{
    // An office suite pastes HTML before SYLK, and its HTML paste drops formulas: cells with
    // formulas go without the HTML table, so that their formulas arrive.
    const cell_block block = book.copy_block(r);
    const bool formulas = std::any_of(block.cells.begin(), block.cells.end(),
                                      [](const copied_cell& c) { return is_formula_text(c.text); });
    QList<QPair<QString, QByteArray>> formats{{QStringLiteral("text/plain"), book.copy_text(r).toUtf8()}};
    if (!formulas)
        formats.append({QStringLiteral("text/html"), html_table(book, r).toUtf8()});
    formats.append({QString::fromLatin1(sylk_mime), sylk_table(book, r)});
    formats.append({QString::fromLatin1(cells_mime), block_bytes(block)});
    platform::current().set_clipboard_formats(formats);
}

std::optional<cell_block> block_from_office_document(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    // The reader takes a file; a private temporary one holds the package.
    QTemporaryFile file;
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        return std::nullopt;
    const read_result r = read_ods(file.fileName());
    if (!r.ok() || r.book->sheets.empty())
        return std::nullopt;
    const int s = std::clamp(r.book->active_sheet, 0, int(r.book->sheets.size()) - 1);
    const cell_list& cells = r.book->sheets[std::size_t(s)].cells;
    if (cells.empty())
        return std::nullopt;
    // The cells stand where they stood in the office document: their box is the copied range.
    cell_range box{max_rows, max_columns, 1, 1};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        box.top = std::min(box.top, cells.row(i));
        box.left = std::min(box.left, cells.column(i));
        box.bottom = std::max(box.bottom, cells.row(i));
        box.right = std::max(box.right, cells.column(i));
    }
    sheet_book copy;
    copy.from_book_data(*r.book);
    copy.set_active_sheet(s);
    return copy.copy_block(box);
}

bool paste_cells_from_clipboard(sheet_book& book, int row, int column)
{
    platform::platform_services& p = platform::current();
    if (const auto b = block_from_bytes(p.clipboard_format(QString::fromLatin1(cells_mime)))) {
        book.paste_block(*b, row, column);
        return true;
    }
    // LibreOffice's own form of copied cells keeps their formulas, which move with the paste.
    if (const auto b = block_from_office_document(p.clipboard_format(QString::fromLatin1(office_document_mime)))) {
        book.paste_block(*b, row, column);
        return true;
    }
    const QString text = clipboard_cells_text(book.decimal_point());
    if (text.isEmpty())
        return false;
    book.paste_text(text, row, column);
    return true;
}

QString clipboard_cells_text(const QString& decimal_point)
{
    // An HTML table that carries the numbers themselves (office suites) is exact; else the
    // plain text, else the texts of any HTML table.
    platform::platform_services& p = platform::current();
    const QString html = QString::fromUtf8(p.clipboard_format(QStringLiteral("text/html")));
    bool exact = false;
    const QString from_html = html.isEmpty() ? QString() : text_from_html_table(html, decimal_point, &exact);
    if (exact)
        return from_html;
    const QString text = p.clipboard_text();
    return text.isEmpty() ? from_html : text;
}

}  // namespace workbook
