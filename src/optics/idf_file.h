#pragma once
// The old binary file of imported dielectric functions (*.idf): a 31-byte type text, the
// point count, the grid ends, the interleaved real and imaginary parts and two plot
// records in the fixed 2380-byte form. Reading is bounded by the bytes given.

#include "graphics/plot_parameters.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace optics {

class nv_generic_complex_field;

// Bytes of the type text at the front of the file.
inline constexpr int idf_type_size = 31;

// The type text of the first 31 bytes, up to the first zero byte.
QString idf_type_text(const QByteArray& bytes);
// True when the type text is one of the four the old layout used.
bool is_idf_layout(const QByteArray& bytes);

struct idf_content {
    float x_min = 0;
    float x_max = 0;
    std::vector<float> real;
    std::vector<float> imaginary;
    graphics::xy_plotparameter_object real_plot;
    graphics::xy_plotparameter_object imaginary_plot;
};

// nullopt when the bytes end before the layout does (the point count is checked against
// the bytes left before anything is sized by it).
std::optional<idf_content> read_idf(const QByteArray& bytes);

// Puts what was read into a field: grid, values, both plots and their saved copies, and
// the unit named by the real plot's x axis unit text.
void apply_idf(nv_generic_complex_field& field, const idf_content& content);

}  // namespace optics
