// JASCO text files: a keyword header, then XYDATA lines.
// Reading is not available yet: the row has no reader, so the import answers unsupported.
#include "spectra/formats/format_helpers.h"

namespace spectra {

const spectrum_format& jasco_format()
{
    static const spectrum_format f{
        .dialog_index = 16,
        .caption = "JASCO text file",
        .pattern = "*.*",
        .cli_name = "jasco",
        .description = "JASCO text",
        .import = [](nv_generic_y_field& s, const QString& file, const import_options&) {
            return s.import_jasco(file);
        },
        .cursor = import_cursor::wait,
    };
    return f;
}

import_result nv_generic_y_field::import_jasco(const QString& file_name)
{
    return import_from_file(*this, jasco_format(), file_name);
}

}  // namespace spectra
