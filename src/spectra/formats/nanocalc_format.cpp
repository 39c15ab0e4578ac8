// NanoCalc files: comma pairs behind a "[data]" line.
// Reading is not available yet: the row has no reader, so the import answers unsupported.
#include "spectra/formats/format_helpers.h"

namespace spectra {

const spectrum_format& nanocalc_format()
{
    static const spectrum_format f{
        .dialog_index = 13,
        .caption = "NanoCalc format",
        .pattern = "*.nan",
        .cli_name = "nanocalc",
        .description = "NanoCalc",
        .extensions = "nan",
        .import = [](nv_generic_y_field& s, const QString& file, const import_options&) {
            return s.import_nanocalc(file);
        },
        .cursor = import_cursor::wait,
    };
    return f;
}

import_result nv_generic_y_field::import_nanocalc(const QString& file_name)
{
    return import_from_file(*this, nanocalc_format(), file_name);
}

}  // namespace spectra
