// Customer format 4: blocks headed by "NM" lines.
// Reading is not available yet: the row has no reader, so the import answers unsupported.
#include "spectra/formats/format_helpers.h"

namespace spectra {

const spectrum_format& customer_4_format()
{
    static const spectrum_format f{
        .dialog_index = 15,
        .caption = "Customer format 4",
        .pattern = "*.dat",
        .cli_name = "customer-4",
        .description = "customer format 4 (--spectrum N)",
        .import = [](nv_generic_y_field& s, const QString& file, const import_options& o) {
            return s.import_customer_4(file, o.spectrum);
        },
    };
    return f;
}

import_result nv_generic_y_field::import_customer_4(const QString& file_name, int spectrum)
{
    import_options o;
    o.spectrum = spectrum;
    return import_from_file(*this, customer_4_format(), file_name, o);
}

}  // namespace spectra
