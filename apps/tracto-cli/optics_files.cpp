#include "optics_files.h"

#include "command.h"
#include "spectrum_files.h"

#include "basics/number_text.h"
#include "basics/units.h"
#include "spectra/formats/format_helpers.h"
#include "spectra/range_dialog_model.h"

#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace cli {

namespace {

// Answers the range dialog with a grid given on the command line.
class grid_answering_services : public ui::noninteractive_ui_services {
public:
    explicit grid_answering_services(const optics::complex_grid& grid) : grid_(grid) {}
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

const optics::complex_format* optics_input_format(const QString& file_name, const QString* from, QString& error)
{
    const optics::complex_format* f = nullptr;
    if (from) {
        f = optics::complex_format_by_cli_name(*from);
        if (!f || !f->readable()) {
            error = QStringLiteral("unknown input format \"%1\"").arg(*from);
            return nullptr;
        }
        return f;
    }
    f = optics::complex_format_by_extension(file_name);
    if (!f)
        error = QStringLiteral("the extension of \"%1\" names no format; give --from").arg(file_name);
    return f;
}

bool optics_output_format(const QString& file_name, const QString* to, const optics::complex_format*& format,
                          bool& properties, QString& error)
{
    format = nullptr;
    properties = false;
    if (to) {
        if (*to == properties_format_name) {
            properties = true;
            return true;
        }
        format = optics::complex_format_by_cli_name(*to);
        if (!format || !format->write) {
            error = format ? QStringLiteral("%1 files are only read").arg(*to)
                           : QStringLiteral("unknown output format \"%1\"").arg(*to);
            return false;
        }
        return true;
    }
    const QString ext = QFileInfo(file_name).suffix().toLower();
    if (ext == QLatin1String("csv")) {
        properties = true;
        return true;
    }
    for (const optics::complex_format* f : optics::complex_formats())
        if (f->write && !ext.isEmpty()
            && QString::fromLatin1(f->extensions).split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(ext)) {
            format = f;
            return true;
        }
    error = QStringLiteral("the extension of \"%1\" names no written format; give --to").arg(file_name);
    return false;
}

bool read_columns(const QString& text, optics::complex_options& options)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return false;
    int v[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        int status = 0;
        v[i] = basics::text_to_int(parts[i].trimmed(), status);
        if (status != 0 || v[i] < 1)
            return false;
    }
    options.real_column = v[0];
    options.imaginary_column = v[1];
    return true;
}

bool read_grid(const QString& text, optics::complex_grid& grid)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    const std::optional<std::uint8_t> unit =
        parts[0].trimmed() == QLatin1String("None") ? std::optional<std::uint8_t>(5) : unit_from_option(parts[0].trimmed());
    if (!unit)
        return false;
    int status = 0;
    const long double from = basics::text_to_real(parts[1].trimmed(), status);
    if (status != 0 || !std::isfinite(float(from)))
        return false;
    const long double to = basics::text_to_real(parts[2].trimmed(), status);
    // The range dialog takes only a rising range.
    if (status != 0 || !std::isfinite(float(to)) || !(float(from) < float(to)))
        return false;
    const int points = basics::text_to_int(parts[3].trimmed(), status);
    if (status != 0 || points < 1 || points > spectra::range_dialog_model::max_points)
        return false;
    grid = {points, *unit, float(from), float(to)};
    return true;
}

bool import_dielectric(optics::nv_dielectric_function& d, const QString& file_name, const optics::complex_format& f,
                       const optics::complex_options& options)
{
    using spectra::import_result;
    switch (optics::import_complex_file(d, f, file_name, options)) {
    case import_result::ok: return true;
    case import_result::unreadable:
        print_error(QStringLiteral("The file \"%1\" cannot be read.\n").arg(file_name));
        return false;
    case import_result::unsupported:
        print_error(QStringLiteral("Reading the format %1 is not available in this build.\n")
                        .arg(QLatin1String(f.cli_name)));
        return false;
    case import_result::problem:
        print_error(QStringLiteral("The import of \"%1\" failed.\n").arg(file_name));
        return false;
    }
    return false;
}

bool grid_beyond(const optics::complex_grid& grid, std::uint8_t unit, float a, float b)
{
    const float wa = basics::to_wavenumber(unit, a), wb = basics::to_wavenumber(unit, b);
    const float low = std::min(wa, wb), high = std::max(wa, wb);
    // Rounding through the unit conversions is not beyond.
    const float slack = 1e-5f * std::max(std::fabs(low), std::fabs(high));
    for (float w : optics::nv_generic_complex_field::requested_wavenumbers(grid.points, grid.unit, grid.x_min,
                                                                            grid.x_max))
        if (!(w >= low - slack && w <= high + slack))
            return true;
    return false;
}

void warn_beyond(const QString& command, const QString& file_name)
{
    print_error(QStringLiteral("tracto-cli %1: warning: the grid reaches beyond the data of \"%2\"; the values "
                               "there are held at the end values\n")
                    .arg(command, file_name));
}

void resample_onto_grid(optics::nv_dielectric_function& d, const optics::complex_grid& grid,
                        const QString& command, const QString& file_name)
{
    if (grid_beyond(grid, d.spectral_unit, d.x_min, d.x_max))
        warn_beyond(command, file_name);
    const std::vector<float> w =
        optics::nv_generic_complex_field::requested_wavenumbers(grid.points, grid.unit, grid.x_min, grid.x_max);
    std::vector<float> real(w.size()), imaginary(w.size());
    for (std::size_t i = 0; i < w.size(); ++i) {
        const optics::complex_value v = d.value_at_wavenumber(w[i]);
        real[i] = v.real;
        imaginary[i] = v.imaginary;
    }
    grid_answering_services services(grid);
    ui::scoped_services scope(&services);
    if (!d.edit_range(0))
        d.set_grid(grid.points, grid.unit, grid.x_min, grid.x_max);
    std::copy_n(real.begin(), std::min(real.size(), d.real_part.size()), d.real_part.begin());
    std::copy_n(imaginary.begin(), std::min(imaginary.size(), d.imaginary_part.size()), d.imaginary_part.begin());
}

QString float_text(float value)
{
    char buffer[64];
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
        lines << QStringList{float_text(d.x_at_index(i)), float_text(d.real_at_index(i)),
                             float_text(d.imaginary_at_index(i)), QString(), float_text(nk.n), float_text(nk.k),
                             QString(), float_text(d.alpha_at(w)), QString(), float_text(d.energy_loss_at(w))}
                     .join(QLatin1Char(','));
    }
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

bool write_dielectric(optics::nv_dielectric_function& d, const QString& file_name, const optics::complex_format* f)
{
    const bool written = f ? optics::export_complex_file(d, *f, file_name)
                           : spectra::replace_file(file_name, properties_csv(d));
    if (!written)
        print_error(QStringLiteral("The file \"%1\" cannot be written.\n").arg(file_name));
    return written;
}

}  // namespace cli
