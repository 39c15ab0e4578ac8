// Spectrum configuration files (*.v98): the whole object as Tracto stores it, read and
// written by the objects' configuration procedures rather than a byte reader.
#include "spectra/formats/spectrum_format.h"

#include "objects/configuration.h"

namespace spectra {

const spectrum_format& configuration_format()
{
    static const spectrum_format f{
        .cli_name = "v98",
        .description = "spectrum configuration (the whole object)",
        .extensions = "v98",
        .import = [](nv_generic_y_field& s, const QString& file, const import_options&) {
            return objects::load_configuration_file(s, file) ? import_result::ok : import_result::unreadable;
        },
        .export_to = [](nv_generic_y_field& s, const QString& file, bool) {
            return objects::save_configuration_file(s, file);
        },
        .whole_object = true,
    };
    return f;
}

}  // namespace spectra
