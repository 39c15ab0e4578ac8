// Customer format 3: six-number lines behind a "Lambda" line.
// Reading is not available yet: the row has no reader, so the import answers unsupported.
#include "spectra/formats/format_helpers.h"

namespace spectra {

const spectrum_format& customer_3_format()
{
    static const spectrum_format f{
        .dialog_index = 12,
        .caption = "Customer format 3",
        .pattern = "*.*",
        .cli_name = "customer-3",
        .description = "customer format 3",
        .import = [](nv_generic_y_field& s, const QString& file, const import_options&) {
            return s.import_customer_3(file);
        },
    };
    return f;
}

import_result nv_generic_y_field::import_customer_3(const QString& file_name)
{
    return import_from_file(*this, customer_3_format(), file_name);
}

}  // namespace spectra
