// NanoSpec DAT files: two header lines, then x/y lines.
// Reading is not available yet: the row has no reader, so the import answers unsupported.
#include "spectra/formats/format_helpers.h"

namespace spectra {

const spectrum_format& nanospec_format()
{
    static const spectrum_format f{
        .dialog_index = 10,
        .caption = "NanoSpec DAT format",
        .pattern = "*.dat",
        .cli_name = "nanospec",
        .description = "NanoSpec DAT",
        .import = [](nv_generic_y_field& s, const QString& file, const import_options&) {
            return s.import_nanospec(file);
        },
        .cursor = import_cursor::wait,
    };
    return f;
}

import_result nv_generic_y_field::import_nanospec(const QString& file_name)
{
    return import_from_file(*this, nanospec_format(), file_name);
}

}  // namespace spectra
