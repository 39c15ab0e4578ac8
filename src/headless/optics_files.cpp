/*
 * Headless helpers for dielectric functions. Resampling and combining first ask grid_beyond
 * whether the grid leaves the data's range, then fill the real and imaginary arrays by
 * interpolating at each grid wavenumber. Resampling sets the new grid through the function's own
 * range edit, whose dialog a services object answers from the grid. Output goes through a format
 * row or through the CSV built with float_text.
 */
#include "headless/optics_files.h"

#include "basics/units.h"
#include "platform/ui_services.h"
#include "spectra/formats/format_helpers.h"
#include "spectra/range_dialog_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace headless {

namespace {

// Answers the range dialog with a grid given by the caller.
class grid_answering_services : public ui::noninteractive_ui_services {
public:
    explicit grid_answering_services(const optics::complex_grid& grid) : grid_(grid) {}
    // Fills the range dialog's editors from the grid, with "None" for a unit index outside the
    // list, and accepts every dialog.
    bool run_dialog(ui::modal_dialog_model& model) override
    {
        if (auto* range = dynamic_cast<spectra::range_dialog_model*>(&model)) {
            range->Unit_editor = spectra::range_dialog_model::unit_items().value(grid_.unit, QStringLiteral("None"));
            range->Minimum_editor = float_text(grid_.x_min);
            range->maximum_editor = float_text(grid_.x_max);
            range->no_points_editor = QString::number(grid_.points);
        }
        return true;
    }

private:
    optics::complex_grid grid_;
};

}  // namespace

bool valid_grid(const optics::complex_grid& grid)
{
    // Rejects NaN or infinite ends, an empty or falling range (x_min equal to x_max included), 0
    // points and a unit index beyond the dialog's list.
    return std::isfinite(grid.x_min) && std::isfinite(grid.x_max) && grid.x_min < grid.x_max && grid.points >= 1
           && grid.points <= spectra::range_dialog_model::max_points
           && grid.unit < spectra::range_dialog_model::unit_items().size();
}

bool import_dielectric(optics::nv_dielectric_function& d, const QString& file_name, const optics::complex_format& f,
                       const optics::complex_options& options, QString& error)
{
    using spectra::import_result;
    switch (optics::import_complex_file(d, f, file_name, options)) {
    case import_result::ok: return true;
    case import_result::unreadable: error = QStringLiteral("The file \"%1\" cannot be read.").arg(file_name); break;
    case import_result::unsupported:
        error = QStringLiteral("Reading the format %1 is not available in this build.").arg(QLatin1String(f.cli_name));
        break;
    case import_result::problem: error = QStringLiteral("The import of \"%1\" failed.").arg(file_name); break;
    }
    return false;
}

bool grid_beyond(const optics::complex_grid& grid, std::uint8_t unit, float a, float b)
{
    // The data ends are converted to wavenumbers, and their order may change, hence min and max.
    const float wa = basics::to_wavenumber(unit, a), wb = basics::to_wavenumber(unit, b);
    const float low = std::min(wa, wb), high = std::max(wa, wb);
    // Rounding through the unit conversions is not beyond.
    const float slack = 1e-5f * std::max(std::fabs(low), std::fabs(high));
    // Example: data from 1000 to 2000 in wavenumbers gives a slack of 0.02, so a grid point at
    // 2000.01 is inside and one at 2000.05 is beyond; a NaN point also counts as beyond.
    for (float w : optics::nv_generic_complex_field::requested_wavenumbers(grid.points, grid.unit, grid.x_min,
                                                                            grid.x_max))
        if (!(w >= low - slack && w <= high + slack))
            return true;
    return false;
}

bool resample_onto_grid(optics::nv_dielectric_function& d, const optics::complex_grid& grid)
{
    const bool beyond = grid_beyond(grid, d.spectral_unit, d.x_min, d.x_max);
    const std::vector<float> w =
        optics::nv_generic_complex_field::requested_wavenumbers(grid.points, grid.unit, grid.x_min, grid.x_max);
    std::vector<float> real(w.size()), imaginary(w.size());
    // The values are sampled from the current data before the grid changes, since afterwards the
    // function would interpolate its re-gridded arrays instead.
    for (std::size_t i = 0; i < w.size(); ++i) {
        const optics::complex_value v = d.value_at_wavenumber(w[i]);
        real[i] = v.real;
        imaginary[i] = v.imaginary;
    }
    grid_answering_services services(grid);
    ui::scoped_services scope(&services);
    // edit_range in mode 0 runs the range dialog, answered from grid by the scoped services; when
    // it fails, the grid is set directly.
    if (!d.edit_range(0))
        d.set_grid(grid.points, grid.unit, grid.x_min, grid.x_max);
    // Copies only as many values as both sides hold, so a size mismatch does not overrun.
    std::copy_n(real.begin(), std::min(real.size(), d.real_part.size()), d.real_part.begin());
    std::copy_n(imaginary.begin(), std::min(imaginary.size(), d.imaginary_part.size()), d.imaginary_part.begin());
    return beyond;
}

int combine_spectra(spectra::nv_generic_y_field& first, spectra::nv_generic_y_field& second,
                    const optics::complex_grid& grid, bool nk_mode, optics::nv_dielectric_function& d)
{
    // Only the first spectrum's index is given when both lie short of the grid.
    int beyond = -1;
    if (grid_beyond(grid, first.spectral_unit, first.x_min, first.x_max))
        beyond = 0;
    else if (grid_beyond(grid, second.spectral_unit, second.x_min, second.x_max))
        beyond = 1;
    d.set_grid(grid.points, grid.unit, grid.x_min, grid.x_max);
    for (int i = 0; i < d.number_of_points; ++i) {
        const float w = d.wavenumber_at_index(i);
        const float n = first.value_at_wavenumber(w);
        const float k = second.value_at_wavenumber(w);
        // Example in nk mode: n = 2, k = 0.5 gives eps1 = 4 - 0.25 = 3.75 and eps2 = 2; the
        // products are taken in double.
        d.real_part[std::size_t(i)] = nk_mode ? float((double)n * n - (double)k * k) : n;
        d.imaginary_part[std::size_t(i)] = nk_mode ? float(2.0 * n * k) : k;
    }
    d.compute_view_arrays();
    return beyond;
}

QString float_text(float value)
{
    char buffer[64];
    // Without a format, std::to_chars writes the shortest round-trip text and no terminator, so
    // the length comes from r.ptr.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, r.ptr - buffer);
}

QByteArray properties_csv(optics::nv_dielectric_function& d)
{
    QStringList lines;
    lines << QStringList{basics::unit_name(d.spectral_unit), QStringLiteral("e1"), QStringLiteral("e2"), QString(),
                         QStringLiteral("n"), QStringLiteral("k"), QString(), QStringLiteral("alpha [1/cm]"),
                         QString(), QStringLiteral("energy loss")}
                 .join(QLatin1Char(','));
    for (int i = 0; i < d.number_of_points; ++i) {
        const float w = d.wavenumber_at_index(i);
        const optics::n_k_value nk = d.n_and_k_at(w);
        // x is given in the data's unit, while n, k, alpha and energy loss are evaluated at the
        // point's wavenumber.
        lines << QStringList{float_text(d.x_at_index(i)), float_text(d.real_at_index(i)),
                             float_text(d.imaginary_at_index(i)), QString(), float_text(nk.n), float_text(nk.k),
                             QString(), float_text(d.alpha_at(w)), QString(), float_text(d.energy_loss_at(w))}
                     .join(QLatin1Char(','));
    }
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

bool write_dielectric(optics::nv_dielectric_function& d, const QString& file_name, const optics::complex_format* f,
                      QString& error)
{
    const bool written = f ? optics::export_complex_file(d, *f, file_name)
                           : spectra::replace_file(file_name, properties_csv(d));
    if (!written)
        error = QStringLiteral("The file \"%1\" cannot be written.").arg(file_name);
    return written;
}

}  // namespace headless
