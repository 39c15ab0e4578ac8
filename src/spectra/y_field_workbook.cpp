// Exchanges with the active sheet of the workbook at its active cell: x/y pairs down two
// columns or along two rows, read as the spectrum's own tables are (refined onto an
// equidistant grid), written point by point.
#include "spectra/formats/format_helpers.h"
#include "spectra/nv_generic_y_field.h"

#include "objects/workbook_cells.h"
#include "platform/ui_services.h"

namespace spectra {

namespace {

// The pairs from the active cell on: x along (row, column) + k·step, y at the same
// place moved by `offset` across; the run of x cells ends at the first empty one.
import_result import_run(nv_generic_y_field& s, bool down, int offset)
{
    objects::workbook_cells* book = objects::workbook();
    if (!book)
        return import_result::unsupported;
    ui::busy_cursor busy;
    const QString sheet = book->active_sheet_name();
    const int r = book->active_row(), c = book->active_column();
    auto cell_x = [&](int k) { return down ? std::pair{r + k, c} : std::pair{r, c + k}; };
    auto cell_y = [&](int k) { return down ? std::pair{r + k, c + offset} : std::pair{r + offset, c + k}; };

    import_data data;
    xy_pairs pairs;
    for (int k = 0;; ++k) {
        const auto [xr, xc] = cell_x(k);
        if (book->read_cell_text(sheet, xr, xc).isEmpty())
            break;
        const auto [yr, yc] = cell_y(k);
        pairs.add(float(book->read_cell_number(sheet, xr, xc)), float(book->read_cell_number(sheet, yr, yc)));
    }
    if (pairs.size() < 3)
        return apply_import(s, data.problem(not_enough_message));
    take_refined(data, pairs, true);
    return apply_import(s, data);
}

// The other column (row) of a pair: the last one of the selection, or the next one when
// the selection is one wide.
int selection_offset(int extent) { return extent > 1 ? extent - 1 : 1; }

void export_run(nv_generic_y_field& s, bool down)
{
    objects::workbook_cells* book = objects::workbook();
    if (!book)
        return;
    ui::busy_cursor busy;
    objects::workbook_update update(*book);
    const QString sheet = book->active_sheet_name();
    const int r = book->active_row(), c = book->active_column();
    const std::vector<float> x = s.grid_positions(s.number_of_points);
    for (int i = 0; i < s.number_of_points && std::size_t(i) < s.values.size(); ++i) {
        const float y = s.values[std::size_t(i)];
        if (down) {
            book->write_cell_number(sheet, r + i, c, x[std::size_t(i)]);
            book->write_cell_number(sheet, r + i, c + 1, y);
        } else {
            book->write_cell_number(sheet, r, c + i, x[std::size_t(i)]);
            book->write_cell_number(sheet, r + 1, c + i, y);
        }
    }
}

}  // namespace

import_result nv_generic_y_field::import_xy_from_workbook()
{
    objects::workbook_cells* book = objects::workbook();
    return import_run(*this, true, book ? selection_offset(book->selection_width()) : 1);
}

import_result nv_generic_y_field::import_xy_from_workbook_column(int column_offset)
{
    return import_run(*this, true, column_offset + 1);
}

import_result nv_generic_y_field::import_xy_from_workbook_rows()
{
    objects::workbook_cells* book = objects::workbook();
    return import_run(*this, false, book ? selection_offset(book->selection_height()) : 1);
}

void nv_generic_y_field::export_xy_to_workbook() { export_run(*this, true); }

void nv_generic_y_field::export_xy_to_workbook_rows() { export_run(*this, false); }

}  // namespace spectra
