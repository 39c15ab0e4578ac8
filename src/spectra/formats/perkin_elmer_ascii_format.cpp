// Perkin-Elmer ASCII files: x/y pairs behind a "#DATA" line.
// Reading is not available yet: the row has no reader, so the import answers unsupported.
#include "spectra/formats/format_helpers.h"

namespace spectra {

const spectrum_format& perkin_elmer_ascii_format()
{
    static const spectrum_format f{
        .dialog_index = 9,
        .caption = "Perkin-Elmer ASCII format",
        .pattern = "*.asc;*.sp",
        .cli_name = "pe-ascii",
        .description = "Perkin-Elmer ASCII",
        .extensions = "asc",
        .import = [](nv_generic_y_field& s, const QString& file, const import_options&) {
            return s.import_perkin_elmer_ascii(file);
        },
        .cursor = import_cursor::wait,
    };
    return f;
}

import_result nv_generic_y_field::import_perkin_elmer_ascii(const QString& file_name)
{
    return import_from_file(*this, perkin_elmer_ascii_format(), file_name);
}

}  // namespace spectra
