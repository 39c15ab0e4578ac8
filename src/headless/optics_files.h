#pragma once
// Optical constants read, resampled, combined and written without a window.

#include "optics/formats/complex_format_registry.h"
#include "optics/nv_dielectric_function.h"
#include "spectra/nv_generic_y_field.h"

#include <QString>

namespace headless {

// A grid the range dialog accepts: a finite rising range, 1 to max_points points.
bool valid_grid(const optics::complex_grid& grid);

// Reads the file through the row; on failure `error` says why.
bool import_dielectric(optics::nv_dielectric_function& d, const QString& file_name, const optics::complex_format& f,
                       const optics::complex_options& options, QString& error);

// The positions of the grid as wavenumbers; true when one lies beyond [a, b] (two
// positions of the data, any order, in `unit`).
bool grid_beyond(const optics::complex_grid& grid, std::uint8_t unit, float a, float b);

// The range dialog's new grid (mode 0) and the values interpolated onto it (the end
// values beyond the data); true when the grid reaches beyond the data.
bool resample_onto_grid(optics::nv_dielectric_function& d, const optics::complex_grid& grid);

// The dielectric function on the grid from two spectra, each interpolated at every grid
// point's wavenumber: nk mode takes them as n and k (eps1 = n^2 - k^2, eps2 = 2nk),
// otherwise as eps1 and eps2. Answers the first spectrum (0 or 1) the grid reaches beyond,
// -1 when none.
int combine_spectra(spectra::nv_generic_y_field& first, spectra::nv_generic_y_field& second,
                     const optics::complex_grid& grid, bool nk_mode, optics::nv_dielectric_function& d);

// Writes the object through the row (or the properties CSV when f is null); false, with
// `error`, when it could not.
bool write_dielectric(optics::nv_dielectric_function& d, const QString& file_name, const optics::complex_format* f,
                      QString& error);

// The properties CSV: the workbook export's header row and one row per point.
QByteArray properties_csv(optics::nv_dielectric_function& d);

// The shortest text that reads back as the same float.
QString float_text(float value);

}  // namespace headless
