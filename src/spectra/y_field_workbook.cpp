// Exchanges with the workbook's active sheet; they need the workbook's cell access,
// which this build does not have yet, and leave the spectrum as it is.
#include "spectra/nv_generic_y_field.h"

namespace spectra {

import_result nv_generic_y_field::import_xy_from_workbook() { return import_result::unsupported; }
import_result nv_generic_y_field::import_xy_from_workbook_column(int) { return import_result::unsupported; }
import_result nv_generic_y_field::import_xy_from_workbook_rows() { return import_result::unsupported; }
void nv_generic_y_field::export_xy_to_workbook() {}
void nv_generic_y_field::export_xy_to_workbook_rows() {}

}  // namespace spectra
