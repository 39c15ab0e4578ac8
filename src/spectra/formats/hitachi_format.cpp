// Hitachi ASCII files: count, range and unit code, then one value per line.
// Reading is not available yet: the row has no reader, so the import answers unsupported.
#include "spectra/formats/format_helpers.h"

namespace spectra {

const spectrum_format& hitachi_format()
{
    static const spectrum_format f{
        .dialog_index = 18,
        .caption = "Hitachi ASCII format",
        .pattern = "*.asp",
        .cli_name = "hitachi",
        .description = "Hitachi ASCII",
        .extensions = "asp",
        .import = [](nv_generic_y_field& s, const QString& file, const import_options&) {
            return s.import_hitachi(file);
        },
        .cursor = import_cursor::wait,
    };
    return f;
}

import_result nv_generic_y_field::import_hitachi(const QString& file_name)
{
    return import_from_file(*this, hitachi_format(), file_name);
}

}  // namespace spectra
