#pragma once
// Joins the sheet model and the file formats: the model's Excel format (used by its
// configuration section) is .xlsx, and the "Binary dump" entry of the file list is the
// model's own stream form. Both programs call this once at start.

namespace workbook {

void install_workbook_files();

}  // namespace workbook
