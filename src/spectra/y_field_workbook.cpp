// Exchanges with the workbook's active sheet at its active cell, through the cell
// interface objects reach the workbook by. Without a workbook nothing changes.
#include "objects/workbook_cells.h"
#include "spectra/formats/format_helpers.h"
#include "spectra/nv_generic_y_field.h"

#include <algorithm>

namespace spectra {

namespace {

// Pairs from the workbook: X runs from (row, column) along (drow, dcolumn) until the
// first empty cell; Y lies offset cells beside it, across the run.
import_result import_run(nv_generic_y_field& s, int drow, int dcolumn, int offset)
{
    objects::workbook_cells* w = objects::workbook();
    if (!w)
        return import_result::unsupported;
    busy_cursor busy;
    const QString sheet = w->active_sheet_name();
    const int r = w->active_row(), c = w->active_column();
    int m = 0;
    while (r + m * drow <= 1048576 && c + m * dcolumn <= 16384 &&
           !w->read_cell_text(sheet, r + m * drow, c + m * dcolumn).isEmpty())
        ++m;
    import_data data;
    if (m < 3)
        return apply_import(s, data.problem(not_enough_message));
    // Y across the run: a column run has Y to the right, a row run below.
    const int dy_row = dcolumn, dy_column = drow;
    xy_pairs pairs;
    for (int j = 0; j < m; ++j) {
        const int xr = r + j * drow, xc = c + j * dcolumn;
        pairs.add(float(w->read_cell_number(sheet, xr, xc)),
                  float(w->read_cell_number(sheet, xr + offset * dy_row, xc + offset * dy_column)));
    }
    take_refined(data, pairs, true);
    return apply_import(s, data);
}

// The selection's extent across the run minus 1, or 1 when it is one cell wide.
int selection_offset(int extent) { return extent > 1 ? extent - 1 : 1; }

// x_i and values[i] from the active cell on, along (drow, dcolumn), the values beside.
void export_run(nv_generic_y_field& s, int drow, int dcolumn)
{
    objects::workbook_cells* w = objects::workbook();
    if (!w)
        return;
    busy_cursor busy;
    objects::workbook_update bracket(*w);
    const QString sheet = w->active_sheet_name();
    const int r = w->active_row(), c = w->active_column();
    const int n = int(std::min<std::size_t>(std::size_t(std::max(s.number_of_points, 0)), s.values.size()));
    for (int i = 0; i < n; ++i) {
        const int xr = r + i * drow, xc = c + i * dcolumn;
        w->write_cell_number(sheet, xr, xc, s.x_at_index(i));
        w->write_cell_number(sheet, xr + dcolumn, xc + drow, s.values[std::size_t(i)]);
    }
}

}  // namespace

import_result nv_generic_y_field::import_xy_from_workbook()
{
    objects::workbook_cells* w = objects::workbook();
    return import_run(*this, 1, 0, w ? selection_offset(w->selection_width()) : 1);
}

import_result nv_generic_y_field::import_xy_from_workbook_column(int column_offset)
{
    return import_run(*this, 1, 0, column_offset + 1);
}

import_result nv_generic_y_field::import_xy_from_workbook_rows()
{
    objects::workbook_cells* w = objects::workbook();
    return import_run(*this, 0, 1, w ? selection_offset(w->selection_height()) : 1);
}

void nv_generic_y_field::export_xy_to_workbook() { export_run(*this, 1, 0); }
void nv_generic_y_field::export_xy_to_workbook_rows() { export_run(*this, 0, 1); }

}  // namespace spectra
