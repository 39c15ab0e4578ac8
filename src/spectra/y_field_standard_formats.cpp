// The spectrum's own text formats, column tables, the clipboard text, the SPC and
// Perkin-Elmer exports, and the import dispatch.
#include "spectra/nv_generic_y_field.h"

namespace spectra {

import_result nv_generic_y_field::import_standard_file(const QString&) { return import_result::unsupported; }

import_result nv_generic_y_field::import_standard_file_column(const QString&, int)
{
    return import_result::unsupported;
}

import_result nv_generic_y_field::import_xy_file(const QString&) { return import_result::unsupported; }

import_result nv_generic_y_field::import_window_text_file(const QString&, int) { return import_result::unsupported; }

import_result nv_generic_y_field::import_xy_memo(const QStringList&) { return import_result::unsupported; }

import_result nv_generic_y_field::import_xy_file_columns(const QString&, int) { return import_result::unsupported; }

import_result nv_generic_y_field::import_keyword_csv(const QString&, const QString&, int)
{
    return import_result::unsupported;
}

bool nv_generic_y_field::export_standard_file(const QString&) { return false; }

bool nv_generic_y_field::export_standard_file_silent(const QString&) { return false; }

bool nv_generic_y_field::export_xy_file(const QString&) { return false; }

bool nv_generic_y_field::export_xy_file_silent(const QString&) { return false; }

bool nv_generic_y_field::export_spc(const QString&) { return false; }

bool nv_generic_y_field::export_perkin_elmer(const QString&) { return false; }

void nv_generic_y_field::data_to_clipboard() {}

void nv_generic_y_field::data_from_clipboard() {}

import_result nv_generic_y_field::import_file(const QString&, int, int) { return import_result::unsupported; }

}  // namespace spectra
