/*
 * Applies a reader's complex_import to a field, drives file import and export through a format
 * row, and supplies shared pieces for readers: n/k tables as results, separator-detected rows and
 * fixed-width value text. import_complex_file reads the bytes; import_complex_bytes then hands
 * them to a whole-object loader or runs the reader and passes its result to apply_complex_import.
 * When an n/k result stores values into a dielectric function, apply_complex_import first
 * snapshots the field in a field_state. A failed n/k-to-epsilon conversion can then put everything
 * back.
 */
#include "optics/formats/complex_format.h"

#include "basics/number_text.h"
#include "basics/units.h"
#include "basics/text_file.h"
#include "optics/formats/sopra_wild_format.h"
#include "optics/nv_dielectric_function.h"
#include "platform/ui_services.h"
#include "spectra/formats/format_helpers.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace optics {

const QString cannot_open_message = QStringLiteral("Cannot open the file ");
const QString no_output_message = QStringLiteral("Warning: no output to file!");

field_state::field_state(const nv_generic_complex_field& f)
    : points(f.number_of_points), x_min(f.x_min), x_max(f.x_max), real(f.real_part), imaginary(f.imaginary_part),
      comment(f.comment), object_name(f.object_name), unit(f.spectral_unit)
{
}

// Writes back exactly the members the constructor captured; anything else, such as changed, keeps
// its current value.
void field_state::restore(nv_generic_complex_field& f) const
{
    f.number_of_points = points;
    f.x_min = x_min;
    f.x_max = x_max;
    f.real_part = real;
    f.imaginary_part = imaginary;
    f.comment = comment;
    f.object_name = object_name;
    f.spectral_unit = unit;
}

const QString n_k_input_error = QStringLiteral("Input error");

import_result apply_complex_import(nv_generic_complex_field& f, complex_import data)
{
    // The cast happens only for n/k results; a plain complex field given n and k gets no
    // conversion and no snapshot.
    auto* dielectric = data.n_and_k ? dynamic_cast<nv_dielectric_function*>(&f) : nullptr;
    std::optional<field_state> before;
    // A snapshot is taken only when values reach the arrays, so an n/k result carrying only
    // messages never triggers a rollback.
    if (dielectric && data.stores_values())
        before.emplace(f);
    if (data.points)
        f.set_number_of_points(*data.points);
    if (data.x_min)
        f.x_min = *data.x_min;
    if (data.x_max)
        f.x_max = *data.x_max;
    if (data.comment)
        f.comment = *data.comment;
    if (data.object_name)
        f.object_name = *data.object_name;
    // At most the array's current length is copied: surplus input is dropped, and shorter input
    // leaves the tail as it was.
    std::copy_n(data.real.begin(), std::min(data.real.size(), f.real_part.size()), f.real_part.begin());
    std::copy_n(data.imaginary.begin(), std::min(data.imaginary.size(), f.imaginary_part.size()),
                f.imaginary_part.begin());
    for (const QString& m : data.messages)
        ui::show_message(m);
    // Resampling comes after the messages are shown, so its own messages follow the reader's.
    if (data.rows)
        f.resample(*data.rows, data.refine);
    // A reader that stored nothing leaves the dielectric function as it was; n and k
    // whose eps is beyond a 4-byte float are refused and leave it as it was too.
    if (before && !dielectric->convert_n_k_to_epsilon_if_finite()) {
        before->restore(f);
        ui::show_message(n_k_input_error);
        f.update_plot();
        return import_result::problem;
    }
    // The unit, axis texts and changed flag are applied only after the conversion check, so a
    // refused n/k import returns before any of them move.
    if (data.unit)
        f.spectral_unit = *data.unit;
    if (data.axis_texts_from_unit)
        f.set_axis_texts_from_unit();
    if (data.mark_changed)
        f.changed = 1;
    f.update_plot();
    return data.status;
}

import_result import_complex_bytes(nv_generic_complex_field& f, const complex_format& format, QByteArrayView bytes,
                                   complex_options options, import_questions& questions)
{
    if (format.dielectric_only && !dynamic_cast<nv_dielectric_function*>(&f))
        return import_result::unsupported;
    // A whole-object loader takes precedence over read; its false answer becomes unreadable.
    if (format.load) {
        auto* d = dynamic_cast<nv_dielectric_function*>(&f);
        if (!d)
            return import_result::unsupported;
        return format.load(*d, bytes.toByteArray()) ? import_result::ok : import_result::unreadable;
    }
    if (!format.read)
        return import_result::unsupported;
    // An empty name is filled from the field, so the standard format's messages start with the
    // object's own name.
    if (options.object_name.isEmpty())
        options.object_name = f.object_name;
    return apply_complex_import(f, format.read(bytes, options, questions));
}

import_result import_complex_file(nv_generic_complex_field& f, const complex_format& format,
                                  const QString& file_name, complex_options options)
{
    // Checked before the file is opened, so an unusable row neither reads the disk nor shows the
    // wait cursor.
    if (!format.readable() || (format.dielectric_only && !dynamic_cast<nv_dielectric_function*>(&f)))
        return import_result::unsupported;
    ui::busy_cursor wait;
    QByteArray bytes;
    if (!spectra::read_whole_file(file_name, bytes)) {
        ui::show_message(cannot_open_message + file_name);
        return import_result::unreadable;
    }
    // The path being read replaces any file_name the caller put in options.
    options.file_name = file_name;
    spectra::ui_questions questions;
    return import_complex_bytes(f, format, bytes, options, questions);
}

bool export_complex_file(nv_generic_complex_field& f, const complex_format& format, const QString& file_name)
{
    if (!format.write)
        return false;
    ui::busy_cursor wait;
    return spectra::replace_file(file_name, format.write(f));
}

// ---- n/k tables over micrometres ----------------------------------------------------

std::vector<double> grid_wavelengths_um(const complex_grid& grid)
{
    // A negative point count yields an empty vector.
    std::vector<double> um(std::size_t(std::max(grid.points, 0)));
    const std::vector<float> w =
        nv_generic_complex_field::requested_wavenumbers(grid.points, grid.unit, grid.x_min, grid.x_max);
    for (std::size_t i = 0; i < um.size(); ++i)
        um[i] = w[i] > 0 ? 1e4 / double(w[i]) : std::numeric_limits<double>::quiet_NaN();
    return um;
}

namespace {

// n and k at a wavelength: linear between the neighbouring rows, the end rows beyond.
std::pair<double, double> nk_at(const formats::nk_table& t, double um)
{
    const std::vector<double>& x = t.wavelength_um;
    // Both ends are tested with negated comparisons, so a NaN wavelength also falls here and takes
    // the first row.
    if (!(um > x.front()))
        return {t.n.front(), t.k.front()};
    if (!(um < x.back()))
        return {t.n.back(), t.k.back()};
    // j is the first row whose wavelength exceeds um, which needs ascending wavelengths. With x =
    // {1, 2, 4} and um = 3, j = 2, f = (3 − 2) / 2 = 0.5, and n is the midpoint of rows 1 and 2.
    const std::size_t j = std::size_t(std::upper_bound(x.begin(), x.end(), um) - x.begin());
    const double span = x[j] - x[j - 1];
    // Equal neighbouring wavelengths give span 0; the lower row's values are used instead of
    // dividing by zero.
    const double f = span > 0 ? (um - x[j - 1]) / span : 0.0;
    return {t.n[j - 1] + f * (t.n[j] - t.n[j - 1]), t.k[j - 1] + f * (t.k[j] - t.k[j - 1])};
}

}  // namespace

complex_import nk_table_import(const formats::nk_table& table, const complex_options& options)
{
    complex_import s;
    // The shortest of the three columns sets the row count; surplus entries in longer ones are
    // ignored.
    const std::size_t count = std::min({table.wavelength_um.size(), table.n.size(), table.k.size()});
    if (!table.ok || count == 0) {
        for (const QString& m : table.messages)
            s.problem(m);
        // A refused table without messages of its own still reports something.
        if (s.messages.isEmpty())
            s.problem(spectra::not_enough_message);
        return s;
    }
    // eps = (n + ik)^2 must fit a float, as the grid stores it.
    for (std::size_t i = 0; i < count; ++i) {
        const long double n = table.n[i], k = table.k[i];
        // The squares are formed in long double and checked after narrowing to float. For example,
        // n = 2e19 gives n² = 4e38, above the float maximum of about 3.4e38, so the table is
        // refused.
        if (!std::isfinite(float(n * n - k * k)) || !std::isfinite(float(2 * n * k)))
            return s.problem(QStringLiteral("n and k at %1 micron are too large for a dielectric function.")
                                 .arg(table.wavelength_um[i]));
    }
    for (const QString& m : table.messages)
        s.message(m);
    // The object takes the file's name without its directory.
    s.object_name = QFileInfo(options.file_name).fileName();
    s.n_and_k = true;
    s.mark_changed = true;
    s.axis_texts_from_unit = true;
    // With a grid, each grid wavelength gets an interpolated n and k, stored by index from 0.
    if (options.grid && options.grid->points > 0) {
        const complex_grid& g = *options.grid;
        s.points = g.points;
        s.x_min = g.x_min;
        s.x_max = g.x_max;
        s.unit = g.unit;
        for (double um : grid_wavelengths_um(g)) {
            const auto [n, k] = nk_at(table, um);
            s.real.push_back(float(n));
            s.imaginary.push_back(float(k));
        }
        return s;
    }
    complex_rows rows;
    for (std::size_t i = 0; i < count; ++i) {
        const float um = float(table.wavelength_um[i]);
        // A wavelength beyond a float has no place on a grid.
        if (!std::isfinite(um))
            continue;
        rows.add(um, float(table.n[i]), float(table.k[i]));
    }
    if (rows.size() == 0 || rows.x_min > rows.x_max)
        return s.problem(spectra::not_enough_message);
    // The file's own rows are positioned in micrometres and resampled with the refined point
    // count.
    s.unit = basics::unit_micron;
    s.rows = std::move(rows);
    s.refine = true;
    return s;
}

// ---- Separator detection ----------------------------------------------------------------

namespace {

// The first ",", else the first tab, else the first blank; -1 when there is none.
qsizetype separator_in(const QString& text)
{
    // The search order sets the priority, not the position: in "1 2,3" the comma is taken although
    // the blank comes first.
    for (QChar c : {QLatin1Char(','), QLatin1Char('\t'), QLatin1Char(' ')}) {
        const qsizetype at = text.indexOf(c);
        if (at >= 0)
            return at;
    }
    return -1;
}

bool convert(const QString& text, float& out, complex_import& data)
{
    if (spectra::text_to_float(text, out))
        return true;
    data.message(QStringLiteral("Error converting the string ") + text
                 + QStringLiteral(" to a floating point number!"));
    // A failed conversion stores 0, so the row is still pushed with that value.
    out = 0;
    return false;
}

}  // namespace

separated_row read_separated_row(const QString& line, bool customer, complex_import& data)
{
    separated_row row;
    const QString text = line.trimmed();
    qsizetype at = separator_in(text);
    // Without any separator the row keeps all zeros with x_read false.
    if (at < 0) {
        data.message(QStringLiteral("No separator between the x- and the real value has been identified!"));
        return row;
    }
    if (convert(text.left(at), row.x, data)) {
        row.x_read = true;
        if (customer) {
            // x in 1/µm·(2π) becomes nm; an x of 0 has no position.
            const long double nm = 2 * 3.1415926535897932385L * 1000 / row.x;
            if (std::isfinite(nm) && std::isfinite(float(nm))) {
                row.x = float(nm);
            } else {
                row.x = 0;
                row.x_read = false;
            }
        }
    }
    // Trimming the remainder lets runs of blanks between columns act as a single separator.
    const QString rest = text.mid(at + 1).trimmed();
    at = separator_in(rest);
    if (at < 0) {
        data.message(QStringLiteral("No separator between real and imaginary value has been identified!"));
        return row;
    }
    convert(rest.left(at), row.real, data);
    QString imaginary = rest.mid(at + 1).trimmed();
    if (customer) {
        // In customer rows any further columns after the imaginary part are cut off before
        // conversion.
        const qsizetype end = separator_in(imaginary);
        if (end >= 0)
            imaginary.truncate(end);
    }
    convert(imaginary, row.imaginary, data);
    return row;
}

void take_separated_rows(const QStringList& lines, bool customer, complex_import& data)
{
    if (lines.size() < 3) {
        data.problem(spectra::not_enough_message);
        return;
    }
    // The starting range is inverted (min 1e10, max −1e10), and only tracked x values can close
    // it. The check below relies on that.
    complex_rows rows(1e10f, -1e10f);
    rows.x.reserve(std::size_t(lines.size()));
    rows.real.reserve(std::size_t(lines.size()));
    rows.imaginary.reserve(std::size_t(lines.size()));
    for (const QString& line : lines) {
        const separated_row r = read_separated_row(line, customer, data);
        // Every line is pushed, even one whose x failed; only rows with a read x widen the range.
        rows.x.push_back(r.x);
        rows.real.push_back(r.real);
        rows.imaginary.push_back(r.imaginary);
        if (r.x_read)
            rows.track(r.x);
    }
    // Without a single position there is no range to put the rows on.
    if (rows.x_min > rows.x_max) {
        data.problem(spectra::not_enough_message);
        return;
    }
    data.rows = std::move(rows);
    data.refine = true;
    data.mark_changed = true;
}

QString table_value(int width, int decimals, float value)
{
    // A negative decimal count switches to the default real form at width 23 and ignores the given
    // width.
    return (decimals < 0 ? basics::format_real(23, -1, value) : basics::format_real(width, decimals, value))
           + QLatin1Char(' ');
}

}  // namespace optics
