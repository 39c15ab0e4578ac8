// The ##NTUPLES form of JCAMP-DX: the block's variable lists, then the wanted page's
// table, decoded by the same ASDF decoder as the ##XYDATA tables.
#include "spectra/formats/jcamp_ntuples.h"

#include "basics/text_file.h"
#include "basics/units.h"
#include "spectra/formats/format_helpers.h"
#include "spectra/formats/jcamp_decoder.h"

#include <cmath>
#include <optional>

namespace spectra::jcamp {

namespace {

// Leads every problem and note message that read_ntuples returns, so the user always sees which
// part of the file is meant.
const QString what = QStringLiteral("The JCAMP-DX NTUPLES block");

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Strips blanks at both ends, but a carriage return only at the end, so a CRLF line such as
// "##END= \r" comes back as "##END=".
QByteArrayView trimmed(QByteArrayView s)
{
    while (!s.isEmpty() && is_blank(s.front()))
        s = s.sliced(1);
    while (!s.isEmpty() && (is_blank(s.back()) || s.back() == '\r'))
        s.chop(1);
    return s;
}

// A label in capitals without blanks, dashes, slashes and underscores.
QByteArray label_of(QByteArrayView line, QByteArrayView& value)
{
    const QByteArrayView t = trimmed(line);
    // Cleared first, so a line without "##" or without "=" leaves no value from an earlier call.
    value = {};
    if (!t.startsWith("##"))
        return {};
    const qsizetype eq = t.indexOf('=');
    // Without "=" the whole rest of the line is the name; for "##DATA TABLE= (X++(R..R)), XYDATA
    // $$ note" the label is "DATATABLE" and the value "(X++(R..R)), XYDATA".
    const QByteArrayView name = eq < 0 ? t.sliced(2) : t.sliced(2, eq - 2);
    if (eq >= 0) {
        value = t.sliced(eq + 1);
        // "$$" starts a comment, so it is cut off before the value is trimmed.
        const qsizetype comment = value.indexOf("$$");
        if (comment >= 0)
            value = value.first(comment);
        value = trimmed(value);
    }
    QByteArray out;
    for (char c : name) {
        if (c == ' ' || c == '\t' || c == '-' || c == '/' || c == '_')
            continue;
        // Only ASCII letters are raised, since the label is compared with plain ASCII names.
        out += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    return out;
}

QStringList list_of(QByteArrayView value)
{
    QStringList items;
    // Empty entries stay in the list, so each position keeps matching the variable at the same
    // place in ##SYMBOL.
    for (const QString& s : basics::cp1252_to_text(value.toByteArray()).split(QLatin1Char(',')))
        items << s.trimmed();
    return items;
}

// Gives nothing for a position outside the list, text that does not read as a number, or a value
// that is not finite as a double, so callers fall back to their own defaults.
std::optional<double> number_at(const QStringList& list, qsizetype i)
{
    if (i < 0 || i >= list.size())
        return std::nullopt;
    int status = 0;
    const long double v = basics::text_to_real(list[i], status);
    if (status != 0 || !std::isfinite(double(v)))
        return std::nullopt;
    return double(v);
}

// A variable list of the block, where the page may give its own.
struct lists {
    // Each list is indexed by the variable's position in ##SYMBOL.
    QStringList symbols, units, first, last, factor, dim;
};

void take_list(lists& l, const QByteArray& label, QByteArrayView value)
{
    // Other labels are ignored, and a repeated label replaces the list it gave before.
    QStringList* target = label == "SYMBOL"    ? &l.symbols
                          : label == "UNITS"   ? &l.units
                          : label == "FIRST"   ? &l.first
                          : label == "LAST"    ? &l.last
                          : label == "FACTOR"  ? &l.factor
                          : label == "VARDIM"  ? &l.dim
                                               : nullptr;
    if (target)
        *target = list_of(value);
}

std::uint8_t unit_for(const QString& units, bool& known)
{
    // Raised and freed of spaces, so "1 / cm" is matched as "1/CM".
    const QString u = units.toUpper().remove(QLatin1Char(' '));
    known = true;
    if (u == QLatin1String("1/CM") || u == QLatin1String("CM-1") || u == QLatin1String("CM^-1"))
        return basics::unit_wavenumber;
    if (u == QLatin1String("NANOMETERS") || u == QLatin1String("NM"))
        return basics::unit_nm;
    if (u == QLatin1String("MICROMETERS") || u == QLatin1String("MICRONS") || u == QLatin1String("UM"))
        return basics::unit_micron;
    if (u == QLatin1String("EV"))
        return basics::unit_ev;
    // known tells the caller to add a note that the x values keep no unit.
    known = false;
    return basics::unit_none;
}

}  // namespace

bool holds_ntuples(QByteArrayView bytes)
{
    // Labels are checked in file order, and whichever of the two kinds comes first decides.
    line_cursor lines(bytes);
    QByteArrayView line, value;
    while (lines.next(line)) {
        const QByteArray label = label_of(line, value);
        if (label == "NTUPLES")
            return true;
        if (label == "XYDATA" || label == "XYPOINTS")
            return false;
    }
    return false;
}

import_data read_ntuples(QByteArrayView bytes, int page)
{
    import_data data;
    // A page of 0 or below reads page 1.
    const int wanted = std::max(1, page);
    line_cursor lines(bytes);
    QByteArrayView line, value;
    bool inside = false;
    int pages = 0;
    lists block, own;
    std::optional<int> npoints;
    QByteArray table;
    while (lines.next(line)) {
        const QByteArray label = label_of(line, value);
        if (label.isEmpty())
            continue;
        if (!inside) {
            // Labels before ##NTUPLES are skipped; once it is seen, inside stays true.
            inside = label == "NTUPLES";
            continue;
        }
        // ##END also stops the scan, so a block without ##END NTUPLES does not run on into the
        // next spectrum.
        if (label == "ENDNTUPLES" || label == "END")
            break;
        if (label == "PAGE") {
            ++pages;
            continue;
        }
        // Labels before the first ##PAGE fill the block's lists; labels of the wanted page fill
        // its own, and those of every other page are ignored.
        if (pages == 0) {
            take_list(block, label, value);
        } else if (pages == wanted) {
            take_list(own, label, value);
            if (label == "NPOINTS") {
                const auto n = number_at(list_of(value), 0);
                // The bounds keep the conversion to int from overflowing.
                if (n && *n >= 1 && *n <= 1e9)
                    npoints = int(*n);
            }
            if (label == "DATATABLE") {
                table = value.toByteArray();
                // Stops here so that lines is left just after the ##DATA TABLE line, where the
                // table rows begin.
                break;
            }
        }
    }
    if (!inside)
        return data.problem(what + QStringLiteral(" is missing - nothing imported."));
    // Fewer pages than wanted means the page is absent; otherwise the page exists but gives no
    // table.
    if (table.isEmpty()) {
        if (pages < wanted)
            return data.problem(what + QStringLiteral(" holds %1 pages; there is no page %2 - nothing imported.")
                                           .arg(pages)
                                           .arg(wanted));
        return data.problem(what + QStringLiteral(": page %1 has no ##DATA TABLE - nothing imported.").arg(wanted));
    }
    // The page's own lists stand before the block's.
    auto item = [&](const QStringList lists::*member, qsizetype i) {
        const QStringList& o = own.*member;
        return i >= 0 && i < o.size() && !o[i].isEmpty() ? number_at(o, i) : number_at(block.*member, i);
    };

    // "(X++(R..R)), XYDATA" or "(XY..XY), XYPOINTS": the symbols of x and y.
    QString form = basics::cp1252_to_text(table);
    // Keeps the text up to the ")" after the last ".."; "(X++(R..R)), XYDATA" becomes
    // "(X++(R..R)".
    form = form.left(form.indexOf(QLatin1Char(')'), form.lastIndexOf(QLatin1String(".."))) + 1)
               .remove(QLatin1Char(' '))
               .toUpper();
    // The symbols are normalized like the form, so "x" in ##SYMBOL matches "X" in the table form.
    const QStringList symbols = [&] {
        QStringList s;
        for (const QString& x : block.symbols)
            s << x.toUpper().remove(QLatin1Char(' '));
        return s;
    }();
    qsizetype xi = -1, yi = -1;
    bool pairs = false;
    // For "(X++(R..R)" plus is 2, so x is the symbol "X" between "(" and "++(", and dots is 6, so
    // y is "R", between "++(" and "..".
    const qsizetype plus = form.indexOf(QLatin1String("++("));
    if (form.startsWith(QLatin1Char('(')) && plus > 1) {
        xi = symbols.indexOf(form.mid(1, plus - 1));
        const qsizetype dots = form.indexOf(QLatin1String(".."), plus);
        if (dots > plus + 3)
            yi = symbols.indexOf(form.mid(plus + 3, dots - plus - 3));
    } else if (form.startsWith(QLatin1Char('(')) && form.contains(QLatin1String(".."))) {
        pairs = true;
        const QString both = form.mid(1, form.indexOf(QLatin1String("..")) - 1);
        for (qsizetype k = 1; k < both.size() && xi < 0; ++k)
            if (symbols.contains(both.left(k)) && symbols.contains(both.mid(k))) {
                xi = symbols.indexOf(both.left(k));
                yi = symbols.indexOf(both.mid(k));
            }
    }
    if (xi < 0 || yi < 0)
        return data.problem(what + QStringLiteral(": the data table form \"%1\" names no variables of ##SYMBOL - "
                                                  "nothing imported.")
                                       .arg(form));
    // A missing factor leaves the values unscaled.
    const double x_factor = item(&lists::factor, xi).value_or(1.0);
    const double y_factor = item(&lists::factor, yi).value_or(1.0);
    // ##NPOINTS of the page wins; only without it does the y variable's ##VAR_DIM give the count.
    if (!npoints) {
        const auto d = item(&lists::dim, yi);
        if (d && *d >= 1 && *d <= 1e9)
            npoints = int(*d);
    }
    // Every point needs a byte of the file, short tables aside.
    const std::size_t cap = std::max<std::size_t>(std::size_t(bytes.size()), std::size_t(max_refined_points));
    if (npoints && std::size_t(*npoints) > cap)
        return data.problem(what + QStringLiteral(" gives %1 points, more than the file can hold - nothing imported.")
                                       .arg(*npoints));
    // The most values decoding may take: the stated count, or else the cap.
    const std::size_t room = npoints ? std::size_t(*npoints) : cap;

    asdf_decoder decoder;
    std::vector<double> raw;
    std::vector<float> values;
    xy_pairs xy;
    std::optional<double> first_line_x, last_line_x;
    std::ptrdiff_t first_index = 0, last_index = 0;
    bool pending = false;
    double pending_x = 0;
    line_cursor peek = lines;
    // Rows end at the next line that starts with "##".
    while (peek.next(line) && !trimmed(line).startsWith("##")) {
        lines = peek;
        raw.clear();
        if (pairs) {
            // The decoder may return up to two values for each pair still wanted, plus one more.
            decoder.decode_line(line, raw, 2 * (room - xy.size()) + 1, false);
            for (double r : raw) {
                // x and y alternate through the values and may be split across lines, so an x
                // waits in pending_x for its y.
                if (!pending) {
                    pending_x = r;
                    pending = true;
                    continue;
                }
                pending = false;
                const float x = float(pending_x * x_factor), y = float(r * y_factor);
                // A pair whose scaled x or y is not finite is dropped and does not count toward
                // room.
                if (std::isfinite(x) && std::isfinite(y) && xy.size() < room)
                    xy.add(x, y);
            }
            if (xy.size() >= room)
                break;
            continue;
        }
        const std::size_t before = values.size();
        const auto info = decoder.decode_line(line, raw, room - before);
        for (double r : raw) {
            const float v = float(r * y_factor);
            // A y value that is not finite is stored as 0, so each value keeps its place on the
            // grid.
            values.push_back(std::isfinite(v) ? v : 0.0f);
        }
        // The x values and indices of the first and last lines that gave values are kept to derive
        // the range when ##FIRST or ##LAST is missing.
        if (info.has_x && values.size() > before) {
            if (!first_line_x) {
                first_line_x = info.x;
                first_index = info.x_index;
            }
            last_line_x = info.x;
            last_index = info.x_index;
        }
        if (values.size() >= room)
            break;
    }
    const std::size_t count = pairs ? xy.size() : values.size();
    if (count == 0)
        return data.problem(what + QStringLiteral(": page %1 holds no data points - nothing imported.").arg(wanted));
    // With a stated count, a shorter table is rejected rather than imported in part.
    if (npoints && count < std::size_t(*npoints))
        return data.problem(QStringLiteral("The JCAMP-DX data end after %1 of %2 points - nothing imported.")
                                .arg(count)
                                .arg(*npoints));

    bool known = true;
    // Units come from the block's list only, not from the page.
    const QString x_units = xi < block.units.size() ? block.units[xi] : QString();
    const std::uint8_t unit = unit_for(x_units, known);
    if (pairs) {
        take_equidistant(data, xy);
        data.unit = unit;
        data.through_set_grid = true;
    } else {
        const int n = int(count);
        std::optional<double> first = item(&lists::first, xi), last = item(&lists::last, xi);
        // The first line's x is taken as the first point, whatever its index.
        if (!first && first_line_x)
            first = *first_line_x * x_factor;
        // Extrapolates linearly: with a first line at x 100 and index 0, a last line at x 190 and
        // index 90, and n = 101, the step is 1 and last is 100 + 1 × 100 = 200, times the x
        // factor.
        if (!last && first_line_x && last_index > first_index)
            last = (*first_line_x + (*last_line_x - *first_line_x) / double(last_index - first_index)
                                        * double(n - 1 - first_index))
                   * x_factor;
        // Checked as floats because the grid is set from float bounds.
        if (!first || !last || !std::isfinite(float(*first)) || !std::isfinite(float(*last)))
            return data.problem(what + QStringLiteral(": page %1 gives no x range - nothing imported.").arg(wanted));
        float lo = float(*first), hi = float(*last);
        apply_descending_rule(lo, hi, values);
        data.set_grid(n, unit, lo, hi);
        data.values = std::move(values);
    }
    if (!x_units.isEmpty())
        data.x_axis_text = x_units;
    if (yi < block.units.size() && !block.units[yi].isEmpty())
        data.y_axis_text = block.units[yi];
    if (!known)
        data.message(what + QStringLiteral(" gives its x values in \"%1\", which has no spectral unit here; "
                                           "they are kept as numbers without a unit.")
                                .arg(x_units));
    return data;
}

}  // namespace spectra::jcamp
