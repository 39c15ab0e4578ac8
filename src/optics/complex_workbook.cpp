// Exchanges of complex fields and dielectric functions with the workbook's active sheet,
// starting at its active cell.
#include "basics/number_text.h"
#include "basics/text_fields.h"
#include "basics/units.h"
#include "objects/workbook_cells.h"
#include "optics/formats/complex_format.h"
#include "optics/nv_dielectric_function.h"
#include "platform/ui_services.h"
#include "spectra/formats/format_helpers.h"

#include <cmath>
#include <functional>
#include <optional>

namespace optics {

namespace {

// A cell's number: its value when the workbook takes it for one, else its text read with
// "." and then once more with every "," as "."; nothing for anything else (or a number
// no 4-byte float holds).
std::optional<float> cell_number(objects::workbook_cells& w, const QString& sheet, int row, int column)
{
    if (w.cell_contains_number(sheet, row, column)) {
        const float v = float(w.read_cell_number(sheet, row, column));
        if (std::isfinite(v))
            return v;
        return std::nullopt;
    }
    const QString text = w.read_cell_text(sheet, row, column).trimmed();
    int status = 0;
    float v = basics::text_to_float(text, status);
    if (status == 0)
        return v;
    v = basics::text_to_float(basics::commas_to_points(text), status);
    if (status == 0)
        return v;
    return std::nullopt;
}

// Writes one row per grid point below an optional header row.
void write_rows(nv_generic_complex_field& f, const QStringList& header,
                const std::function<void(objects::workbook_cells&, const QString&, int row, int column, int i)>& row)
{
    objects::workbook_cells* w = objects::workbook();
    if (!w)
        return;
    ui::busy_cursor busy;
    objects::workbook_update update(*w);
    const QString sheet = w->active_sheet_name();
    int r = w->active_row();
    const int c = w->active_column();
    if (!header.isEmpty()) {
        for (int k = 0; k < header.size(); ++k)
            w->write_cell_text(sheet, r, c + k, header[k]);
        ++r;
    }
    for (int i = 0; i < f.number_of_points; ++i)
        row(*w, sheet, r + i, c, i);
}

}  // namespace

void nv_generic_complex_field::export_to_workbook()
{
    write_rows(*this, {}, [this](objects::workbook_cells& w, const QString& sheet, int r, int c, int i) {
        w.write_cell_number(sheet, r, c, x_at_index(i));
        w.write_cell_number(sheet, r, c + 1, real_at_index(i));
        w.write_cell_number(sheet, r, c + 2, imaginary_at_index(i));
    });
}

import_result nv_generic_complex_field::import_from_workbook(objects::workbook_cells* workbook)
{
    if (!workbook)
        return import_result::unsupported;
    objects::workbook_cells& w = *workbook;
    ui::busy_cursor busy;
    const QString sheet = w.active_sheet_name();
    const int c = w.active_column();
    complex_rows rows;
    // The table ends at the first row without an x; rows with a cell that holds no
    // number are left out.
    for (int r = w.active_row(); !w.read_cell_text(sheet, r, c).isEmpty(); ++r) {
        const std::optional<float> x = cell_number(w, sheet, r, c);
        const std::optional<float> re = cell_number(w, sheet, r, c + 1);
        const std::optional<float> im = cell_number(w, sheet, r, c + 2);
        if (x && re && im)
            rows.add(*x, *re, *im);
    }
    if (rows.size() < 3) {
        ui::show_message(spectra::not_enough_message);
        return import_result::problem;
    }
    set_number_of_points(int(rows.size()));
    resample(rows, true);
    changed = 1;
    return import_result::ok;
}

void nv_dielectric_function::export_nk_to_workbook()
{
    const QStringList header{basics::unit_name(spectral_unit), QStringLiteral("n"), QStringLiteral("k")};
    write_rows(*this, header, [this](objects::workbook_cells& w, const QString& sheet, int r, int c, int i) {
        const n_k_value v = n_and_k_at(wavenumber_at_index(i));
        w.write_cell_number(sheet, r, c, x_at_index(i));
        w.write_cell_number(sheet, r, c + 1, v.n);
        w.write_cell_number(sheet, r, c + 2, v.k);
    });
}

void nv_dielectric_function::export_all_to_workbook()
{
    const QString empty;
    const QStringList header{basics::unit_name(spectral_unit), QStringLiteral("e1"), QStringLiteral("e2"), empty,
                             QStringLiteral("n"), QStringLiteral("k"), empty, QStringLiteral("alpha [1/cm]"), empty,
                             QStringLiteral("energy loss")};
    write_rows(*this, header, [this, &empty](objects::workbook_cells& w, const QString& sheet, int r, int c, int i) {
        const float wavenumber = wavenumber_at_index(i);
        const n_k_value v = n_and_k_at(wavenumber);
        w.write_cell_number(sheet, r, c, x_at_index(i));
        w.write_cell_number(sheet, r, c + 1, real_at_index(i));
        w.write_cell_number(sheet, r, c + 2, imaginary_at_index(i));
        w.write_cell_text(sheet, r, c + 3, empty);
        w.write_cell_number(sheet, r, c + 4, v.n);
        w.write_cell_number(sheet, r, c + 5, v.k);
        w.write_cell_text(sheet, r, c + 6, empty);
        w.write_cell_number(sheet, r, c + 7, alpha_at(wavenumber));
        w.write_cell_text(sheet, r, c + 8, empty);
        w.write_cell_number(sheet, r, c + 9, energy_loss_at(wavenumber));
    });
}

import_result nv_dielectric_function::import_nk_from_workbook(objects::workbook_cells* workbook)
{
    const field_state before(*this);
    const import_result r = import_from_workbook(workbook);
    // Only rows that were read are n and k; a refused table leaves the values alone, and
    // so do n and k whose eps is beyond a 4-byte float.
    if (r == import_result::ok && !convert_n_k_to_epsilon_if_finite()) {
        before.restore(*this);
        ui::show_message(n_k_input_error);
        update_plot();
        return import_result::problem;
    }
    return r;
}

}  // namespace optics
