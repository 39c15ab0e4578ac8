/*
 * Recognises the old binary dielectric-function layout by the text at its front, reads it into an
 * idf_content and copies that content into a field. is_idf_layout is the check to make before
 * read_idf. read_idf reads through a byte_reader and turns short data, a negative count or a bad
 * plot record into nullopt; apply_idf then replaces grid, values and plots in one step.
 */
#include "optics/idf_file.h"

#include "basics/byte_stream.h"
#include "basics/text_file.h"
#include "basics/units.h"
#include "optics/nv_generic_complex_field.h"

#include <exception>

namespace optics {

namespace {
// Behind the type text: 4 x 2 ignored bytes, then the count, then 2 x 256 ignored bytes.
constexpr int idf_ignored_before_count = 8;
constexpr int idf_ignored_after_count = 512;
}  // namespace

QString idf_type_text(const QByteArray& bytes)
{
    // A file shorter than 31 bytes gives its whole content here; the text ends at the first zero
    // byte, so padding after it is dropped.
    QByteArray head = bytes.left(idf_type_size);
    const qsizetype zero = head.indexOf('\0');
    if (zero >= 0)
        head.truncate(zero);
    return basics::cp1252_to_text(head);
}

bool is_idf_layout(const QByteArray& bytes)
{
    const QString type = idf_type_text(bytes);
    // The comparison is exact and case-sensitive; any other text is not taken for this layout.
    return type == QLatin1String("Model dielectric function") || type == QLatin1String("Imported dielectric function") ||
           type == QLatin1String("KKR dielectric function") || type == QLatin1String("fixed");
}

std::optional<idf_content> read_idf(const QByteArray& bytes)
{
    try {
        basics::byte_reader r(bytes);
        r.skip(idf_type_size + idf_ignored_before_count);
        const std::int32_t n = r.i32();
        r.skip(idf_ignored_after_count);
        idf_content c;
        c.x_min = r.f32();
        c.x_max = r.f32();
        if (n < 0)
            return std::nullopt;
        // Each point takes two 4-byte floats, so 100 points need 800 bytes plus both plot records;
        // checking this before resize keeps a damaged count from sizing the vectors.
        r.require(qsizetype(n) * 8 + 2 * graphics::plot_record_2d_size);
        c.real.resize(std::size_t(n));
        c.imaginary.resize(std::size_t(n));
        // The file interleaves the parts: real, imaginary, real, imaginary, and so on.
        for (std::int32_t i = 0; i < n; ++i) {
            c.real[std::size_t(i)] = r.f32();
            c.imaginary[std::size_t(i)] = r.f32();
        }
        if (!c.real_plot.from_old_form(r.bytes(graphics::plot_record_2d_size)) ||
            !c.imaginary_plot.from_old_form(r.bytes(graphics::plot_record_2d_size)))
            return std::nullopt;
        return c;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void apply_idf(nv_generic_complex_field& field, const idf_content& c)
{
    field.x_min = c.x_min;
    field.x_max = c.x_max;
    // The point count is set before the values, so arrays that follow the point count are sized to
    // match; the vectors are then replaced whole.
    field.set_number_of_points(int(c.real.size()));
    field.real_part = c.real;
    field.imaginary_part = c.imaginary;
    field.real_plot = c.real_plot;
    field.saved_real_plot = c.real_plot;
    field.imaginary_plot = c.imaginary_plot;
    field.saved_imaginary_plot = c.imaginary_plot;
    field.spectral_unit = std::uint8_t(basics::unit_from_text(c.real_plot.x_axis.unit_text));
}

}  // namespace optics
