// Fixed-point binary files of one part: a 544-byte head (marker, N, x_min, x_max), then
// each value × 65536 as a 32-bit integer, little-endian.
#include "optics/formats/complex_format.h"

#include "basics/byte_stream.h"
#include "spectra/formats/format_helpers.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace optics {

namespace {

// Least significant byte first; 0x01020304 is appended as 04 03 02 01.
void put32(QByteArray& b, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        b.append(char((v >> (8 * k)) & 0xff));
}

void put64(QByteArray& b, std::uint64_t v)
{
    for (int k = 0; k < 8; ++k)
        b.append(char((v >> (8 * k)) & 0xff));
}

// value × 65536 to the nearest integer, ties to even; beyond the 32-bit range the
// nearest end.
std::int32_t fixed_point(float value)
{
    // The product is formed in long double, so a large float times 65536 stays finite for the
    // range checks below.
    const long double scaled = std::nearbyint((long double)value * 65536.0L);
    // NaN input gives NaN here and is written as 0.
    if (std::isnan(scaled))
        return 0;
    // For example 40000.0 gives 2621440000, above 2147483647, so the maximum is written.
    if (scaled >= (long double)std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (scaled <= (long double)std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(scaled);
}

QByteArray binary_bytes(const nv_generic_complex_field& f, const std::vector<float>& part)
{
    // The count is the smaller of the part's length and number_of_points, with a negative point
    // count taken as 0, so the loop never reads past the vector.
    const int n = int(std::min<std::size_t>(part.size(), std::size_t(std::max(f.number_of_points, 0))));
    QByteArray b;
    b.reserve(544 + 4 * n);
    // Fixed four-byte marker at the start of the head.
    b.append(char(0x00)).append(char(0x4B)).append(char(0x00)).append(char(0x10));
    put32(b, std::uint32_t(n));
    std::uint64_t bits = 0;
    // x_min and x_max are widened to double and their bit patterns copied with memcpy, then
    // written as eight little-endian bytes each.
    double d = f.x_min;
    std::memcpy(&bits, &d, 8);
    put64(b, bits);
    d = f.x_max;
    std::memcpy(&bits, &d, 8);
    put64(b, bits);
    put32(b, 1);
    // The fields before the padding take 4 + 4 + 8 + 8 + 4 = 28 bytes, so 516 zero bytes complete
    // the 544-byte head.
    b.append(QByteArray(544 - b.size(), '\0'));
    for (int i = 0; i < n; ++i)
        put32(b, std::uint32_t(fixed_point(part[std::size_t(i)])));
    return b;
}

QByteArray write_real(nv_generic_complex_field& f) { return binary_bytes(f, f.real_part); }
QByteArray write_imaginary(nv_generic_complex_field& f) { return binary_bytes(f, f.imaginary_part); }

// The ask flag is ignored: these rows have no dialog and go straight through the member export.
bool export_real(nv_generic_complex_field& f, const QString& file_name, bool)
{
    return f.export_real_part_binary(file_name);
}

bool export_imaginary(nv_generic_complex_field& f, const QString& file_name, bool)
{
    return f.export_imaginary_part_binary(file_name);
}

}  // namespace

const complex_format& real_binary_format()
{
    // Built once on first call. Only write and export_to are set, so readable() is false and
    // import_complex_file answers unsupported for this row.
    static const complex_format f{
        .cli_name = "real-binary",
        .description = "Fixed-point binary file of the real part",
        .write = write_real,
        .export_to = export_real,
    };
    return f;
}

const complex_format& imaginary_binary_format()
{
    static const complex_format f{
        .cli_name = "imag-binary",
        .description = "Fixed-point binary file of the imaginary part",
        .write = write_imaginary,
        .export_to = export_imaginary,
    };
    return f;
}

bool nv_generic_complex_field::export_real_part_binary(const QString& file_name)
{
    return export_complex_file(*this, real_binary_format(), file_name);
}

bool nv_generic_complex_field::export_imaginary_part_binary(const QString& file_name)
{
    return export_complex_file(*this, imaginary_binary_format(), file_name);
}

}  // namespace optics
