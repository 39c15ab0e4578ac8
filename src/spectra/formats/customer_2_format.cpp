// Customer format 2: range and count on the "FILE" line, values behind "INTENSITY".
// Reading is not available yet: the row has no reader, so the import answers unsupported.
#include "spectra/formats/format_helpers.h"

namespace spectra {

const spectrum_format& customer_2_format()
{
    static const spectrum_format f{
        .dialog_index = 11,
        .caption = "Customer format 2",
        .pattern = "*.spe",
        .cli_name = "customer-2",
        .description = "customer format 2",
        .extensions = "spe",
        .import = [](nv_generic_y_field& s, const QString& file, const import_options&) {
            return s.import_customer_2(file);
        },
    };
    return f;
}

import_result nv_generic_y_field::import_customer_2(const QString& file_name)
{
    return import_from_file(*this, customer_2_format(), file_name);
}

}  // namespace spectra
