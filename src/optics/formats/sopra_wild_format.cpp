/*
 * Reads SOPRA n/k files leniently: the .nk layout with a numeric header and the star-delimited
 * .MAT layout. read_sopra_wild picks between them from the first non-blank line. Both readers
 * split the bytes with split_lines and parse numbers with parse_real. They fill an nk_table with
 * wavelengths in micrometres, n, k and messages naming lines, then sort all three columns together
 * by wavelength with sort_rows. ok is set only when no error was met, but rows read before a
 * failure are kept. The detail helpers are also used by the refractiveindex.info YAML reader.
 */
#include "optics/formats/sopra_wild_format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numeric>

namespace optics::formats {

namespace detail {

// Trims blanks, takes one optional sign, then needs a digit or a dot, and from_chars must consume
// the rest. For example, "+1.5e3" gives 1500 and "-.5" gives -0.5. "1,5", "inf" and "1e999" fail,
// and value is left untouched on failure.
bool parse_real(std::string_view text, double& value)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars would take "inf" and "nan" and a second sign; none belongs in these files.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.'))
        return false;
    double v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return false;
    value = negative ? -v : v;
    return true;
}

// Splits on '\n' and drops one trailing '\r' per line. "a\n\nb" gives "a", "" and "b". A final
// newline adds no empty line, and empty text gives no lines.
std::vector<std::string_view> split_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Needs n and k to be at least as long as wavelength_um, because their entries are picked by the
// same order. A stable sort keeps duplicate wavelengths in file order.
void sort_rows(nk_table& table)
{
    const std::size_t count = table.wavelength_um.size();
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return table.wavelength_um[a] < table.wavelength_um[b];
    });
    // The same permutation is applied to each column, so every row keeps its wavelength, n and k
    // together.
    const auto permute = [&](std::vector<double>& v) {
        std::vector<double> sorted(count);
        for (std::size_t i = 0; i < count; ++i)
            sorted[i] = v[order[i]];
        v.swap(sorted);
    };
    permute(table.wavelength_um);
    permute(table.n);
    permute(table.k);
}

}  // namespace detail

namespace {

using detail::parse_real;

// Shows at most 40 bytes, read as Latin-1, and adds "..." when the text is longer.
QString quoted(std::string_view text)
{
    constexpr std::size_t shown = 40;
    QString s = QString::fromLatin1(text.data(), qsizetype(std::min(text.size(), shown)));
    if (text.size() > shown)
        s += QStringLiteral("...");
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// index is zero-based, so one is added.
QString at_line(std::size_t index) { return QStringLiteral("line %1: ").arg(index + 1); }

bool is_blank(std::string_view line)
{
    // An empty line counts as blank.
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}

// Numbers of an .nk line: blanks, tabs, commas and semicolons all separate.
std::vector<std::string_view> nk_fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    // Unlike the YAML reader's word splitter, commas and semicolons also separate.
    const auto separator = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r'; };
    while (i < line.size()) {
        while (i < line.size() && separator(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !separator(line[i]))
            ++i;
        if (i > start)
            fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// key must be given in upper case. The line is compared case-insensitively after trimming, so "
// points*5" matches "POINTS*".
bool starts_with_key(std::string_view line, std::string_view key)
{
    line = trimmed(line);
    if (line.size() < key.size())
        return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(line[i])) != key[i])
            return false;
    return true;
}

bool too_large(const QByteArray& bytes, nk_table& table)
{
    if (std::size_t(bytes.size()) <= max_optics_file_size)
        return false;
    table.messages << QStringLiteral("The file is larger than %1 MB and is not read.")
                          .arg(max_optics_file_size / (1024 * 1024));
    return true;
}

// NaN fails the floor test and infinities fail the bound, which keeps the later casts to integer
// types in range.
bool whole_number(double v) { return v == std::floor(v) && std::fabs(v) < 1e15; }

}  // namespace

// Only the first non-blank line decides; a key further down does not count.
bool is_sopra_mat(const QByteArray& bytes)
{
    const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
    for (const std::string_view line : detail::split_lines(text)) {
        if (is_blank(line))
            continue;
        for (const std::string_view key : {"VERSION*", "FORMAT*", "POINTS*", "DATA1*"})
            if (starts_with_key(line, key))
                return true;
        return false;
    }
    return false;
}

nk_table read_sopra_wild(const QByteArray& bytes)
{
    return is_sopra_mat(bytes) ? read_sopra_mat(bytes) : read_sopra_nk(bytes);
}

nk_table read_sopra_nk(const QByteArray& bytes)
{
    nk_table table;
    if (too_large(bytes, table))
        return table;
    const std::vector<std::string_view> lines =
        detail::split_lines(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    std::size_t line = 0;
    // Leading blank lines are skipped before the header.
    while (line < lines.size() && is_blank(lines[line]))
        ++line;
    if (line == lines.size()) {
        table.messages << QStringLiteral("The file holds no SOPRA header.");
        return table;
    }

    // Header: unit code, first position, last position, number of intervals.
    const std::size_t header_line = line;
    const std::vector<std::string_view> header = nk_fields(lines[line]);
    double values[4] = {};
    // Fields after the fourth are ignored.
    if (header.size() < 4) {
        table.messages << at_line(line) +
                              QStringLiteral("the SOPRA header needs unit code, first and last position "
                                             "and number of intervals.");
        return table;
    }
    for (int i = 0; i < 4; ++i) {
        if (!parse_real(header[std::size_t(i)], values[i])) {
            table.messages << at_line(line) + quoted(header[std::size_t(i)]) +
                                  QStringLiteral(" is not a number.");
            return table;
        }
    }
    const double unit = values[0], first = values[1], last = values[2], intervals = values[3];
    if (!whole_number(unit) || unit < 1 || unit > 4) {
        table.messages << at_line(line) + QStringLiteral("unit code %1 is not one of 1 (eV), 2 (micron), "
                                                         "3 (1/cm) and 4 (nm).")
                                              .arg(unit);
        return table;
    }
    if (!whole_number(intervals) || intervals < 1) {
        table.messages << at_line(line) +
                              QStringLiteral("the number of intervals %1 is not a whole number of at least 1.")
                                  .arg(intervals);
        return table;
    }
    // first greater than last is allowed; the descending grid is put in order by sort_rows.
    if (!(first > 0) || !(last > 0) || first == last) {
        table.messages << at_line(line) + QStringLiteral("the positions %1 to %2 give no wavelength range.")
                                              .arg(first)
                                              .arg(last);
        return table;
    }
    ++line;

    // The header's count is checked against the lines there are before anything is sized by it.
    const std::size_t wanted = std::size_t(intervals) + 1;
    const std::size_t room = lines.size() - line;
    table.n.reserve(std::min(wanted, room));
    table.k.reserve(std::min(wanted, room));
    std::size_t last_row_line = header_line;
    bool failed = false;
    // Blank lines are skipped and not counted as rows. Numbers after n and k are ignored.
    for (; line < lines.size() && table.n.size() < wanted; ++line) {
        if (is_blank(lines[line]))
            continue;
        const std::vector<std::string_view> fields = nk_fields(lines[line]);
        double n = 0, k = 0;
        if (fields.size() < 2) {
            table.messages << at_line(line) + QStringLiteral("n and k expected.");
            failed = true;
            break;
        }
        if (!parse_real(fields[0], n) || !parse_real(fields[1], k)) {
            // The first field is parsed again only to choose which field to quote.
            table.messages << at_line(line) + quoted(parse_real(fields[0], n) ? fields[1] : fields[0]) +
                                  QStringLiteral(" is not a number.");
            failed = true;
            break;
        }
        table.n.push_back(n);
        table.k.push_back(k);
        last_row_line = line;
    }
    // The message names the line of the last good row, or the header if there is none.
    if (!failed && table.n.size() < wanted) {
        table.messages << at_line(last_row_line) +
                              QStringLiteral("the file ends after %1 of the %2 rows of n and k the header announces.")
                                  .arg(table.n.size())
                                  .arg(wanted);
        failed = true;
    }
    if (!failed) {
        // Trailing lines only add a note; ok is unaffected.
        for (; line < lines.size(); ++line) {
            if (!is_blank(lines[line])) {
                table.messages << at_line(line) +
                                      QStringLiteral("the lines after the %1 rows of n and k are ignored.").arg(wanted);
                break;
            }
        }
    }

    // Positions along the header's grid, in micrometres; what was read before a failure stays.
    const std::size_t count = table.n.size();
    table.wavelength_um.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Row i sits at its place on the header's full grid, even when fewer rows were read. For
        // example, unit 4 with 300 to 800 and 500 intervals puts row 10 at 310 nm, which is 0.31
        // µm.
        const double x = first + (last - first) * double(i) / intervals;
        double um = x;
        switch (int(unit)) {
        // Energy in eV becomes micron_ev divided by the energy. Code 2 is already in micrometres
        // and passes through the default case.
        case 1: um = micron_ev / x; break;
        case 3: um = 1e4 / x; break;
        case 4: um = x / 1000.0; break;
        default: break;
        }
        // Extreme positions can overflow or cancel to zero on the way to micrometres.
        if (!(um > 0) || !std::isfinite(um)) {
            table.messages << at_line(header_line) +
                                  QStringLiteral("the positions %1 to %2 give wavelengths no number can hold.")
                                      .arg(first)
                                      .arg(last);
            table.wavelength_um.clear();
            table.n.clear();
            table.k.clear();
            return table;
        }
        table.wavelength_um[i] = um;
    }
    detail::sort_rows(table);
    // After a failure the rows read so far stay, with ok false.
    table.ok = !failed;
    return table;
}

nk_table read_sopra_mat(const QByteArray& bytes)
{
    nk_table table;
    if (too_large(bytes, table))
        return table;
    const std::vector<std::string_view> lines =
        detail::split_lines(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    long long declared = -1;
    std::size_t declared_line = 0;
    bool noted_other = false;
    bool failed = false;
    // The loop stops at the first failure, because failed is part of its condition.
    for (std::size_t line = 0; line < lines.size() && !failed; ++line) {
        const std::string_view text = trimmed(lines[line]);
        if (text.empty())
            continue;
        std::vector<std::string_view> fields;
        // Fields are the trimmed texts between stars. "DATA1*1*300*1.5*0.01*" gives "DATA1", "1",
        // "300", "1.5", "0.01" and an empty last field.
        for (std::size_t start = 0;;) {
            const std::size_t star = text.find('*', start);
            fields.push_back(trimmed(text.substr(start, star == std::string_view::npos ? star : star - start)));
            if (star == std::string_view::npos)
                break;
            start = star + 1;
        }
        QByteArray key(fields[0].data(), qsizetype(fields[0].size()));
        key = key.toUpper();
        // A line with no star gives one field and fails.
        if (fields.size() < 2) {
            table.messages << at_line(line) + quoted(text) + QStringLiteral(" is not a star-delimited line.");
            failed = true;
        } else if (key == "EOF") {
            // Everything after an EOF line is ignored, even malformed lines.
            break;
        } else if (key == "VERSION" || key == "COMMENT") {
            continue;
        } else if (key == "FORMAT") {
            double format = 0;
            // FORMAT 1 is the only one seen: wavelengths in nm.
            if (!parse_real(fields[1], format) || format != 1) {
                table.messages << at_line(line) + QStringLiteral("FORMAT ") + quoted(fields[1]) +
                                      QStringLiteral(" is not known; only FORMAT 1 (wavelengths in nm) is read.");
                failed = true;
            }
        } else if (key == "POINTS") {
            double points = 0;
            if (!parse_real(fields[1], points) || !whole_number(points) || points < 0) {
                table.messages << at_line(line) + quoted(fields[1]) + QStringLiteral(" is not a point count.");
                failed = true;
            } else {
                // A later POINTS line replaces an earlier one.
                declared = (long long)points;
                declared_line = line;
            }
        } else if (key == "DATA1") {
            double index = 0, nm = 0, n = 0, k = 0;
            if (fields.size() < 5) {
                table.messages << at_line(line) + QStringLiteral("DATA1 needs index, wavelength, n and k.");
                failed = true;
                break;
            }
            // All four fields must be numbers; the first failure is quoted.
            for (const auto& [field, value] : {std::pair{fields[1], &index}, std::pair{fields[2], &nm},
                                               std::pair{fields[3], &n}, std::pair{fields[4], &k}}) {
                if (!parse_real(field, *value)) {
                    table.messages << at_line(line) + quoted(field) + QStringLiteral(" is not a number.");
                    failed = true;
                    break;
                }
            }
            if (failed)
                break;
            if (!(nm > 0)) {
                table.messages << at_line(line) + QStringLiteral("the wavelength %1 nm is not positive.").arg(nm);
                failed = true;
                break;
            }
            // Wavelengths are converted from nanometres to micrometres.
            table.wavelength_um.push_back(nm / 1000.0);
            table.n.push_back(n);
            table.k.push_back(k);
        } else if (!noted_other) {
            table.messages << at_line(line) + quoted(fields[0]) + QStringLiteral(" lines are ignored.");
            noted_other = true;
        }
    }
    if (!failed && table.n.empty()) {
        table.messages << QStringLiteral("The file holds no DATA1 rows.");
        failed = true;
    }
    // A POINTS count that differs from the rows read only adds a note; ok is unaffected.
    if (!failed && declared >= 0 && std::size_t(declared) != table.n.size())
        table.messages << at_line(declared_line) + QStringLiteral("POINTS says %1, the file holds %2 DATA1 rows.")
                                                       .arg(declared)
                                                       .arg(table.n.size());
    detail::sort_rows(table);
    table.ok = !failed;
    return table;
}

}  // namespace optics::formats
