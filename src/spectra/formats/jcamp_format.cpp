// JCAMP-DX text files.
// Reading is not available yet: the row has no reader, so the import answers unsupported.
#include "spectra/formats/format_helpers.h"

namespace spectra {

const spectrum_format& jcamp_format()
{
    static const spectrum_format f{
        .dialog_index = 3,
        .caption = "JCAMP format",
        .pattern = "*.dx",
        .cli_name = "jcamp",
        .description = "JCAMP-DX",
        .extensions = "dx jdx",
        .import = [](nv_generic_y_field& s, const QString& file, const import_options&) {
            return s.import_jcamp(file);
        },
        .cursor = import_cursor::wait,
    };
    return f;
}

import_result nv_generic_y_field::import_jcamp(const QString& file_name)
{
    return import_from_file(*this, jcamp_format(), file_name);
}

}  // namespace spectra
