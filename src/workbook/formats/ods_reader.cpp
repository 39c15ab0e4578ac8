// OpenDocument spreadsheets (.ods) read with our own streaming parser: content.xml's tables
// with their repeated rows and cells (bounded by the sheet), formulas turned into the .xlsx
// syntax, matrix formulas as "{=...}" blocks, the cell styles' fills and text colours, and
// the active sheet from settings.xml.

#include "workbook/formats/cell_text.h"
#include "workbook/formats/workbook_files.h"
#include "workbook/formats/zipped_book.h"

#include <QHash>

#include <algorithm>

namespace workbook {

namespace {

using detail::refused;
using detail::xml_part;

const QString what = QStringLiteral("OpenDocument spreadsheet");

constexpr QLatin1String office_ns("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
constexpr QLatin1String table_ns("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
constexpr QLatin1String text_ns("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
constexpr QLatin1String style_ns("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
constexpr QLatin1String fo_ns("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
constexpr QLatin1String config_ns("urn:oasis:names:tc:opendocument:xmlns:config:1.0");
constexpr QLatin1String calcext_ns("urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0");

// Matches on the local name and the namespace URI, so any prefix the file binds to these
// namespaces works.
bool is(const QXmlStreamReader& x, QLatin1String ns, QStringView name) { return x.name() == name && x.namespaceUri() == ns; }

// An OpenDocument formula ("of:=SUM([.A1:.B2];[$Other.C3])") in the .xlsx syntax
// ("=SUM(A1:B2,Other!C3)").
std::string ods_formula_to_xlsx(std::string_view f)
{
    // Formulas in Excel's own syntax are passed through untouched apart from the prefix. For
    // example, "msoxl:A1*2" becomes "=A1*2", while "msoxl:=A1" keeps its single "=".
    if (f.substr(0, 6) == "msoxl:") {
        f.remove_prefix(6);
        std::string out = f.substr(0, 1) == "=" ? "" : "=";
        out.append(f);
        return out;
    }
    // After the "of:" or "oooc:" prefix and one leading "=" are dropped, the rest is rebuilt
    // behind a fresh "=".
    if (f.substr(0, 3) == "of:") f.remove_prefix(3);
    else if (f.substr(0, 5) == "oooc:") f.remove_prefix(5);
    if (!f.empty() && f.front() == '=') f.remove_prefix(1);
    std::string out = "=";
    out.reserve(f.size() + 1);
    // The split happens at the last dot outside single quotes, so the sheet part keeps its quotes
    // and inner dots. The leading "$" of an absolute sheet is dropped. For example,
    // "$'My.Sheet'.$A$1" becomes "'My.Sheet'!$A$1", and ".A1" becomes "A1". Text with no such dot
    // is returned as it is.
    const auto reference = [](std::string_view part) {
        // "Sheet.A1", ".A1", "$Sheet.$A$1"; the sheet may be quoted and hold dots.
        std::size_t dot = std::string_view::npos;
        bool quoted = false;
        for (std::size_t i = 0; i < part.size(); ++i) {
            if (part[i] == '\'') quoted = !quoted;
            else if (part[i] == '.' && !quoted) dot = i;
        }
        if (dot == std::string_view::npos) return std::string(part);
        std::string_view sheet = part.substr(0, dot);
        if (!sheet.empty() && sheet.front() == '$') sheet.remove_prefix(1);
        const std::string_view cell = part.substr(dot + 1);
        return sheet.empty() ? std::string(cell) : std::string(sheet) + "!" + std::string(cell);
    };
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        // String literals are copied whole, quotes included, so brackets and semicolons inside
        // them are not converted. A literal with no closing quote runs to the end of the formula.
        if (c == '"') {
            const std::size_t end = f.find('"', i + 1);
            const std::size_t stop = end == std::string_view::npos ? f.size() : end + 1;
            out.append(f.substr(i, stop - i));
            i = stop - 1;
        } else if (c == '[') {
            const std::size_t end = f.find(']', i + 1);
            // An unclosed bracket copies the rest of the formula as it is and ends the conversion.
            if (end == std::string_view::npos) {
                out.append(f.substr(i));
                break;
            }
            const std::string_view inner = f.substr(i + 1, end - i - 1);
            const std::size_t colon = inner.find(':');
            if (colon == std::string_view::npos) {
                out += reference(inner);
            } else {
                std::string first = reference(inner.substr(0, colon));
                std::string second = reference(inner.substr(colon + 1));
                // "Sheet1!A1:Sheet1!B2" is "Sheet1!A1:B2".
                const std::size_t bang1 = first.rfind('!'), bang2 = second.rfind('!');
                // The second sheet name is dropped only when both ends name the same sheet. For
                // example, "[$S.A1:$S.B2]" gives "S!A1:S!B2", which becomes "S!A1:B2". "[.A1:.B2]"
                // has no sheet and stays "A1:B2".
                if (bang1 != std::string::npos && bang2 != std::string::npos &&
                    first.compare(0, bang1, second, 0, bang2) == 0)
                    second.erase(0, bang2 + 1);
                out += first + ":" + second;
            }
            i = end;
        } else if (c == ';') {
            // OpenDocument separates arguments with ";", and the .xlsx syntax uses ",". Every
            // semicolon outside strings and brackets is converted.
            out += ',';
        } else {
            out += c;
        }
    }
    return out;
}

// "PT12H30M05.5S" (or "-P1DT2H") as a fraction of days.
std::optional<double> duration_days(QStringView d)
{
    bool negative = false;
    if (d.startsWith(u'-')) {
        negative = true;
        d = d.sliced(1);
    }
    // Only the day and time parts are accepted. Years, months before "T", weeks and any unknown
    // letter make the whole text unreadable.
    if (!d.startsWith(u'P')) return std::nullopt;
    double days = 0;
    bool in_time = false;
    qsizetype start = 1;
    // Digits and dots collect from start up to a unit letter, and that slice is the unit's amount.
    // For example, "PT12H30M05.5S" gives 12/24 + 30/1440 + 5.5/86400, about 0.520897. "-P1DT2H"
    // gives -(1 + 2/24), about -1.083333.
    for (qsizetype i = 1; i < d.size(); ++i) {
        const QChar c = d[i];
        if (c == u'T') {
            in_time = true;
            // After "T", the letters H, M and S count as hours, minutes and seconds. Before it,
            // only D is taken.
            start = i + 1;
            continue;
        }
        if (c.isDigit() || c == u'.') continue;
        const auto n = detail::number_of(d.sliced(start, i - start));
        if (!n) return std::nullopt;
        if (c == u'D' && !in_time) days += *n;
        else if (c == u'H' && in_time) days += *n / 24;
        else if (c == u'M' && in_time) days += *n / 1440;
        else if (c == u'S' && in_time) days += *n / 86400;
        else return std::nullopt;
        start = i + 1;
    }
    // Trailing digits with no unit letter, as in "PT12", make the text unreadable.
    if (start != d.size()) return std::nullopt;
    return negative ? -days : days;
}

// The has_ flags record that a style sets the property even when its colour is empty, as with
// "transparent" or black text. fill_of then stops at this style instead of inheriting the parent's
// colour.
struct style_look {
    std::optional<std::uint32_t> fill, text_colour;
    bool has_fill = false, has_text_colour = false;
    QString parent;
};

// A cell style (style:style of the family table-cell) with its properties, read after its
// start element.
void read_style(QXmlStreamReader& x, QHash<QString, style_look>& styles)
{
    const QXmlStreamAttributes a = x.attributes();
    // Styles of other families are skipped with all their children.
    if (a.value(style_ns, QLatin1String("family")) != u"table-cell") {
        x.skipCurrentElement();
        return;
    }
    style_look look;
    look.parent = a.value(style_ns, QLatin1String("parent-style-name")).toString();
    const QString name = a.value(style_ns, QLatin1String("name")).toString();
    // Only direct children are examined. Each one is skipped after its attributes are read, so its
    // own children are never visited.
    while (x.readNextStartElement()) {
        const QXmlStreamAttributes p = x.attributes();
        if (is(x, style_ns, u"table-cell-properties") && p.hasAttribute(fo_ns, QLatin1String("background-color"))) {
            look.has_fill = true;
            look.fill = detail::colour_of(p.value(fo_ns, QLatin1String("background-color")));  // "transparent": none
        } else if (is(x, style_ns, u"text-properties") && p.hasAttribute(fo_ns, QLatin1String("color"))) {
            look.has_text_colour = true;
            look.text_colour = detail::colour_of(p.value(fo_ns, QLatin1String("color")));
            if (look.text_colour == 0u) look.text_colour.reset();  // black is the automatic colour
        }
        x.skipCurrentElement();
    }
    // The check runs before the insert, so the table stops growing once it holds more than a
    // million styles.
    if (styles.size() > 1'000'000) throw refused{QStringLiteral("The file holds too many styles.")};
    // A later style with the same name replaces the earlier one.
    styles.insert(name, look);
}

// What a cell holds, before it is placed (once or repeated).
struct cell_content {
    cell_data data;
    // column is the first column the cell covers. repeat is how many adjacent columns carry the
    // same content.
    qint64 column = 1, repeat = 1;
    // The size of the array-formula block anchored at this cell. Both are zero for an ordinary
    // cell.
    int matrix_rows = 0, matrix_columns = 0;
};

// Streams content.xml once. Automatic styles are collected as they appear, and each table becomes
// a sheet through a sheet_builder. A cell resolves its style when it is read, so only automatic
// styles met before that point count. row_, next_column_ and column_styles_ are reset for every
// table. cells_ is handed to each builder and is kept across all tables. named_ is held by
// reference and must outlive the reader.
class content_reader {
public:
    content_reader(book_data& book, const QHash<QString, style_look>& named) : book_(book), named_(named) {}

    void read(QXmlStreamReader& x)
    {
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement) continue;
            if (is(x, style_ns, u"style")) {
                read_style(x, automatic_);
            } else if (is(x, table_ns, u"table")) {
                table(x);
            } else if (x.namespaceUri() == table_ns && table_only(x.name())) {
                throw refused{QStringLiteral("the file is damaged (its content has rows, columns or cells outside any table).")};
            }
        }
    }

private:
    void table(QXmlStreamReader& x)
    {
        // The sheet count is checked before the push, so the limit counts sheets already added.
        if (int(book_.sheets.size()) >= detail::max_book_sheets) throw refused{QStringLiteral("The file holds too many sheets.")};
        book_.sheets.push_back({x.attributes().value(table_ns, QLatin1String("name")).toString(), {}});
        // sheet_ points at this local builder only while the table's children are read. It is
        // cleared after finish so no cell can reach a dead builder.
        detail::sheet_builder builder(book_.sheets.back(), cells_);
        sheet_ = &builder;
        row_ = 1;
        next_column_ = 1;
        column_styles_.clear();
        children(x);
        builder.finish();
        sheet_ = nullptr;
    }

    // The children of a table or of one of its groups.
    void children(QXmlStreamReader& x, int depth = 0)
    {
        // Bounds the recursion through nested row and column groups. A deeper file is refused
        // instead of exhausting the stack.
        if (depth > max_depth) throw refused{QStringLiteral("the file is damaged (its content nests elements too deep).")};
        while (x.readNextStartElement()) {
            if (x.namespaceUri() != table_ns) {
                x.skipCurrentElement();
                continue;
            }
            const QStringView n = x.name();
            if (n == u"table-row") {
                row(x);
            } else if (n == u"table-column") {
                const QXmlStreamAttributes a = x.attributes();
                const qint64 repeat = repeat_of(a.value(table_ns, QLatin1String("number-columns-repeated")));
                const QString style = a.value(table_ns, QLatin1String("default-cell-style-name")).toString();
                // Ranges are appended in increasing column order, which the binary search in
                // cell() relies on. A column with no default style, or one starting past the
                // column limit, records nothing but still advances next_column_. For example, a
                // column of style ce1 repeated 3 times followed by one of style ce2 gives the
                // ranges 1–3 ce1 and 4–4 ce2.
                if (!style.isEmpty() && next_column_ <= max_columns)
                    column_styles_.push_back({next_column_, next_column_ + repeat - 1, style});
                next_column_ += repeat;
                x.skipCurrentElement();
            } else if (n == u"table-rows" || n == u"table-header-rows" || n == u"table-row-group" || n == u"table-columns" ||
                       n == u"table-header-columns" || n == u"table-column-group") {
                children(x, depth + 1);
            } else if (n == u"table") {
                nested();
            } else {
                x.skipCurrentElement();
            }
        }
    }

    // A table inside a table would be a sheet's cells the book cannot place.
    [[noreturn]] void nested() const
    {
        throw refused{QStringLiteral("the file is damaged (its content has a table inside a table, in sheet \"%1\").")
                          .arg(book_.sheets.back().name)};
    }

    // What only a table holds.
    static bool table_only(QStringView name)
    {
        // Any of these names read outside a table makes read() refuse the file.
        for (const char16_t* n : {u"table-row", u"table-rows", u"table-header-rows", u"table-row-group", u"table-cell",
                                  u"covered-table-cell", u"table-column", u"table-columns", u"table-header-columns",
                                  u"table-column-group"})
            if (name == QStringView(n)) return true;
        return false;
    }

    static qint64 repeat_of(QStringView text)
    {
        // A missing, unreadable, zero or negative count counts as 1.
        if (text.isEmpty()) return 1;
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        // Far beyond any sheet, yet summed without overflow.
        return ok && n >= 1 ? std::min<qint64>(n, qint64(1) << 32) : 1;
    }

    void row(QXmlStreamReader& x)
    {
        // The repeat applies to the whole row. Its kept cells are placed once for each repeated
        // row.
        const qint64 rows = repeat_of(x.attributes().value(table_ns, QLatin1String("number-rows-repeated")));
        std::vector<cell_content> cells;
        qint64 column = 1;
        while (x.readNextStartElement()) {
            if (x.namespaceUri() == table_ns && (x.name() == u"table-cell" || x.name() == u"covered-table-cell")) {
                cell_content c;
                c.column = column;
                const bool kept = cell(x, c, rows);
                // The column advances by the repeat even for covered and dropped cells, so the
                // cells after them land in the right columns.
                column += c.repeat;
                if (kept) cells.push_back(std::move(c));
            } else if (is(x, table_ns, u"table")) {
                nested();
            } else {
                x.skipCurrentElement();
            }
        }
        // Rows with nothing to keep add no cells but still advance row_. Long runs of repeated
        // blank rows therefore cost nothing.
        if (!cells.empty()) place(cells, rows);
        row_ += rows;
    }

    void place(const std::vector<cell_content>& cells, qint64 rows)
    {
        detail::sheet_builder& out = *sheet_;
        std::size_t per_row = 0;
        for (const cell_content& c : cells) {
            const qint64 last = c.column + c.repeat - 1;
            // The whole block, rows by repeated columns, is checked before anything is added. The
            // message names the first position beyond the limits, clamped to one past the last row
            // or column.
            if (last > max_columns || row_ + rows - 1 > max_rows)
                throw refused{QStringLiteral("%1 lies beyond the sheet limits of %2 rows and %3 columns.")
                                  .arg(out.where(std::min(row_ + rows - 1, qint64(max_rows) + 1), std::min(last, qint64(max_columns) + 1)))
                                  .arg(max_rows).arg(max_columns)};
            per_row += std::size_t(c.repeat);
        }
        // Reserves the block's size up front: the total columns per row times the repeated rows.
        out.reserve_cells(per_row * std::size_t(rows));
        for (qint64 r = row_; r < row_ + rows; ++r)
            for (const cell_content& c : cells)
                for (qint64 k = c.column; k < c.column + c.repeat; ++k) {
                    out.add(r, k, cell_data(c.data));
                    const int pr = int(r), pc = int(k);
                    // Each copy of a repeated array-formula cell registers its own block, anchored
                    // at that copy's position.
                    if (c.matrix_rows > 0 && c.matrix_columns > 0)
                        out.add_array(pr, pc, pr + c.matrix_rows - 1, pc + c.matrix_columns - 1, c.data.text);
                }
    }

    // A cell's text:p paragraphs with their spaces, tabs and line breaks.
    static void paragraph(QXmlStreamReader& x, QString& out, int depth = 0)
    {
        if (depth > max_depth) throw refused{QStringLiteral("the file is damaged (its content nests elements too deep).")};
        while (!x.atEnd()) {
            const auto t = x.readNext();
            if (t == QXmlStreamReader::Characters) {
                out += x.text();
            } else if (t == QXmlStreamReader::EndElement) {
                return;
            } else if (t == QXmlStreamReader::StartElement) {
                if (x.namespaceUri() == text_ns && x.name() == u"s") {
                    const QStringView count = x.attributes().value(text_ns, QLatin1String("c"));
                    // A missing count gives one space. Counts that are unreadable, zero or
                    // negative give one space as well, and the count is capped at 32767.
                    const int n = count.isEmpty() ? 1 : std::clamp(count.toInt(), 1, 32767);
                    out += QString(n, u' ');
                    x.skipCurrentElement();
                } else if (x.namespaceUri() == text_ns && x.name() == u"tab") {
                    out += u'\t';
                    x.skipCurrentElement();
                } else if (x.namespaceUri() == text_ns && x.name() == u"line-break") {
                    out += u'\n';
                    x.skipCurrentElement();
                } else if (x.namespaceUri() == office_ns || x.namespaceUri() != text_ns) {
                    // Notes, frames and the like are not the cell's text.
                    x.skipCurrentElement();
                } else {
                    // Spans, links and other text elements are read by recursion. Their end
                    // element ends the recursion, and the nesting is limited by max_depth.
                    paragraph(x, out, depth + 1);  // spans, links
                }
            }
        }
    }

    std::optional<std::uint32_t> fill_of(const QString& style, bool colour_of_text) const
    {
        QString name = style;
        // Automatic styles are searched before named ones. The parent chain is followed for at
        // most 16 steps. A style that sets the property, even to no colour, ends the search, and
        // an unknown name gives nothing. For example, automatic "ce3" with parent "Good" that sets
        // a background gives Good's colour.
        for (int depth = 0; depth < 16 && !name.isEmpty(); ++depth) {
            auto it = automatic_.constFind(name);
            if (it == automatic_.constEnd()) {
                it = named_.constFind(name);
                if (it == named_.constEnd()) break;
            }
            if (colour_of_text ? it->has_text_colour : it->has_fill) return colour_of_text ? it->text_colour : it->fill;
            name = it->parent;
        }
        return std::nullopt;
    }

    // Reads a cell after its start element; false when it holds nothing to keep.
    bool cell(QXmlStreamReader& x, cell_content& c, qint64 rows)
    {
        const QXmlStreamAttributes a = x.attributes();
        c.repeat = repeat_of(a.value(table_ns, QLatin1String("number-columns-repeated")));
        const QStringView type = a.value(office_ns, QLatin1String("value-type"));
        const QStringView formula = a.value(table_ns, QLatin1String("formula"));
        const bool error = a.value(calcext_ns, QLatin1String("value-type")) == u"error";
        QString style = a.value(table_ns, QLatin1String("style-name")).toString();
        if (style.isEmpty()) {
            // The columns' ranges come in order.
            const auto after = std::upper_bound(column_styles_.begin(), column_styles_.end(), c.column,
                                                [](qint64 column, const column_style& s) { return column < s.first; });
            if (after != column_styles_.begin() && c.column <= std::prev(after)->last) style = std::prev(after)->name;
        }
        QString text;
        bool paragraphs = false;
        while (x.readNextStartElement()) {
            if (is(x, text_ns, u"p") || is(x, text_ns, u"h")) {
                // Several paragraphs are joined with line breaks. Annotations and other
                // non-paragraph children are skipped.
                if (paragraphs) text += u'\n';
                paragraphs = true;
                paragraph(x, text);
            } else if (is(x, table_ns, u"table")) {
                nested();
            } else {
                x.skipCurrentElement();
            }
        }
        const auto fault = [&](const QString& why) {
            // The location uses row_, the first row of a repeated block, and the cell's first
            // column.
            return refused{QStringLiteral("%1 %2").arg(sheet_->where(row_, c.column), why)};
        };
        cell_data& d = c.data;
        const auto numeric = [&](QLatin1String attribute) {
            const QStringView v = a.value(office_ns, attribute);
            // The attribute name selects the parser: dates as serial numbers, durations in days,
            // anything else as a plain number. Unparsable text is refused, quoting at most 40
            // characters.
            std::optional<double> n = attribute == QLatin1String("date-value") ? detail::date_serial(v)
                                      : attribute == QLatin1String("time-value") ? duration_days(v)
                                                                  : detail::number_of(v);
            if (!n) throw fault(QStringLiteral("holds the value \"%1\", which this reader cannot take.").arg(v.left(40)));
            return *n;
        };
        QString shown;  // what the cell shows when it is no formula
        if (type == u"float" || type == u"percentage" || type == u"currency") {
            // Percentages and currencies are kept as their plain value. For example, 25% is 0.25.
            d.value = numeric(QLatin1String("value"));
        } else if (type == u"date") {
            d.value = numeric(QLatin1String("date-value"));
        } else if (type == u"time") {
            d.value = numeric(QLatin1String("time-value"));
        } else if (type == u"boolean") {
            const QStringView b = a.value(office_ns, QLatin1String("boolean-value"));
            if (b != u"true" && b != u"false" && b != u"1" && b != u"0")
                throw fault(QStringLiteral("holds \"%1\" as a truth value.").arg(b.left(40)));
            // Only "true", "false", "1" and "0" are accepted as truth values. Anything else is
            // refused above.
            d.value = b == u"true" || b == u"1" ? 1.0 : 0.0;
            shown = *d.value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == u"string") {
            // An explicit string-value takes precedence over the paragraph text.
            shown = a.hasAttribute(office_ns, QLatin1String("string-value")) ? a.value(office_ns, QLatin1String("string-value")).toString() : text;
        } else if (type.isEmpty() || type == u"void") {
            shown = text;
        } else {
            throw fault(QStringLiteral("holds a value of the kind \"%1\", which this reader does not know.").arg(type.left(20)));
        }
        if (!formula.isEmpty()) {
            const QByteArray f = formula.toUtf8();
            d.text = QString::fromStdString(ods_formula_to_xlsx(std::string_view(f.constData(), std::size_t(f.size()))));
            // An error result is shown as its name; a text result stays beside the formula.
            if (error) {
                d.value.reset();
                d.result_text = text;
            } else {
                d.result_text = shown;
            }
            // When either span is positive, both become at least 1, and the text is wrapped as
            // "{=...}". For example, 2 columns and 3 rows give a 3-row by 2-column block starting
            // at this cell.
            const int mc = a.value(table_ns, QLatin1String("number-matrix-columns-spanned")).toInt();
            const int mr = a.value(table_ns, QLatin1String("number-matrix-rows-spanned")).toInt();
            if (mc > 0 || mr > 0) {
                c.matrix_columns = std::max(mc, 1);
                c.matrix_rows = std::max(mr, 1);
                d.text = QLatin1Char('{') + d.text + QLatin1Char('}');
            }
        } else if (d.value) {
            // The boolean "TRUE" or "FALSE" wins. Other numbers are shown in their shortest
            // round-trip form, so a stored 0.1 reads "0.1".
            d.text = shown.isEmpty() ? detail::number_text(*d.value) : shown;
        } else {
            d.text = shown;
        }
        // Fill and text colour are resolved separately, each along its own parent chain.
        if (!style.isEmpty()) {
            d.fill = fill_of(style, false);
            d.text_colour = fill_of(style, true);
        }
        if (!d.text.isEmpty() || d.value || !d.result_text.isEmpty()) return true;
        // A blank cell is kept for its fill, where it stands alone.
        return d.fill && c.repeat == 1 && rows == 1;
    }

    static constexpr int max_depth = 256;
    struct column_style {
        qint64 first, last;
        QString name;
    };
    book_data& book_;
    const QHash<QString, style_look>& named_;
    QHash<QString, style_look> automatic_;
    detail::sheet_builder* sheet_ = nullptr;
    // Handed to every sheet_builder and kept for the whole book.
    std::size_t cells_ = 0;
    // row_ is the sheet row the next table-row starts at. next_column_ is the column the next
    // table-column element describes.
    qint64 row_ = 1, next_column_ = 1;
    std::vector<column_style> column_styles_;
};

read_result read(const QString& path)
{
    const auto failed = [&](const QString& why) {
        return read_result{std::nullopt, QStringLiteral("Cannot read %1 as %2: %3").arg(path, what, why)};
    };
    try {
        detail::zip_container zip;
        // Fails when the file is not a zip container that zip.open accepts. The reason it returns
        // is passed on.
        if (const QString why = zip.open(path); !why.isEmpty()) return failed(why);
        if (!zip.has(QStringLiteral("content.xml"))) return failed(QStringLiteral("the file is a zip container, but not of this kind."));

        QHash<QString, style_look> named;
        {
            xml_part p(zip, QStringLiteral("styles.xml"));
            // styles.xml may be absent. Named styles then stay empty, and cells fall back on
            // automatic styles only.
            while (p.present() && !p.x.atEnd())
                if (p.x.readNext() == QXmlStreamReader::StartElement && is(p.x, style_ns, u"style")) read_style(p.x, named);
            p.check();
        }
        book_data book;
        {
            xml_part p(zip, QStringLiteral("content.xml"));
            content_reader reader(book, named);
            reader.read(p.x);
            p.check();
        }
        // A content part with no table is refused rather than returning an empty book.
        if (book.sheets.empty()) return failed(QStringLiteral("the file holds no sheet."));
        // The sheet shown last, by name.
        xml_part p(zip, QStringLiteral("settings.xml"));
        while (p.present() && !p.x.atEnd()) {
            if (p.x.readNext() == QXmlStreamReader::StartElement && is(p.x, config_ns, u"config-item") &&
                p.x.attributes().value(config_ns, QLatin1String("name")) == u"ActiveTable") {
                // Only the first ActiveTable item is used. With duplicate sheet names the last
                // match wins, and an unknown name leaves the book's default active sheet.
                const QString name = p.x.readElementText();
                for (std::size_t i = 0; i < book.sheets.size(); ++i)
                    if (book.sheets[i].name == name) book.active_sheet = int(i);
                break;
            }
        }
        p.check();
        return {std::move(book), {}};
    } catch (const refused& e) {
        return failed(e.message);
    } catch (const std::bad_alloc&) {
        return failed(QStringLiteral("not enough memory."));
    }
}

}  // namespace

// The public entry point; everything else in this reader is file-local.
read_result read_ods(const QString& path) { return read(path); }

}  // namespace workbook
