#pragma once
// What optics, combine and query share: the optical-constant formats by name, the --grid
// and --columns options, and reading and writing with the failures on standard error.

#include "headless/optics_files.h"
#include "optics/formats/complex_format_registry.h"
#include "optics/nv_dielectric_function.h"

#include <QString>

#include <optional>

namespace cli {

// The written names besides the registry's: a CSV of every derived quantity.
inline const QString properties_format_name = QStringLiteral("properties");

// A readable row by --from, else by the input's extension; null with the reason in `error`.
const optics::complex_format* optics_input_format(const QString& file_name, const QString* from, QString& error);
// A writable row by --to, else by the output's extension ("csv" is properties); false with
// the reason in `error`. properties: format stays null.
bool optics_output_format(const QString& file_name, const QString* to, const optics::complex_format*& format,
                          bool& properties, QString& error);

// "R,I": the real and imaginary part's columns (from 1).
bool read_columns(const QString& text, optics::complex_options& options);
// "UNIT,MIN,MAX,N" as the range dialog accepts it.
bool read_grid(const QString& text, optics::complex_grid& grid);

// Reads the file through the row; on failure says why on standard error.
bool import_dielectric(optics::nv_dielectric_function& d, const QString& file_name, const optics::complex_format& f,
                       const optics::complex_options& options);

using headless::float_text;
using headless::grid_beyond;

// Warns once on standard error that the grid reaches beyond the data of `file_name`.
void warn_beyond(const QString& command, const QString& file_name);

// The range dialog's new grid (mode 0) and the values interpolated onto it; warns
// when the grid reaches beyond the data.
void resample_onto_grid(optics::nv_dielectric_function& d, const optics::complex_grid& grid,
                        const QString& command, const QString& file_name);

// Writes the object through the row (or the properties CSV); false, said on standard
// error, when it could not.
bool write_dielectric(optics::nv_dielectric_function& d, const QString& file_name, const optics::complex_format* f);

}  // namespace cli
