// Perkin-Elmer binary files. Read in three forms: the older generation (a fixed 512-byte
// header, then 32-bit integers), the newer generation (a "PE " file whose "#GR" block
// lists factor, offset, first x, step and count before the 32-bit integers behind
// "#DATA"), and the "PEPE" block form that today's instruments write (typed blocks of
// id and size; the abscissa range, point count, axis labels and 8-byte float values are
// members of the data set block). Written in the older generation's layout.
#include "spectra/formats/format_helpers.h"

#include "basics/byte_stream.h"
#include "basics/text_file.h"
#include "spectra/spectrum_binary_exports.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace spectra {

namespace {

const QString truncated_message =
    QStringLiteral("This Perkin-Elmer file ends before its data - no data imported!");
const QString damaged_message = QStringLiteral("This Perkin-Elmer file is damaged - no data imported!");

bool finite_float(long double v)
{
    return std::isfinite(v) && std::fabs(v) <= (long double)std::numeric_limits<float>::max();
}

basics::byte_reader reader_of(QByteArrayView bytes)
{
    return basics::byte_reader(QByteArray::fromRawData(bytes.data(), bytes.size()));
}

// ---- Older generation ------------------------------------------------------------------

constexpr qsizetype old_header_size = 512;

import_data read_old_generation(QByteArrayView bytes)
{
    import_data d;
    basics::byte_reader r = reader_of(bytes);
    if (bytes.size() < 14)
        return d.problem(truncated_message);
    r.seek(10);
    const std::int32_t n = r.i32();
    // Nothing to read is said, not reported as an import.
    if (n < 2)
        return d.problem(QStringLiteral("This Perkin-Elmer file holds fewer than two points - no data imported!"));
    if (bytes.size() < old_header_size || n > (bytes.size() - old_header_size) / 4)
        return d.problem(truncated_message);
    const std::int32_t x_max = r.i32();
    const std::int32_t x_min = r.i32();
    r.seek(28);
    const std::int32_t divisor = r.i32();
    r.seek(252);
    const std::int32_t scale = r.i32();
    if (divisor == 0)
        return d.problem(damaged_message);
    const float factor = float(scale * 0.0001L / divisor);
    d.x_min = float(x_min / 100.0L);
    d.x_max = float(x_max / 100.0L);
    d.points = n;
    d.values.resize(std::size_t(n));
    r.seek(old_header_size);
    for (float& v : d.values)
        v = float(r.i32() * (long double)factor);
    return d;
}

// ---- Newer generation ------------------------------------------------------------------

constexpr int gr_lines = 12;

import_data read_new_generation(QByteArrayView bytes)
{
    import_data d;
    const qsizetype gr = bytes.indexOf(QByteArrayView("#GR"));
    if (gr < 0)
        return d.problem(damaged_message);
    // "#GR" and its line end, then lines ended by a carriage return and a line feed.
    qsizetype pos = gr + 3 + 2;
    QStringList lines;
    for (int k = 0; k < gr_lines; ++k) {
        if (pos > bytes.size())
            return d.problem(truncated_message);
        const qsizetype cr = bytes.indexOf('\r', pos);
        if (cr < 0)
            return d.problem(truncated_message);
        lines << basics::cp1252_to_text(bytes.sliced(pos, cr - pos).toByteArray());
        pos = cr + 2;
    }
    int status = 0;
    const long double factor = basics::text_to_real(lines[3], status);
    if (status != 0)
        d.message(QStringLiteral("Error converting string G4 to floating point number! Error code:")
                  + QString::number(status));
    const long double offset = basics::text_to_real(lines[4], status);
    if (status != 0)
        d.message(QStringLiteral("Error converting string G5 to floating point number!"));
    const float first_x = basics::text_to_float(lines[5], status);
    if (status != 0)
        d.message(QStringLiteral("Error converting string G6 to floating point number!"));
    const float step = basics::text_to_float(lines[6], status);
    if (status != 0)
        d.message(QStringLiteral("Error converting string G7 to floating point number!"));
    const int n = basics::text_to_int(lines[7], status);
    if (status != 0) {
        // Without the count the values behind "#DATA" cannot be placed.
        d.message(QStringLiteral("Error converting string G8 to integer!"));
        d.status = import_result::problem;
        return d;
    }
    const bool has_data = lines[11] == QLatin1String("#DATA");
    // Every point needs its four bytes behind "#DATA".
    const qsizetype available = pos <= bytes.size() ? (bytes.size() - pos) / 4 : 0;
    if (n < 1 || (has_data && n > available) || (!has_data && n > bytes.size()))
        return d.problem(n < 1 ? damaged_message : truncated_message);
    const long double low = first_x - std::fabs((long double)step) * (n - 1);
    if (!finite_float(low))
        return d.problem(damaged_message);
    d.points = n;
    d.x_max = first_x;
    d.x_min = float(low);
    take_x_unit_text(d, lines[0]);
    take_y_unit_text(d, lines[1]);
    if (!has_data)
        return d;
    basics::byte_reader r = reader_of(bytes);
    r.seek(pos);
    std::vector<float> values(std::size_t(n), 0.0f);
    // The first value belongs to the last point.
    for (int i = n - 1; i >= 0; --i) {
        const long double v = r.i32() * factor + offset;
        if (!finite_float(v))
            return d.problem(damaged_message);
        values[std::size_t(i)] = float(v);
    }
    d.values = std::move(values);
    return d;
}

// ---- "PEPE" block form -----------------------------------------------------------------

constexpr qsizetype pepe_header_size = 4 + 40;  // magic, description
constexpr qsizetype block_header_size = 6;      // int16 id, int32 size
constexpr std::int16_t data_set_block = 120;
constexpr std::int16_t abscissa_range_member = -29838;
constexpr std::int16_t point_count_member = -29835;
constexpr std::int16_t x_label_member = -29833;
constexpr std::int16_t y_label_member = -29832;
constexpr std::int16_t values_member = -29828;

struct block {
    std::int16_t id = 0;
    qsizetype start = 0;  // of the payload
    qsizetype size = 0;
};

// The blocks between begin and end; false when one reaches beyond end.
bool blocks_in(QByteArrayView bytes, qsizetype begin, qsizetype end, std::vector<block>& out)
{
    basics::byte_reader r = reader_of(bytes);
    qsizetype pos = begin;
    while (end - pos >= block_header_size) {
        r.seek(pos);
        block b;
        b.id = r.i16();
        const std::int32_t size = r.i32();
        b.start = pos + block_header_size;
        if (size < 0 || size > end - b.start)
            return false;
        b.size = size;
        out.push_back(b);
        pos = b.start + size;
    }
    return true;
}

// A label member: its type (2 bytes), a 16-bit length and the characters.
std::optional<QString> label(QByteArrayView bytes, const block& b)
{
    if (b.size < 4)
        return std::nullopt;
    basics::byte_reader r = reader_of(bytes);
    r.seek(b.start + 2);
    const qsizetype length = r.u16();
    if (length > b.size - 4)
        return std::nullopt;
    return basics::cp1252_to_text(bytes.sliced(b.start + 4, length).toByteArray());
}

import_data read_pepe(QByteArrayView bytes)
{
    import_data d;
    std::vector<block> top;
    if (bytes.size() < pepe_header_size || !blocks_in(bytes, pepe_header_size, bytes.size(), top))
        return d.problem(truncated_message);
    const auto set = std::find_if(top.begin(), top.end(), [](const block& b) { return b.id == data_set_block; });
    if (set == top.end())
        return d.problem(damaged_message);
    std::vector<block> members;
    if (!blocks_in(bytes, set->start, set->start + set->size, members))
        return d.problem(truncated_message);
    const auto member = [&](std::int16_t id) -> const block* {
        for (const block& b : members)
            if (b.id == id)
                return &b;
        return nullptr;
    };
    basics::byte_reader r = reader_of(bytes);
    const block* range = member(abscissa_range_member);
    const block* data = member(values_member);
    if (!range || range->size < 2 + 16 || !data || data->size < 2 + 4)
        return d.problem(damaged_message);
    r.seek(range->start + 2);
    const double first_x = r.f64();
    const double last_x = r.f64();
    r.seek(data->start + 2);
    const std::uint32_t data_bytes = r.u32();
    if (qsizetype(data_bytes) > data->size - 6)
        return d.problem(truncated_message);
    const qsizetype stored = qsizetype(data_bytes / 8);
    qsizetype n = stored;
    if (const block* count = member(point_count_member)) {
        if (count->size < 2 + 4)
            return d.problem(damaged_message);
        r.seek(count->start + 2);
        n = r.i32();
        if (n > stored)
            return d.problem(truncated_message);
    }
    if (n < 1 || !finite_float(first_x) || !finite_float(last_x))
        return d.problem(damaged_message);
    std::vector<float> values(std::size_t(n), 0.0f);
    r.seek(data->start + 6);
    for (float& v : values) {
        const double y = r.f64();
        if (!finite_float(y))
            return d.problem(damaged_message);
        v = float(y);
    }
    float x_min = float(first_x), x_max = float(last_x);
    // Stored from the first abscissa on, which may be the upper end.
    apply_descending_rule(x_min, x_max, values);
    d.points = int(n);
    d.x_min = x_min;
    d.x_max = x_max;
    if (const block* b = member(x_label_member))
        if (const auto text = label(bytes, *b))
            take_x_unit_text(d, *text);
    if (const block* b = member(y_label_member))
        if (const auto text = label(bytes, *b))
            take_y_unit_text(d, *text);
    d.values = std::move(values);
    return d;
}

import_data read_perkin_elmer(QByteArrayView bytes, const import_options&, import_questions&)
{
    try {
        if (bytes.startsWith(QByteArrayView("PEPE")))
            return read_pepe(bytes);
        if (bytes.startsWith(QByteArrayView("PE ")))
            return read_new_generation(bytes);
        return read_old_generation(bytes);
    } catch (const basics::read_error&) {
        // Every read is checked before it is made; this is the last guard.
        import_data d;
        return d.problem(truncated_message);
    }
}

// The "PEPE" block form, or a "PE " file with a "#GR" block that is not the ASCII form
// (whose first line names it).
bool looks_like_perkin_elmer(QByteArrayView head)
{
    if (head.startsWith(QByteArrayView("PEPE")))
        return true;
    if (!head.startsWith(QByteArrayView("PE ")) || !head.contains(QByteArrayView("#GR")))
        return false;
    const qsizetype end = head.indexOf('\n');
    const QByteArrayView first = head.first(end < 0 ? head.size() : end);
    return !first.contains(QByteArrayView("ASCII"));
}

QByteArray write_perkin_elmer(const nv_generic_y_field& s)
{
    return perkin_elmer_bytes(s.values, s.x_min, s.x_max, s.comment);
}

}  // namespace

const spectrum_format& perkin_elmer_format()
{
    static const spectrum_format f{
        .dialog_index = 5,
        .caption = "Perkin-Elmer format",
        .pattern = "*.sp",
        .cli_name = "pe",
        .description = "Perkin-Elmer binary",
        .extensions = "sp",
        .looks_like = looks_like_perkin_elmer,
        .read = read_perkin_elmer,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options&) {
            return s.import_perkin_elmer(file);
        },
        .write = write_perkin_elmer,
        .export_to = [](nv_generic_y_field& s, const QString& file, bool) { return s.export_perkin_elmer(file); },
        .export_index = 4,
        .export_pattern = "*.sp",
    };
    return f;
}

import_result nv_generic_y_field::import_perkin_elmer(const QString& file_name)
{
    return import_from_file(*this, perkin_elmer_format(), file_name);
}

bool nv_generic_y_field::export_perkin_elmer(const QString& file_name)
{
    return replace_file(file_name, write_perkin_elmer(*this));
}

}  // namespace spectra
