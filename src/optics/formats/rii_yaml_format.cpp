/*
 * Reads refractiveindex.info material files with yaml-cpp. It keeps at most one source for n and
 * one for k, each a sorted table or a dispersion formula, and evaluates both on one wavelength
 * grid into an nk_table. Parse and layout errors are thrown as bad_file or YAML::Exception inside
 * read_rii_yaml. They are caught there and become the table's single message, with ok left false.
 * rii_formula_n evaluates the formulas, and the registry row at the end turns the import options'
 * grid into wavelengths and hands the resulting table to nk_table_import.
 */
#include "optics/formats/rii_yaml_format.h"

#include "optics/formats/complex_format.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace optics::formats {

namespace {

using detail::parse_real;

// Coefficients beyond these counts belong to no formula of the database.
constexpr std::size_t max_coefficients = 64;
// Points of the default grid of a file that gives only a formula.
constexpr int formula_grid_points = 201;

// Thrown by fail and read_rows, and caught only in read_rii_yaml, which copies the message into
// the table's messages.
struct bad_file {
    QString message;
};

// yaml-cpp lines are zero-based, so one is added. A negative line, as from a null mark, gives no
// prefix.
QString at_line(long long line0) { return line0 >= 0 ? QStringLiteral("line %1: ").arg(line0 + 1) : QString(); }

[[noreturn]] void fail(const YAML::Node& node, const QString& text)
{
    throw bad_file{at_line(node.Mark().line) + text};
}

// A one-dimensional table sorted by wavelength.
struct table_source {
    // x is ascending because read_rows sorts its rows. x and y have the same length and are never
    // empty, since read_rows fails on zero rows.
    std::vector<double> x, y;
};

// read_formula guarantees 0 < lo < hi and pads c as the formula number needs.
struct formula_source {
    int number = 0;
    std::vector<double> c;
    double lo = 0, hi = 0;
};

// kind none means no entry has given this quantity yet. lo and hi read the table's front and back,
// so they need a non-empty table when kind is table.
struct source {
    enum { none, table, formula } kind = none;
    table_source t;
    formula_source f;
    double lo() const { return kind == table ? t.x.front() : f.lo; }
    double hi() const { return kind == table ? t.x.back() : f.hi; }
};

// Splits on spaces, tabs and carriage returns only; a comma stays inside a word. A blank line
// gives no words.
std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (i < line.size()) {
        while (i < line.size() && blank(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !blank(line[i]))
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The rows of a "data" block: `columns` numbers per line, wavelength first.
std::vector<std::vector<double>> read_rows(const YAML::Node& data, const std::string& bytes, std::size_t columns)
{
    // An absent "data" key yields an undefined node, which fails here just like a mapping or a
    // sequence would.
    if (!data.IsDefined() || !data.IsScalar())
        fail(data, QStringLiteral("the entry has no \"data\" text."));
    // In a block scalar ("|") the rows start on the line after the mark.
    long long line = data.Mark().line;
    const int pos = data.Mark().pos;
    // pos indexes the raw file text. A '|' or '>' there is a block-scalar indicator, so the first
    // row sits one line lower. Plain and quoted scalars count from the mark's own line.
    if (pos >= 0 && std::size_t(pos) < bytes.size() && (bytes[std::size_t(pos)] == '|' || bytes[std::size_t(pos)] == '>'))
        ++line;
    std::vector<std::vector<double>> rows;
    const std::string& text = data.Scalar();
    // line advances on blank lines too, so reported line numbers follow the file.
    for (const std::string_view row : detail::split_lines(text)) {
        const std::vector<std::string_view> fields = words(row);
        if (!fields.empty()) {
            // Each non-blank row needs exactly `columns` numbers. For example, 2 for "tabulated n"
            // and 3 for "tabulated nk".
            if (fields.size() != columns)
                throw bad_file{at_line(line) + QStringLiteral("%1 numbers expected, found %2.").arg(columns).arg(fields.size())};
            std::vector<double> values(columns);
            for (std::size_t i = 0; i < columns; ++i)
                if (!parse_real(fields[i], values[i]))
                    throw bad_file{at_line(line) + QLatin1Char('"') +
                                   QString::fromUtf8(fields[i].data(), qsizetype(std::min<std::size_t>(fields[i].size(), 40))) +
                                   QStringLiteral("\" is not a number.")};
            // parse_real already refuses non-finite numbers, so this rejects zero and negative
            // wavelengths.
            if (!(values[0] > 0))
                throw bad_file{at_line(line) + QStringLiteral("the wavelength %1 is not positive.").arg(values[0])};
            rows.push_back(std::move(values));
        }
        ++line;
    }
    if (rows.empty())
        fail(data, QStringLiteral("the \"data\" text holds no rows."));
    // A stable sort keeps rows with equal wavelengths in file order.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a[0] < b[0]; });
    return rows;
}

// c is 1 or 2. read_rows has already checked that every row has at least c + 1 numbers.
table_source column(const std::vector<std::vector<double>>& rows, std::size_t c)
{
    table_source t;
    t.x.reserve(rows.size());
    t.y.reserve(rows.size());
    for (const auto& r : rows) {
        t.x.push_back(r[0]);
        t.y.push_back(r[c]);
    }
    return t;
}

// Numbers of a scalar ("0 1.03 0.006") or of a sequence of scalars.
std::vector<double> numbers(const YAML::Node& node, const char* name)
{
    // fields is never used; numbers are taken from items word by word.
    std::vector<std::string_view> fields;
    std::vector<std::string> items;
    // A single scalar may hold several numbers separated by blanks, as in "0 1.03 0.006".
    if (node.IsScalar()) {
        items.push_back(node.Scalar());
    } else if (node.IsSequence()) {
        for (const YAML::Node& item : node) {
            if (!item.IsScalar())
                fail(item, QStringLiteral("\"%1\" must hold numbers.").arg(QLatin1String(name)));
            items.push_back(item.Scalar());
            // Copying stops after max_coefficients + 1 items. The word count below then exceeds
            // the limit and fails, so a huge sequence is never copied whole.
            if (items.size() > max_coefficients)
                break;
        }
    } else {
        // Mappings and undefined nodes, such as a missing key, end up here.
        fail(node, QStringLiteral("\"%1\" is missing.").arg(QLatin1String(name)));
    }
    std::vector<double> out;
    for (const std::string& item : items) {
        for (const std::string_view w : words(item)) {
            double v = 0;
            if (!parse_real(w, v))
                fail(node, QStringLiteral("\"%1\" holds \"%2\", which is not a number.")
                               .arg(QLatin1String(name), QString::fromUtf8(w.data(), qsizetype(std::min<std::size_t>(w.size(), 40)))));
            out.push_back(v);
            if (out.size() > max_coefficients)
                fail(node, QStringLiteral("\"%1\" holds too many numbers.").arg(QLatin1String(name)));
        }
    }
    return out;
}

formula_source read_formula(int number, const YAML::Node& entry)
{
    formula_source f;
    f.number = number;
    f.c = numbers(entry["coefficients"], "coefficients");
    // Fixed-length formulas: Herzberger 6, Retro 4, Exotic 6, RefractiveIndex.INFO up to 17.
    const std::size_t limit = number == 4 ? 17 : number == 7 ? 6 : number == 8 ? 4 : number == 9 ? 6 : max_coefficients;
    // An empty list fails even for formulas without a fixed length.
    if (f.c.empty() || f.c.size() > limit)
        fail(entry["coefficients"], QStringLiteral("formula %1 takes at most %2 coefficients, the file gives %3.")
                                        .arg(number)
                                        .arg(limit)
                                        .arg(f.c.size()));
    // Missing coefficients count as zero (a formula 1 with an odd tail, a short formula 4).
    if (limit != max_coefficients)
        f.c.resize(limit, 0.0);
    else if (f.c.size() % 2 == 0)
        f.c.push_back(0.0);
    // The key "range" is accepted when "wavelength_range" is absent.
    const YAML::Node range = entry["wavelength_range"].IsDefined() ? entry["wavelength_range"] : entry["range"];
    if (!range.IsDefined())
        fail(entry, QStringLiteral("formula %1 has no \"wavelength_range\".").arg(number));
    const std::vector<double> ends = numbers(range, "wavelength_range");
    // Exactly two numbers are needed. A reversed or zero-width range fails.
    if (ends.size() != 2 || !(ends[0] > 0) || !(ends[1] > ends[0]))
        fail(range, QStringLiteral("\"wavelength_range\" must be two increasing positive wavelengths."));
    f.lo = ends[0];
    f.hi = ends[1];
    return f;
}

// Linear interpolation in a table, holding the end values outside it. upper_bound finds the first
// x above the query, so t.x[j-1] <= x < t.x[j]. For example, x = {0.5, 1.0} and y = {1.4, 1.6}
// give 1.5 at 0.75.
double interpolate(const table_source& t, double x)
{
    if (x <= t.x.front())
        return t.y.front();
    if (x >= t.x.back())
        return t.y.back();
    const std::size_t j = std::size_t(std::upper_bound(t.x.begin(), t.x.end(), x) - t.x.begin());
    const double x0 = t.x[j - 1], x1 = t.x[j];
    if (x1 == x0)
        return t.y[j];
    return t.y[j - 1] + (t.y[j] - t.y[j - 1]) * (x - x0) / (x1 - x0);
}

}  // namespace

// um is the wavelength in micrometres. Unknown formula numbers return NaN.
double rii_formula_n(int number, const std::vector<double>& coefficients, double um)
{
    // Coefficients are C1, C2, ... of the database's formula sheet; c(i) is Ci, zero when absent.
    const auto c = [&](std::size_t i) { return i >= 1 && i <= coefficients.size() ? coefficients[i - 1] : 0.0; };
    // Loops pair Ci with C(i+1) for even i up to count. A partner past the end reads as zero
    // through c.
    const std::size_t count = coefficients.size();
    const double l = um, l2 = um * um;
    double v = std::numeric_limits<double>::quiet_NaN();
    switch (number) {
    case 1:  // Sellmeier: n^2 - 1 = C1 + sum Ci l^2 / (l^2 - C(i+1)^2)
    case 2:  // Sellmeier-2: n^2 - 1 = C1 + sum Ci l^2 / (l^2 - C(i+1))
        v = 1 + c(1);
        for (std::size_t i = 2; i <= count; i += 2)
            v += c(i) * l2 / (l2 - (number == 1 ? c(i + 1) * c(i + 1) : c(i + 1)));
        // A negative n squared gives NaN rather than an imaginary index. For example, C1 = 0, C2 =
        // 1, C3 = 0 gives v = 2 and n = sqrt 2 at any wavelength.
        return v >= 0 ? std::sqrt(v) : std::numeric_limits<double>::quiet_NaN();
    case 3:  // Polynomial: n^2 = C1 + sum Ci l^C(i+1)
        v = c(1);
        for (std::size_t i = 2; i <= count; i += 2)
            v += c(i) * std::pow(l, c(i + 1));
        return v >= 0 ? std::sqrt(v) : std::numeric_limits<double>::quiet_NaN();
    case 4:  // RefractiveIndex.INFO: two poles with free powers, then a polynomial from C10
        v = c(1) + c(2) * std::pow(l, c(3)) / (l2 - std::pow(c(4), c(5))) +
            c(6) * std::pow(l, c(7)) / (l2 - std::pow(c(8), c(9)));
        // With formula 4 padded to 17 coefficients, the pairs are C10/C11, C12/C13, C14/C15 and
        // C16/C17.
        for (std::size_t i = 10; i <= count; i += 2)
            v += c(i) * std::pow(l, c(i + 1));
        return v >= 0 ? std::sqrt(v) : std::numeric_limits<double>::quiet_NaN();
    case 5:  // Cauchy: n = C1 + sum Ci l^C(i+1)
        v = c(1);
        for (std::size_t i = 2; i <= count; i += 2)
            v += c(i) * std::pow(l, c(i + 1));
        // Formulas 5, 6 and 7 give n directly and are returned without a sign check.
        return v;
    case 6:  // Gases: n - 1 = C1 + sum Ci / (C(i+1) - l^-2)
        v = 1 + c(1);
        for (std::size_t i = 2; i <= count; i += 2)
            v += c(i) / (c(i + 1) - 1 / l2);
        return v;
    case 7: {  // Herzberger: n = C1 + C2/(l^2-0.028) + C3/(l^2-0.028)^2 + C4 l^2 + C5 l^4 + C6 l^6
        const double d = 1 / (l2 - 0.028);
        return c(1) + c(2) * d + c(3) * d * d + c(4) * l2 + c(5) * l2 * l2 + c(6) * l2 * l2 * l2;
    }
    case 8: {  // Retro: (n^2-1)/(n^2+2) = C1 + C2 l^2/(l^2-C3) + C4 l^2
        const double b = c(1) + c(2) * l2 / (l2 - c(3)) + c(4) * l2;
        // Solves the formula for n squared: b = (n^2-1)/(n^2+2) gives n^2 = (1+2b)/(1-b).
        v = (1 + 2 * b) / (1 - b);
        return v >= 0 ? std::sqrt(v) : std::numeric_limits<double>::quiet_NaN();
    }
    case 9: {  // Exotic: n^2 = C1 + C2/(l^2-C3) + C4 (l-C5)/((l-C5)^2 + C6)
        const double s = l - c(5);
        v = c(1) + c(2) / (l2 - c(3)) + c(4) * s / (s * s + c(6));
        return v >= 0 ? std::sqrt(v) : std::numeric_limits<double>::quiet_NaN();
    }
    default: return v;
    }
}

nk_table read_rii_yaml(const QByteArray& bytes, const std::vector<double>& wavelengths_um)
{
    nk_table table;
    // The size check comes before any copy or parse of the bytes.
    if (std::size_t(bytes.size()) > max_optics_file_size) {
        table.messages << QStringLiteral("The file is larger than %1 MB and is not read.")
                              .arg(max_optics_file_size / (1024 * 1024));
        return table;
    }
    // read_rows reads this copy to find block-scalar marks, so it must match the text handed to
    // yaml-cpp.
    const std::string text(bytes.constData(), std::size_t(bytes.size()));
    source n_source, k_source;
    try {
        const YAML::Node root = YAML::Load(text);
        if (!root.IsMap() || !root["DATA"].IsDefined())
            throw bad_file{QStringLiteral("The file has no \"DATA\" entry of a refractiveindex.info material.")};
        const YAML::Node data = root["DATA"];
        if (!data.IsSequence() || data.size() == 0)
            fail(data, QStringLiteral("\"DATA\" must be a list of entries."));
        for (const YAML::Node& entry : data) {
            if (!entry.IsMap() || !entry["type"].IsScalar())
                fail(entry, QStringLiteral("a \"DATA\" entry needs a \"type\"."));
            // simplified and toLower let "Formula  2" match "formula 2".
            const QString type = QString::fromStdString(entry["type"].Scalar()).simplified().toLower();
            // Every type except "tabulated k" is taken as giving n. Unknown types also pass here
            // and fail further down.
            const bool gives_n = type != QLatin1String("tabulated k");
            const bool gives_k = type == QLatin1String("tabulated k") || type == QLatin1String("tabulated nk");
            // An entry is skipped, with a note, only when every quantity it could supply is
            // already set. A "tabulated nk" after a "tabulated n" still fills k.
            if ((!gives_n || n_source.kind != source::none) && (!gives_k || k_source.kind != source::none)) {
                table.messages << at_line(entry.Mark().line) + QStringLiteral("a further \"%1\" entry is ignored.").arg(type);
                continue;
            }
            // Each column is filled only if no earlier entry set it.
            if (type == QLatin1String("tabulated nk")) {
                const auto rows = read_rows(entry["data"], text, 3);
                if (n_source.kind == source::none) {
                    n_source.kind = source::table;
                    n_source.t = column(rows, 1);
                }
                if (k_source.kind == source::none) {
                    k_source.kind = source::table;
                    k_source.t = column(rows, 2);
                }
            } else if (type == QLatin1String("tabulated n") || type == QLatin1String("tabulated k")) {
                source& s = gives_k ? k_source : n_source;
                s.kind = source::table;
                s.t = column(read_rows(entry["data"], text, 2), 1);
            } else if (type.startsWith(QLatin1String("formula "))) {
                bool number_ok = false;
                // The text after the eight characters of "formula " must be a whole number from 1
                // to 9.
                const int number = type.mid(8).toInt(&number_ok);
                if (!number_ok || number < 1 || number > 9)
                    fail(entry["type"], QStringLiteral("\"%1\" is not one of formula 1 to formula 9.").arg(type));
                n_source.kind = source::formula;
                n_source.f = read_formula(number, entry);
            } else {
                // Only the first 40 characters of the unknown type are echoed.
                fail(entry["type"], QStringLiteral("the type \"%1\" is not known.").arg(type.left(40)));
            }
        }
    } catch (const bad_file& e) {
        table.messages << e.message;
        return table;
    } catch (const YAML::Exception& e) {
        // yaml-cpp parse errors carry their own mark; a null mark gives no line prefix.
        table.messages << at_line(e.mark.is_null() ? -1 : e.mark.line) + QString::fromStdString(e.msg);
        return table;
    }
    // A file that gives only k fails here.
    if (n_source.kind == source::none) {
        table.messages << QStringLiteral("The file gives no refractive index n.");
        return table;
    }

    // The grid: the caller's, else the tabulated points, else even steps over the formula's range.
    std::vector<double>& grid = table.wavelength_um;
    // A single non-positive or non-finite requested wavelength fails the whole read. The sorted
    // copy keeps duplicates.
    if (!wavelengths_um.empty()) {
        for (const double w : wavelengths_um) {
            if (!(w > 0) || !std::isfinite(w)) {
                table.messages << QStringLiteral("The requested wavelength %1 µm is not a positive number.").arg(w);
                table.wavelength_um.clear();
                return table;
            }
        }
        grid = wavelengths_um;
        std::sort(grid.begin(), grid.end());
    } else if (n_source.kind == source::table) {
        grid = n_source.t.x;
    } else if (k_source.kind == source::table) {
        grid = k_source.t.x;
    } else {
        // For example, a range of 0.4 to 2.4 µm gives steps of 0.01 µm, from 0.4 to 2.4 inclusive.
        grid.resize(formula_grid_points);
        for (int i = 0; i < formula_grid_points; ++i)
            grid[std::size_t(i)] = n_source.f.lo + (n_source.f.hi - n_source.f.lo) * i / (formula_grid_points - 1);
    }

    // The grid is never empty here and is ascending, so its front and back bound it. Leaving a
    // source's range only adds a note and sets beyond_data; ok is unaffected.
    const auto note_outside = [&](const source& s, const char* what) {
        if (s.kind == source::none || (grid.front() >= s.lo() && grid.back() <= s.hi()))
            return;
        table.beyond_data = true;
        table.messages << QStringLiteral("The wavelengths reach beyond the file's %1 data (%2 to %3 µm); "
                                         "the end values are used there.")
                              .arg(QLatin1String(what))
                              .arg(s.lo())
                              .arg(s.hi());
    };
    note_outside(n_source, "n");
    note_outside(k_source, "k");

    table.n.resize(grid.size());
    // k stays zero at every point when the file gives no k.
    table.k.assign(grid.size(), 0.0);
    for (std::size_t i = 0; i < grid.size(); ++i) {
        if (n_source.kind == source::table) {
            table.n[i] = interpolate(n_source.t, grid[i]);
        } else {
            const formula_source& f = n_source.f;
            // The formula is evaluated at the clamped wavelength, which matches the end-value rule
            // used for tables.
            const double n = rii_formula_n(f.number, f.c, std::clamp(grid[i], f.lo, f.hi));
            // One point without a real n empties the whole table, so ok stays false.
            if (!std::isfinite(n)) {
                table.messages << QStringLiteral("Formula %1 gives no real n at %2 µm.")
                                      .arg(f.number)
                                      .arg(std::clamp(grid[i], f.lo, f.hi));
                table.wavelength_um.clear();
                table.n.clear();
                table.k.clear();
                return table;
            }
            table.n[i] = n;
        }
        if (k_source.kind == source::table)
            table.k[i] = interpolate(k_source.t, grid[i]);
    }
    table.ok = true;
    return table;
}

}  // namespace optics::formats

// ---- the registry row ---------------------------------------------------------------

namespace optics {

namespace {

// Only finite grid wavelengths are passed on; non-positive ones make read_rii_yaml fail. With no
// grid, the file's own points are used.
complex_import read_rii_yaml_rows(QByteArrayView bytes, const complex_options& options, import_questions&)
{
    // A grid is evaluated exactly (formulas included) at its own wavelengths.
    std::vector<double> um;
    if (options.grid && options.grid->points > 0)
        for (double w : grid_wavelengths_um(*options.grid))
            if (std::isfinite(w))
                um.push_back(w);
    return nk_table_import(formats::read_rii_yaml(bytes.toByteArray(), um), options);
}

import_result import_rii_yaml(nv_generic_complex_field& f, const QString& file_name, const complex_options& options)
{
    return import_complex_file(f, rii_yaml_format(), file_name, options);
}

}  // namespace

const complex_format& rii_yaml_format()
{
    // Built once on the first call; every caller then shares this one registry entry.
    static const complex_format f{
        .caption = "refractiveindex.info YAML",
        .pattern = "*.yml;*.yaml",
        .cli_name = "rii-yaml",
        .description = "refractiveindex.info database material file (n and k over micrometres)",
        .extensions = "yml yaml",
        .read = read_rii_yaml_rows,
        .import = import_rii_yaml,
        .dielectric_only = true,
    };
    return f;
}

}  // namespace optics
