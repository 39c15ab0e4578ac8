// Office Open XML workbooks (.xlsx) read with our own streaming parser: the parts are found
// through their relationships (absolute or relative names), every sheet part is inflated
// and parsed as it streams, and every cell kind lands in the book or ends the read with a
// message naming it.

#include "workbook/formats/cell_text.h"
#include "workbook/formats/sheet_xml_scanner.h"
#include "workbook/formats/workbook_files.h"
#include "workbook/formats/zipped_book.h"

#include <QHash>

#include <charconv>
#include <unordered_map>

namespace workbook {

namespace {

using detail::refused;
using detail::xml_part;

const QString what = QStringLiteral("Office Open XML workbook");

// "xl/worksheets/sheet1.xml" from a relationship's target, as seen from the part `from`.
QString resolve_target(const QString& from, QStringView target)
{
    // A target that begins with '/' is taken from the container's root, so only that slash is
    // dropped: "/xl/styles.xml" gives "xl/styles.xml".
    if (target.startsWith(u'/')) return target.sliced(1).toString();
    // The folder of `from` is the starting point. For "xl/workbook.xml" and target
    // "worksheets/sheet1.xml" this gives "xl/worksheets/sheet1.xml". For the root relationships
    // `from` is empty: split gives one empty piece, removeLast leaves no folder, and the target
    // stays as written.
    QStringList path = from.split(u'/');
    path.removeLast();
    for (const QStringView piece : target.split(u'/')) {
        if (piece == u"..") {
            // A ".." that would climb above the root is ignored, not refused, so "../../a.xml"
            // seen from "xl/x.xml" gives "a.xml".
            if (!path.isEmpty()) path.removeLast();
        } else if (!piece.isEmpty() && piece != u".") {
            path.append(piece.toString());
        }
    }
    return path.join(u'/');
}

// The relationships part sits in a "_rels" folder beside its part: "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels". For the empty name, slash is -1, which gives "_rels/.rels", the
// package's own relationships.
QString rels_of(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// One relationship, keyed by its Id in the map read_rels returns, with its target already resolved
// to a full part name.
struct relationship {
    QString type;  // its last word: "worksheet", "sharedStrings", "styles", "officeDocument"
    QString target;
};

// A missing relationships part gives an empty map rather than an error. External targets are
// skipped because they name no part of the container. A Type without '/' is kept whole, since
// lastIndexOf gives -1 and the slice starts at 0. When an Id appears twice, the later entry
// replaces the earlier one in the map.
QHash<QString, relationship> read_rels(const detail::zip_container& zip, const QString& part)
{
    QHash<QString, relationship> out;
    xml_part p(zip, rels_of(part));
    if (!p.present()) return out;
    while (!p.x.atEnd()) {
        if (p.x.readNext() != QXmlStreamReader::StartElement || p.x.name() != u"Relationship") continue;
        const QXmlStreamAttributes a = p.x.attributes();
        if (a.value(QLatin1String("TargetMode")) == u"External") continue;
        const QStringView type = a.value(QLatin1String("Type"));
        out.insert(a.value(QLatin1String("Id")).toString(),
                   {type.sliced(type.lastIndexOf(u'/') + 1).toString(), resolve_target(part, a.value(QLatin1String("Target")))});
    }
    p.check();
    return out;
}

// Texts of the file may carry characters XML cannot as "_x000D_" ("_x005F_" is "_").
void unescape(QString& s)
{
    // A text without "_x" cannot hold an escape and is left untouched, with no copy made.
    if (!s.contains(QLatin1String("_x"))) return;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        bool ok = false;
        // An escape takes seven characters, '_' 'x', four hex digits and '_', so i + 6 must still
        // be inside the text. "_x000D_" decodes to code 0x000D and i skips past the closing '_'. A
        // run such as "_xZZZZ_" fails toUInt and is copied character by character.
        if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
            const uint code = QStringView(s).sliced(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                // Four hex digits give at most 0xFFFF, so the code always fits one UTF-16 unit.
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    s = std::move(out);
}

// The text of a string item (<si>, <is>): its <t>, or the <t> of each rich-text run;
// phonetic guides (<rPh>) are not part of it.
QString rich_text(QXmlStreamReader& x)
{
    // This is called just after the start tag of the item has been read. depth counts the elements
    // open inside the item, and skip_depth is the depth of an open <rPh>, or -1 when none is open.
    QString out;
    int depth = 0, skip_depth = -1;
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            if (skip_depth < 0 && x.name() == u"rPh") skip_depth = depth;
            else if (skip_depth < 0 && x.name() == u"t") out += x.readElementText(QXmlStreamReader::IncludeChildElements), --depth;
        } else if (t == QXmlStreamReader::EndElement) {
            // An end tag at depth 0 belongs to the item itself (</si> or </is>), so the item is
            // complete.
            if (depth == 0) break;
            if (depth == skip_depth) skip_depth = -1;
            --depth;
        }
    }
    unescape(out);
    return out;
}

// The position in the returned list is the number that "s" cells carry in their <v>. With no
// shared-strings part the list is empty, and any such cell then ends the read.
std::vector<QString> read_shared_strings(const detail::zip_container& zip, const QString& part)
{
    std::vector<QString> out;
    xml_part p(zip, part);
    if (!p.present()) return out;
    while (!p.x.atEnd()) {
        if (p.x.readNext() == QXmlStreamReader::StartElement && p.x.name() == u"si") out.push_back(rich_text(p.x));
    }
    p.check();
    return out;
}

// The looks of the cell formats (the "s" of a cell) the grid keeps: solid fills, text
// colours and the number formats it can show.
struct look {
    // An empty optional means no colour of its own: the grid's default fill or text colour.
    std::optional<std::uint32_t> fill, text_colour;
    cell_format format;
};

// "0", "0.00", "#,##0.000", "0.0%", "0.00E+00"; anything else shows as General.
cell_format format_of(QStringView code)
{
    // Worked cases: "#,##0.000" skips "#,##", takes the 0, counts three decimals and leaves
    // nothing, giving fixed with 3 decimals. "0.0%" gives percent with 1. "0.00E+00" gives
    // scientific with 2. "0.00 kg" leaves " kg" and falls back to the default.
    cell_format f;
    qsizetype i = 0;
    while (i < code.size() && (code[i] == u'#' || code[i] == u',')) ++i;
    if (i >= code.size() || code[i] != u'0') return f;
    ++i;
    int decimals = 0;
    if (i < code.size() && code[i] == u'.') {
        ++i;
        while (i < code.size() && code[i] == u'0') {
            ++decimals;
            ++i;
        }
    }
    const QStringView rest = code.sliced(i);
    if (rest.isEmpty()) f.style = cell_format::fixed;
    else if (rest == u"%") f.style = cell_format::percent;
    else if (rest.size() >= 3 && (rest.startsWith(u"E+") || rest.startsWith(u"e+")) &&
             std::all_of(rest.begin() + 2, rest.end(), [](QChar c) { return c == u'0'; }))
        f.style = cell_format::scientific;
    else return f;
    // Decimals are capped at 15 so that a long run of zeros still fits in the byte the format
    // keeps.
    f.decimals = std::uint8_t(std::min(decimals, 15));
    return f;
}

// Only these built-in ids map to a shown number format. Every other id, and 0 for a missing
// attribute, gives the default General format.
cell_format built_in_format(uint id)
{
    switch (id) {
    case 1: return format_of(u"0");
    case 2: return format_of(u"0.00");
    case 3: return format_of(u"#,##0");
    case 4: return format_of(u"#,##0.00");
    case 9: return format_of(u"0%");
    case 10: return format_of(u"0.00%");
    case 11: return format_of(u"0.00E+00");
    default: return {};
    }
}

// The lists are read in the order the part has them. Each cellXfs entry resolves fontId, fillId
// and numFmtId against the fonts, fills and formats already read, so an index not yet seen gives
// no colour, and an unknown number format id falls back to built_in_format.
std::vector<look> read_styles(const detail::zip_container& zip, const QString& part)
{
    std::vector<look> xfs;
    xml_part p(zip, part);
    if (!p.present()) return xfs;
    QXmlStreamReader& x = p.x;
    std::unordered_map<uint, cell_format> formats;
    std::vector<std::optional<std::uint32_t>> fonts, fills;
    // Each list is capped at a million entries. The thrown refused is caught in read and becomes
    // the failure message.
    constexpr std::size_t max_entries = 1'000'000;
    const auto too_many = [&](std::size_t n) {
        if (n > max_entries) throw refused{QStringLiteral("The file holds too many styles.")};
    };
    // The first call enters the root element; the inner loop then walks its direct children, the
    // lists.
    if (x.readNextStartElement()) {
        while (x.readNextStartElement()) {
            const QStringView list = x.name();
            if (list == u"numFmts") {
                while (x.readNextStartElement()) {
                    const QXmlStreamAttributes a = x.attributes();
                    // A repeated numFmtId overwrites the earlier code, so the last one wins.
                    formats[a.value(QLatin1String("numFmtId")).toUInt()] = format_of(a.value(QLatin1String("formatCode")));
                    too_many(formats.size());
                    x.skipCurrentElement();
                }
            } else if (list == u"fonts") {
                while (x.readNextStartElement()) {
                    std::optional<std::uint32_t> colour;
                    while (x.readNextStartElement()) {
                        // Only the rgb attribute is read, so a colour given another way leaves the
                        // font without a colour. With several <color> children the last one wins.
                        if (x.name() == u"color") colour = detail::colour_of(x.attributes().value(QLatin1String("rgb")));
                        x.skipCurrentElement();
                    }
                    // Black is the automatic text colour.
                    fonts.push_back(colour == 0u ? std::nullopt : colour);
                    too_many(fonts.size());
                }
            } else if (list == u"fills") {
                while (x.readNextStartElement()) {
                    std::optional<std::uint32_t> colour;
                    while (x.readNextStartElement()) {
                        // Only solid pattern fills give a colour, taken from their fgColor; any
                        // other pattern leaves the fill empty.
                        if (x.name() == u"patternFill" && x.attributes().value(QLatin1String("patternType")) == u"solid") {
                            while (x.readNextStartElement()) {
                                if (x.name() == u"fgColor") colour = detail::colour_of(x.attributes().value(QLatin1String("rgb")));
                                x.skipCurrentElement();
                            }
                        } else {
                            x.skipCurrentElement();
                        }
                    }
                    // Every fill is pushed, even one without a colour, so that positions keep
                    // matching fillId.
                    fills.push_back(colour);
                    too_many(fills.size());
                }
            } else if (list == u"cellXfs") {
                while (x.readNextStartElement()) {
                    const QXmlStreamAttributes a = x.attributes();
                    look l;
                    // A missing attribute reads as 0: font 0, fill 0 and number format 0, which is
                    // General.
                    const uint font = a.value(QLatin1String("fontId")).toUInt(), fill = a.value(QLatin1String("fillId")).toUInt();
                    const uint number = a.value(QLatin1String("numFmtId")).toUInt();
                    if (font < fonts.size()) l.text_colour = fonts[font];
                    if (fill < fills.size()) l.fill = fills[fill];
                    const auto f = formats.find(number);
                    l.format = f != formats.end() ? f->second : built_in_format(number);
                    // The position in xfs is the number a cell gives in its "s" attribute.
                    xfs.push_back(l);
                    too_many(xfs.size());
                    x.skipCurrentElement();
                }
            } else {
                x.skipCurrentElement();
            }
        }
    }
    p.check();
    return xfs;
}

// "B3" (or "$B$3") as row 3, column 2; false when it is no cell reference. Values beyond
// the sheet come back as they are (bounded), for the caller's message.
char16_t unit(QChar c) { return c.unicode(); }
// These overloads let one template read both QStringView and std::string_view as UTF-16 units. The
// unsigned char cast keeps bytes of 0x80 and above from turning negative.
char16_t unit(char c) { return char16_t(static_cast<unsigned char>(c)); }

// Worked case "$B$3": the '$' is skipped, "B" gives column 2, the '$' is skipped, "3" gives row 3,
// and the whole text was used, so the result is true. "AA10" gives column 1*26+1 = 27. The result
// is false with no letters, with no digits, with text left over, or for row 0, as in "A0".
template <class View> bool parse_cell_in(View a, qint64& row, qint64& column)
{
    const auto at = [&](qsizetype i) { return unit(a[std::size_t(i)]); };
    qsizetype i = 0;
    const qsizetype n = qsizetype(a.size());
    if (i < n && at(i) == u'$') ++i;
    column = 0;
    const qsizetype letters = i;
    for (; i < n && ((at(i) >= u'A' && at(i) <= u'Z') || (at(i) >= u'a' && at(i) <= u'z')); ++i)
        column = std::min<qint64>(column * 26 + ((at(i) & ~0x20) - 'A' + 1), qint64(1) << 40);
    if (i == letters) return false;
    if (i < n && at(i) == u'$') ++i;
    row = 0;
    const qsizetype digits = i;
    for (; i < n && at(i) >= u'0' && at(i) <= u'9'; ++i) row = std::min<qint64>(row * 10 + (at(i) - '0'), qint64(1) << 40);
    return i == n && i > digits && row > 0;
}
bool parse_cell(QStringView a, qint64& row, qint64& column) { return parse_cell_in(a, row, column); }
bool parse_cell(std::string_view a, qint64& row, qint64& column)
{
    return parse_cell_in(a, row, column);
}

// The cell that carries the text of a shared formula: its position and its "=..." text. Later
// cells with the same si move that text by their offset from it.
struct shared_master {
    qint64 row, column;
    std::string text;
};

// One reader per sheet. It keeps references to the builder, the shared strings, the looks and the
// sheet name, so all of them must outlive it. It tracks the last row and column so that rows and
// cells without an "r" get positions.
class sheet_reader {
public:
    sheet_reader(detail::sheet_builder& out, const std::vector<QString>& strings, const std::vector<look>& looks,
                 const QString& sheet_name, std::uint64_t part_bytes)
        : out_(out), strings_(strings), looks_(looks), sheet_name_(sheet_name), part_bytes_(part_bytes) {}

    void read(detail::sheet_xml_scanner& x)
    {
        using scanner = detail::sheet_xml_scanner;
        // Only start elements matter here. cell() consumes a whole <c> through its end tag, so
        // this loop resumes after the cell.
        for (scanner::token t = x.next(); t != scanner::end_of_document; t = x.next()) {
            if (t != scanner::start_element) continue;
            const std::string_view name = x.name();
            if (name == "c") {
                cell(x);
            } else if (name == "dimension") {
                // Room for the cells the sheet declares, as far as its part can hold them
                // (a cell takes at least ten bytes of XML).
                const QString ref = utf8(x.attribute("ref"));
                const qsizetype colon = ref.indexOf(u':');
                qint64 top = 0, left = 0, bottom = 0, right = 0;
                if (colon > 0 && parse_cell(QStringView(ref).first(colon), top, left) &&
                    parse_cell(QStringView(ref).sliced(colon + 1), bottom, right) && bottom >= top && right >= left) {
                    // Worked case "A1:C4": top 1, left 1, bottom 4, right 3, so 4 * 3 = 12 cells
                    // are expected. A 50,000-byte part caps this at 5,000. A dimension that does
                    // not parse is ignored.
                    const std::uint64_t declared = std::uint64_t(bottom - top + 1) * std::uint64_t(right - left + 1);
                    out_.expect_cells(std::size_t(std::min<std::uint64_t>(declared, part_bytes_ / 10)));
                }
            } else if (name == "row") {
                const std::string_view r = x.attribute("r");
                if (r.empty()) {
                    // A row without "r" follows the previous one; before any row, row_ is 0, so
                    // the first one becomes row 1.
                    ++row_;
                } else {
                    qint64 n = 0;
                    const auto [end, ec] = std::from_chars(r.data(), r.data() + r.size(), n);
                    if (ec != std::errc() || end != r.data() + r.size() || n < 1)
                        throw refused{QStringLiteral("The row number \"%1\" of sheet \"%2\" is not valid.")
                                          .arg(QString::fromUtf8(r.data(), qsizetype(std::min<std::size_t>(r.size(), 40))), sheet_name_)};
                    // Only the first 40 bytes of a bad value go into the message. Valid numbers
                    // are capped at 2^40 like cell references.
                    row_ = std::min<qint64>(n, qint64(1) << 40);
                }
                // Resetting the column puts the row's first cell without "r" in column 1.
                column_ = 0;
            }
        }
    }

private:
    static QString utf8(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

    void cell(detail::sheet_xml_scanner& x)
    {
        using scanner = detail::sheet_xml_scanner;
        // The default position is the current row, at least 1, and the column after the previous
        // cell: after C5, a cell without "r" lands in D5.
        qint64 row = row_ < 1 ? 1 : row_, column = column_ + 1;
        {
            const std::string_view ref = x.attribute("r");
            if (!ref.empty() && !parse_cell(ref, row, column))
                throw refused{QStringLiteral("The cell reference \"%1\" of sheet \"%2\" is not valid.")
                                  .arg(utf8(ref.substr(0, 40)), sheet_name_)};
        }
        type_.assign(x.attribute("t"));
        const std::string_view style = x.attribute("s");
        int style_index = -1;
        // from_chars leaves style_index at -1 when no number can be read. An index past the looks
        // list means no look, as shown below.
        if (!style.empty()) std::from_chars(style.data(), style.data() + style.size(), style_index);
        // The cursor moves to this cell even when the cell is later dropped as blank, so the next
        // cell without "r" still follows it.
        row_ = row;
        column_ = column;
        v_.clear();
        inline_.clear();
        formula_.clear();
        formula_type_.clear();
        formula_ref_.clear();
        shared_index_.clear();
        bool has_f = false, has_inline = false;
        // The cell's children: <v>, <f>, <is> with its <t> (phonetic guides left out).
        int depth = 0, phonetic = 0;
        for (scanner::token t = x.next(); t != scanner::end_of_document; t = x.next()) {
            const std::string_view n = x.name();
            if (t == scanner::start_element) {
                ++depth;
                if (n == "f" && depth == 1) {
                    has_f = true;
                    formula_type_.assign(x.attribute("t"));
                    formula_ref_.assign(x.attribute("ref"));
                    shared_index_.assign(x.attribute("si"));
                } else if (n == "is" && depth == 1) {
                    has_inline = true;
                } else if (n == "rPh") {
                    ++phonetic;
                }
                continue;
            }
            // With no element open inside the cell, this end tag is </c>.
            if (depth == 0) break;  // the end of <c>
            --depth;
            // depth 0 after lowering means a direct child of <c>. Every <t> in <is> is appended,
            // so rich-text runs join into one text.
            if (n == "v" && depth == 0) v_ = x.text();
            else if (n == "f" && depth == 0) formula_ = x.text();
            else if (n == "t" && has_inline && phonetic == 0) inline_ += x.text();
            else if (n == "rPh") --phonetic;
        }
        // Every message starts with out_.where for this cell's position.
        const auto fault = [&](const QString& why) { return refused{QStringLiteral("%1 %2").arg(out_.where(row, column), why)}; };
        const std::string_view type = type_, v = v_;
        const look* l = style_index >= 0 && std::size_t(style_index) < looks_.size() ? &looks_[std::size_t(style_index)] : nullptr;

        // A plain number: packed as it is, its text the number's shortest one.
        if (!has_f && !v.empty() && (type.empty() || type == "n")) {
            const std::optional<double> value = detail::text_number(v);
            if (!value) throw fault(QStringLiteral("holds \"%1\", which is not a number.").arg(utf8(v.substr(0, 40))));
            out_.add_number(row, column, *value, l ? look_id(std::size_t(style_index), *l) : 0);
            return;
        }

        cell_data c;
        // The value a cell (or a formula's cached result) holds.
        if (type.empty() || type == "n") {
            // A numeric cell with no <v> stays empty; it is dropped later unless a formula or a
            // fill keeps it.
            if (!v.empty()) {
                c.value = detail::text_number(v);
                if (!c.value) throw fault(QStringLiteral("holds \"%1\", which is not a number.").arg(utf8(v.substr(0, 40))));
                c.text = detail::number_text(*c.value);
            }
        } else if (type == "s" && !v.empty()) {
            std::size_t i = 0;
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), i);
            // The whole of <v> must be one index inside the shared strings. "7" with only five
            // strings ends the read.
            if (ec != std::errc() || end != v.data() + v.size() || i >= strings_.size())
                throw fault(QStringLiteral("refers to a text the file does not hold."));
            c.text = strings_[i];
        } else if (type == "s") {
            // No index: a blank cell.
        } else if (type == "inlineStr" || type == "str") {
            // Inline text comes from <is>; a "str" cell holds its text in <v>. Either may carry
            // "_xHHHH_" escapes.
            c.text = utf8(has_inline ? std::string_view(inline_) : v);
            unescape(c.text);
        } else if (type == "b") {
            if (v == "0" || v == "1") {
                // A boolean keeps 1 or 0 as its value and TRUE or FALSE as its text. formula_cell
                // looks for those two texts to keep them as the cached result.
                c.value = v == "1" ? 1.0 : 0.0;
                c.text = v == "1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (!v.empty()) {
                throw fault(QStringLiteral("holds \"%1\" as a truth value.").arg(utf8(v.substr(0, 40))));
            }
        } else if (type == "e") {
            // The error's text is kept as the cell's text, with no value.
            c.text = utf8(v);
        } else if (type == "d") {
            if (!v.empty()) {
                // date_serial turns the text into a number; when it gives nothing, the read ends.
                c.value = detail::date_serial(utf8(v));
                if (!c.value) throw fault(QStringLiteral("holds the date \"%1\", which this reader cannot take.").arg(utf8(v.substr(0, 40))));
                c.text = detail::number_text(*c.value);
            }
        } else {
            throw fault(QStringLiteral("is of the kind \"%1\", which this reader does not know.").arg(utf8(type.substr(0, 20))));
        }

        // The formula is applied after the value so that the value can become its cached result.
        if (has_f)
            formula_cell(c, row, column, utf8(formula_), utf8(formula_type_), utf8(formula_ref_), utf8(shared_index_), fault);

        if (l) {
            c.fill = l->fill;
            c.text_colour = l->text_colour;
            c.format = l->format;
        }
        // A blank cell is kept for its fill only.
        if (c.text.isEmpty() && !c.value && c.result_text.isEmpty() && !c.fill) return;
        out_.add(row, column, std::move(c));
    }

    // The index in the sheet's cell list of the look of a cell format, found once.
    std::uint32_t look_id(std::size_t style, const look& l)
    {
        // New slots start at -1, so every style gets its look registered in the sheet's cell list
        // on first use only.
        if (style >= look_ids_.size()) look_ids_.resize(style + 1, -1);
        if (look_ids_[style] < 0) look_ids_[style] = out_.cells().look_id(cell_look{-1, l.format, l.fill, l.text_colour});
        return std::uint32_t(look_ids_[style]);
    }

    template <class F>
    void formula_cell(cell_data& c, qint64 row, qint64 column, const QString& formula, const QString& type,
                      const QString& ref, const QString& shared_index, const F& fault)
    {
        // The cell's value becomes the formula's cached result.
        QString result = c.value ? QString() : c.text;
        if (c.value && c.text == u"TRUE") result = c.text;
        if (c.value && c.text == u"FALSE") result = c.text;
        std::string text;
        // A shared cell with formula text is the master for its si and replaces any earlier master
        // with that si. Others move the master's text by their offset: a master at B2 and a cell
        // at B5 give offsets 3 and 0.
        if (type == u"shared") {
            const std::string key = shared_index.toStdString();
            if (!formula.isEmpty()) {
                text = (QLatin1Char('=') + formula).toStdString();
                shared_[key] = {row, column, text};
            } else if (const auto m = shared_.find(key); m != shared_.end()) {
                text = detail::move_formula(m->second.text, int(row - m->second.row), int(column - m->second.column),
                                            max_rows, max_columns).value_or(std::string());
            } else {
                // The master must come before the cells that use it in the sheet's order.
                throw fault(QStringLiteral("belongs to a shared formula the sheet does not hold before it."));
            }
        } else if (type == u"array") {
            if (formula.isEmpty()) throw fault(QStringLiteral("holds an array formula without its text."));
            const QString block = QStringLiteral("{=") + formula + u'}';
            // Worked case: ref "C1:C3" read at C1 gives top 1, left 3, bottom 3, right 3. A
            // single-cell ref is taken as a one-cell block, and an empty ref means this cell
            // alone.
            qint64 top = row, left = column, bottom = row, right = column;
            const QStringView r = ref;
            const qsizetype colon = r.indexOf(u':');
            if (!ref.isEmpty()) {
                if (colon < 0 ? !parse_cell(r, top, left) : !parse_cell(r.first(colon), top, left) || !parse_cell(r.sliced(colon + 1), bottom, right))
                    throw fault(QStringLiteral("holds an array formula over \"%1\", which is no block of cells.").arg(ref.left(40)));
                if (colon < 0) bottom = top, right = left;
            }
            // The block must start at this cell and fit within max_rows and max_columns before its
            // bounds are cast to int.
            if (top != row || left != column || bottom > max_rows || right > max_columns)
                throw fault(QStringLiteral("holds an array formula over \"%1\", which does not begin at it.").arg(ref.left(40)));
            out_.add_array(int(top), int(left), int(bottom), int(right), block);
            c.text = block;
            // The block text replaces the value's text and the cached result is kept beside it.
            // The early return skips the general text handling below.
            c.result_text = result;
            return;
        } else if (type.isEmpty() || type == u"normal") {
            // A normal formula with no text leaves the cell as its value alone.
            if (formula.isEmpty()) return;  // an empty formula element: the value stands
            text = (QLatin1Char('=') + formula).toStdString();
        } else {
            throw fault(QStringLiteral("holds a formula of the kind \"%1\" (a data table), which this reader cannot take.").arg(type.left(20)));
        }
        // A failed move gives an empty text, so the cell keeps only its value.
        if (text.size() > 1) {
            c.text = QString::fromStdString(text);
            c.result_text = result;
        }
        // A shared formula that cannot be moved here (whole rows or columns) keeps its value.
    }

    // The references are bound once at construction and must stay alive while the reader runs.
    detail::sheet_builder& out_;
    const std::vector<QString>& strings_;
    const std::vector<look>& looks_;
    const QString& sheet_name_;
    std::uint64_t part_bytes_;
    // The position of the last row and cell read; cells without "r" are placed from it.
    qint64 row_ = 0, column_ = 0;
    // Buffers reused from cell to cell; cell() clears them before reading a cell's children.
    std::string type_, v_, inline_, formula_, formula_type_, formula_ref_, shared_index_;
    // Shared formula masters by their si text; their scope is this reader, so they never cross
    // sheets.
    std::unordered_map<std::string, shared_master> shared_;
    std::vector<std::int64_t> look_ids_;  // by cell format, -1 until needed
};

// Steps in order: open the container, check it has content types, find the workbook part through
// the root relationships, read its relationships and sheet list, load shared strings and styles,
// then stream each sheet. A refused or a failed allocation anywhere becomes the returned message.
read_result read(const QString& path)
{
    const auto failed = [&](const QString& why) {
        return read_result{std::nullopt, QStringLiteral("Cannot read %1 as %2: %3").arg(path, what, why)};
    };
    try {
        detail::zip_container zip;
        if (const QString why = zip.open(path); !why.isEmpty()) return failed(why);
        if (!zip.has(QStringLiteral("[Content_Types].xml")))
            return failed(QStringLiteral("the file is a zip container, but not of this kind."));

        {
            // Small, and read whole: a damaged container shows here already.
            xml_part types(zip, QStringLiteral("[Content_Types].xml"));
            while (!types.x.atEnd()) types.x.readNext();
            types.check();
        }
        QString workbook_part = QStringLiteral("xl/workbook.xml");
        // The officeDocument relationship names the workbook part; without one, "xl/workbook.xml"
        // is tried.
        for (const relationship& r : read_rels(zip, QString()))
            if (r.type == u"officeDocument") workbook_part = r.target;
        if (!zip.has(workbook_part)) return failed(QStringLiteral("it holds no workbook part (%1).").arg(workbook_part));
        const QHash<QString, relationship> rels = read_rels(zip, workbook_part);

        struct sheet_entry {
            QString name, id;
        };
        std::vector<sheet_entry> entries;
        int active = 0;
        {
            xml_part p(zip, workbook_part);
            while (!p.x.atEnd()) {
                if (p.x.readNext() != QXmlStreamReader::StartElement) continue;
                const QXmlStreamAttributes a = p.x.attributes();
                if (p.x.name() == u"sheet") {
                    QString id;
                    for (const QXmlStreamAttribute& at : a)
                        if (at.name() == u"id" && !at.namespaceUri().isEmpty()) id = at.value().toString();
                    entries.push_back({a.value(QLatin1String("name")).toString(), id});
                    if (int(entries.size()) > detail::max_book_sheets) throw refused{QStringLiteral("The file holds too many sheets.")};
                } else if (p.x.name() == u"workbookView") {
                    // activeTab counts every sheet entry, chart sheets included; it is mapped to a
                    // book index below.
                    active = a.value(QLatin1String("activeTab")).toInt();
                }
            }
            p.check();
        }
        std::vector<QString> strings;
        std::vector<look> looks;
        // Strings and looks are loaded before any sheet, because each sheet_reader holds
        // references to them.
        for (const relationship& r : rels) {
            if (r.type == u"sharedStrings") strings = read_shared_strings(zip, r.target);
            else if (r.type == u"styles") looks = read_styles(zip, r.target);
        }

        book_data book;
        // One count shared by every sheet's builder across the whole book.
        std::size_t cells = 0;
        int active_index = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const sheet_entry& e = entries[i];
            const auto rel = rels.find(e.id);
            if (rel == rels.end() || !zip.has(rel->target))
                return failed(QStringLiteral("the part of sheet \"%1\" is missing.").arg(e.name));
            // A chart sheet holds no cells; macro and dialog sheets hold what the grid cannot show.
            if (rel->type == u"chartsheet") continue;
            if (rel->type != u"worksheet")
                return failed(QStringLiteral("the sheet \"%1\" is a %2, which this reader cannot take.").arg(e.name, rel->type));
            // Worked case: entries [Chart1, Data] with activeTab 1 give active_index 0, since the
            // chart is skipped. An active chart sheet leaves active_index at 0.
            if (int(i) == active) active_index = int(book.sheets.size());
            book.sheets.push_back({e.name, {}});
            // The builder refers to book.sheets.back() and is finished before the next push_back,
            // which may move the sheets.
            detail::sheet_builder builder(book.sheets.back(), cells);
            const auto device = zip.stream(rel->target);
            detail::sheet_xml_scanner scanner(*device, rel->target);
            // The inflated size of the part bounds how many cells a <dimension> may reserve.
            sheet_reader reader(builder, strings, looks, e.name, zip.inflated_size(rel->target));
            reader.read(scanner);
            builder.finish();
        }
        // A book made only of chart sheets also ends up here.
        if (book.sheets.empty()) return failed(QStringLiteral("the file holds no sheet."));
        book.active_sheet = active_index;
        return {std::move(book), {}};
    } catch (const refused& e) {
        return failed(e.message);
    } catch (const std::bad_alloc&) {
        return failed(QStringLiteral("not enough memory."));
    }
}

}  // namespace

// The one entry point of this reader; everything above sits in an unnamed namespace.
read_result read_xlsx(const QString& path) { return read(path); }

}  // namespace workbook
