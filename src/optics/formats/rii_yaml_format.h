#pragma once
// Material files of the refractiveindex.info database (YAML): DATA entries of type
// "tabulated nk", "tabulated n", "tabulated k" and the dispersion formulas "formula 1" to
// "formula 9" with their "coefficients" and "wavelength_range", wavelengths in
// micrometres. A file may give n by a formula and k by a table.

#include "optics/formats/sopra_wild_format.h"

#include <QByteArray>

#include <vector>

namespace optics::formats {

// Evaluates the file's n and k at `wavelengths_um` (sorted ascending in the result), or,
// when that is empty, at the file's tabulated wavelengths (for a file with formulas only:
// 201 even steps over the formula's range). Outside the data the end values are used, as
// the optics model clamps, and `beyond_data` is set. A malformed file gives `ok` false and
// a message naming the line.
nk_table read_rii_yaml(const QByteArray& bytes, const std::vector<double>& wavelengths_um = {});

// n of dispersion formula `number` (1 to 9) at `um`; NaN where the formula gives no real n.
double rii_formula_n(int number, const std::vector<double>& coefficients, double um);

}  // namespace optics::formats
