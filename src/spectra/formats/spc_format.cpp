// SpectraCalc / Galactic SPC (binary). Read: the new form (version byte 0x4B) with its
// subfiles, their exponents, 16-bit values and the forms that carry x values (one x
// table, or x per subfile with or without a directory), and the old form (0x4D).
// Written as the new form with one evenly spaced subfile.
#include "spectra/formats/format_helpers.h"

#include "basics/byte_stream.h"
#include "basics/units.h"
#include "spectra/spectrum_binary_exports.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace spectra {

namespace {

constexpr std::uint8_t version_new = 0x4B;      // little-endian, 512-byte header
constexpr std::uint8_t version_new_msb = 0x4C;  // the same with the bytes the other way round
constexpr std::uint8_t version_old = 0x4D;      // 256-byte header

// Flags byte (offset 0).
constexpr std::uint8_t flag_16_bit = 0x01;      // values are 16-bit integers
constexpr std::uint8_t flag_multi = 0x04;       // several subfiles, each with its own exponent
constexpr std::uint8_t flag_xy_per_sub = 0x40;  // each subfile has its own x values
constexpr std::uint8_t flag_x_table = 0x80;     // one x table after the main header

constexpr qsizetype new_header_size = 512;
constexpr qsizetype old_header_size = 256;
constexpr qsizetype subfile_header_size = 32;
constexpr qsizetype directory_entry_size = 12;
constexpr std::uint8_t float_exponent = 0x80;

const QString nothing_imported = QStringLiteral(" - nothing imported.");

QString ends_inside_subfile(int j)
{
    return QStringLiteral("The SPC file ends inside subfile %1").arg(j) + nothing_imported;
}

QString not_finite_message()
{
    return QStringLiteral("The SPC file holds a value that is no finite number") + nothing_imported;
}

// How one subfile's values are stored.
struct value_layout {
    bool is_float = false;
    int exponent = 0;  // the exponent byte, above 128 taken as negative
    qsizetype width = 4;
};

// A subfile's own exponent byte; 0 stands for the main header's.
std::uint8_t subfile_exponent(std::uint8_t sub, std::uint8_t main) { return sub != 0 ? sub : main; }

value_layout layout_for(std::uint8_t exponent_byte, bool sixteen_bit)
{
    value_layout l;
    l.is_float = exponent_byte == float_exponent;
    l.exponent = exponent_byte > 128 ? int(exponent_byte) - 256 : int(exponent_byte);
    // Floats are always 4 bytes; the 16-bit flag only narrows integers.
    l.width = !l.is_float && sixteen_bit ? 2 : 4;
    return l;
}

// The x type byte: a spectral unit sets the unit code; another quantity keeps the
// numbers with unit none and its name on the axis; 0 (arbitrary) states nothing.
void take_x_type(import_data& data, std::uint8_t type)
{
    switch (type) {
    case 0: return;
    case 1: data.unit = basics::unit_wavenumber; return;
    case 2: data.unit = basics::unit_micron; return;
    case 3: data.unit = basics::unit_nm; return;
    case 13:
        data.unit = basics::unit_wavenumber;
        data.x_axis_text = QStringLiteral("Raman shift");
        return;
    case 14: data.unit = basics::unit_ev; return;
    default: break;
    }
    struct quantity {
        std::uint8_t type;
        const char* name;
        const char* unit;
    };
    static const quantity others[] = {
        {4, "Time", "s"},           {5, "Time", "min"},          {6, "Frequency", "Hz"},
        {7, "Frequency", "kHz"},    {8, "Frequency", "MHz"},     {9, "Mass", "m/z"},
        {10, "Chemical shift", "ppm"}, {11, "Time", "days"},     {12, "Time", "years"},
        {15, "Label", ""},          {16, "Diode number", ""},    {17, "Channel", ""},
        {18, "Angle", "degrees"},   {19, "Temperature", "\u00b0F"}, {20, "Temperature", "\u00b0C"},
        {21, "Temperature", "K"},   {22, "Data points", ""},     {23, "Time", "ms"},
        {24, "Time", "\u00b5s"},   {25, "Time", "ns"},          {26, "Frequency", "GHz"},
        {27, "Length", "cm"},       {28, "Length", "m"},         {29, "Length", "mm"},
        {30, "Time", "hours"},      {255, "Interferogram", ""},
    };
    data.unit = basics::unit_none;
    data.x_axis_text = QStringLiteral("x-axis");
    data.x_unit_text = QString();
    for (const quantity& q : others)
        if (q.type == type) {
            data.x_axis_text = QString::fromLatin1(q.name);
            data.x_unit_text = QString::fromUtf8(q.unit);
        }
}

// The y type byte names the y quantity.
void take_y_type(import_data& data, std::uint8_t type)
{
    struct quantity {
        std::uint8_t type;
        const char* name;
        const char* unit;
    };
    static const quantity known[] = {
        {0, "Intensity", ""},        {1, "Interferogram", ""},    {2, "Absorbance", ""},
        {3, "Kubelka-Munk", ""},     {4, "Counts", ""},           {5, "Voltage", "V"},
        {6, "Angle", "degrees"},     {7, "Current", "mA"},        {8, "Length", "mm"},
        {9, "Voltage", "mV"},        {10, "log(1/R)", ""},        {11, "Percent", "%"},
        {12, "Intensity", ""},       {13, "Relative intensity", ""}, {14, "Energy", ""},
        {16, "Level", "dB"},         {19, "Temperature", "\u00b0F"}, {20, "Temperature", "\u00b0C"},
        {21, "Temperature", "K"},    {22, "Refractive index", ""}, {23, "Extinction coefficient", ""},
        {24, "Real part", ""},       {25, "Imaginary part", ""},  {26, "Complex", ""},
        {128, "Transmittance", ""},  {129, "Reflectance", ""},    {130, "Intensity", ""},
        {131, "Emission", ""},
    };
    for (const quantity& q : known)
        if (q.type == type) {
            data.y_axis_text = QString::fromLatin1(q.name);
            data.y_unit_text = QString::fromUtf8(q.unit);
        }
}

// One value at the reader's position.
float read_value(basics::byte_reader& r, const value_layout& l)
{
    if (l.is_float)
        return r.f32();
    if (l.width == 2)
        return float(std::ldexp((long double)r.i16(), l.exponent - 16));
    return float(std::ldexp((long double)r.i32(), l.exponent - 32));
}

bool all_finite(const std::vector<float>& v)
{
    for (float f : v)
        if (!std::isfinite(f))
            return false;
    return true;
}

// The subfile to read, from 1: the one given, or asked when there are several.
std::optional<int> subfile_to_read(int count, const import_options& options, import_questions& questions,
                                   import_data& data)
{
    if (options.subfile > 0) {
        if (options.subfile > std::max(count, 1)) {
            data.problem(QStringLiteral("The SPC file holds %1 subfiles; there is no subfile %2")
                             .arg(std::max(count, 1))
                             .arg(options.subfile) +
                         nothing_imported);
            return std::nullopt;
        }
        return options.subfile;
    }
    if (count <= 1)
        return 1;
    const QString s = basics::format_int(count, 3);
    const auto k = ask_integer(questions, QStringLiteral("Select subfile"),
                               QStringLiteral("There are ") + s + QStringLiteral(" subfiles. Read from "), s, 1,
                               count);
    return k.value_or(count);
}

// The new form, little-endian.
import_data read_new_form(basics::byte_reader& r, const import_options& options, import_questions& questions)
{
    import_data data;
    if (r.size() < new_header_size)
        return data.problem(QStringLiteral("The SPC file is shorter than its header") + nothing_imported);
    const std::uint8_t flags = r.u8();
    r.skip(2);  // version, experiment type
    const std::uint8_t main_exponent = r.u8();
    const std::int32_t n = r.i32();  // with x per subfile and a directory: the directory's offset
    const double first_x = r.f64();
    const double last_x = r.f64();
    const std::int32_t subfiles = r.i32();
    const std::uint8_t x_type = r.u8();
    const std::uint8_t y_type = r.u8();

    const bool xy_per_sub = flags & flag_xy_per_sub;
    const bool x_table = (flags & flag_x_table) && !xy_per_sub;
    const bool sixteen_bit = flags & flag_16_bit;
    const bool multi = flags & flag_multi;
    if (!xy_per_sub && n <= 0)
        return data.problem(QStringLiteral("The SPC file gives %1 points").arg(n) + nothing_imported);

    const std::optional<int> chosen = subfile_to_read(subfiles, options, questions, data);
    if (!chosen)
        return data;
    const int k = *chosen;

    qsizetype pos = new_header_size;
    std::vector<float> x;
    if (x_table) {
        if (qint64(n) * 4 > r.size() - pos)
            return data.problem(QStringLiteral("The SPC file ends inside its x values") + nothing_imported);
        r.seek(pos);
        x.resize(std::size_t(n));
        for (float& v : x)
            v = r.f32();
        pos = r.position();
    }

    // The subfiles before the chosen one are passed (each would overwrite the previous).
    qsizetype sub_at = -1;
    if (xy_per_sub && n > 0) {
        // x per subfile with a directory: n is its offset, entry k - 1 leads to subfile k.
        const qint64 entry = qint64(n) + qint64(k - 1) * directory_entry_size;
        if (entry + directory_entry_size > r.size())
            return data.problem(QStringLiteral("The SPC file's subfile directory lies beyond its end") +
                                nothing_imported);
        r.seek(qsizetype(entry));
        const std::int32_t at = r.i32();
        if (at < new_header_size || qint64(at) + subfile_header_size > r.size())
            return data.problem(ends_inside_subfile(k));
        sub_at = at;
    } else {
        for (int j = 1;; ++j) {
            if (qint64(pos) + subfile_header_size > r.size())
                return data.problem(ends_inside_subfile(j));
            if (j == k) {
                sub_at = pos;
                break;
            }
            r.seek(pos + 1);
            const std::uint8_t sub_exponent = r.u8();
            r.seek(pos + 16);
            const std::int32_t sub_points = xy_per_sub ? r.i32() : n;
            if (sub_points < 0)
                return data.problem(ends_inside_subfile(j));
            const value_layout l = layout_for(multi ? subfile_exponent(sub_exponent, main_exponent) : main_exponent, sixteen_bit);
            const qint64 next = qint64(pos) + subfile_header_size + qint64(sub_points) * ((xy_per_sub ? 4 : 0) + l.width);
            if (next > r.size())
                return data.problem(ends_inside_subfile(j));
            pos = qsizetype(next);
        }
    }

    // The chosen subfile: header, x values when it has its own, the values.
    r.seek(sub_at + 1);
    const std::uint8_t sub_exponent = r.u8();
    r.seek(sub_at + 16);
    const std::int32_t sub_points = r.i32();
    const int points = xy_per_sub ? sub_points : n;
    if (points <= 0)
        return data.problem(QStringLiteral("Subfile %1 of the SPC file holds no points").arg(k) + nothing_imported);
    const value_layout l = layout_for(multi ? subfile_exponent(sub_exponent, main_exponent) : main_exponent, sixteen_bit);
    r.seek(sub_at + subfile_header_size);
    if (qint64(points) * ((xy_per_sub ? 4 : 0) + l.width) > r.remaining())
        return data.problem(ends_inside_subfile(k));
    if (xy_per_sub) {
        x.resize(std::size_t(points));
        for (float& v : x)
            v = r.f32();
    }
    std::vector<float> y(static_cast<std::size_t>(points));
    for (float& v : y)
        v = read_value(r, l);
    if (!all_finite(x) || !all_finite(y))
        return data.problem(not_finite_message());

    if (x_table || xy_per_sub) {
        // Unevenly spaced: resampled onto the grid between the smallest and largest x.
        xy_pairs pairs;
        for (std::size_t i = 0; i < y.size(); ++i)
            pairs.add(x[i], y[i]);
        take_equidistant(data, pairs, pair_order::reverse_and_sort);
        take_x_type(data, x_type);
        take_y_type(data, y_type);
        return data;
    }
    const float from = float(first_x), to = float(last_x);
    if (!std::isfinite(from) || !std::isfinite(to))
        return data.problem(QStringLiteral("The SPC file's x range is no finite number") + nothing_imported);
    data.points = points;
    data.x_min = from;
    data.x_max = to;
    data.values = std::move(y);
    apply_descending_rule(data);
    take_x_type(data, x_type);
    take_y_type(data, y_type);
    return data;
}

// The old form: a 256-byte header, then the values, each as two 16-bit words.
import_data read_old_form(basics::byte_reader& r, const import_options& options, import_questions& questions)
{
    import_data data;
    if (r.size() < old_header_size)
        return data.problem(QStringLiteral("The SPC file is shorter than its header") + nothing_imported);
    const std::uint8_t flags = r.u8();
    r.skip(1);
    const std::uint8_t main_exponent = std::uint8_t(r.u16() & 0xFF);
    const float count = r.f32();
    const float from = r.f32();
    const float to = r.f32();
    const std::uint8_t x_type = r.u8();
    const std::uint8_t y_type = r.u8();
    if (!std::isfinite(from) || !std::isfinite(to))
        return data.problem(QStringLiteral("The SPC file's x range is no finite number") + nothing_imported);
    const float rounded = std::nearbyint(count);
    if (!(rounded >= 1) || rounded > float(r.size()))
        return data.problem(QStringLiteral("The SPC file gives %1 points").arg(double(count)) + nothing_imported);
    const int n = int(rounded);
    const bool sixteen_bit = flags & flag_16_bit;
    const qint64 value_bytes = qint64(n) * layout_for(main_exponent, sixteen_bit).width;
    if (value_bytes > r.size() - old_header_size)
        return data.problem(QStringLiteral("The SPC file ends before its %1 values").arg(n) + nothing_imported);
    // Subfile 1's header closes the main header; each further subfile is its 32-byte
    // header and its values. Only whole subfiles count.
    int subfiles = 1;
    if (flags & flag_multi)
        subfiles += int((r.size() - old_header_size - value_bytes) / (subfile_header_size + value_bytes));
    const std::optional<int> chosen = subfile_to_read(subfiles, options, questions, data);
    if (!chosen)
        return data;
    const qint64 sub_at = *chosen == 1 ? old_header_size - subfile_header_size
                                       : old_header_size + value_bytes +
                                             qint64(*chosen - 2) * (subfile_header_size + value_bytes);
    r.seek(qsizetype(sub_at + 1));
    const std::uint8_t sub_exponent = r.u8();
    const value_layout l =
        layout_for((flags & flag_multi) ? subfile_exponent(sub_exponent, main_exponent) : main_exponent, sixteen_bit);
    r.seek(qsizetype(sub_at + subfile_header_size));
    std::vector<float> y(static_cast<std::size_t>(n));
    for (float& v : y) {
        if (l.is_float || l.width == 2) {
            v = read_value(r, l);
        } else {
            // The high word first; the value is signed as a whole.
            const std::int16_t high = r.i16();
            const std::uint16_t low = r.u16();
            v = float(std::ldexp((long double)high * 65536 + low, l.exponent - 32));
        }
    }
    if (!all_finite(y))
        return data.problem(not_finite_message());
    data.points = n;
    data.x_min = from;
    data.x_max = to;
    data.values = std::move(y);
    apply_descending_rule(data);
    take_x_type(data, x_type);
    take_y_type(data, y_type);
    return data;
}

import_data read_spc(QByteArrayView bytes, const import_options& options, import_questions& questions)
{
    import_data data;
    if (bytes.size() < 2)
        return data.problem(QStringLiteral("The file is too short for an SPC file") + nothing_imported);
    basics::byte_reader r(QByteArray::fromRawData(bytes.data(), bytes.size()));
    try {
        switch (std::uint8_t(bytes[1])) {
        case version_new: return read_new_form(r, options, questions);
        case version_old: return read_old_form(r, options, questions);
        case version_new_msb:
            return data.problem(QStringLiteral("This SPC file stores its numbers with the most significant byte "
                                               "first, which is not read") +
                                nothing_imported);
        default:
            return data.problem(QStringLiteral("This is no SpectraCalc SPC file of a known kind (version byte 0x%1)")
                                    .arg(QString::number(std::uint8_t(bytes[1]), 16).toUpper().rightJustified(2, QLatin1Char('0'))) +
                                nothing_imported);
        }
    } catch (const basics::read_error&) {
        // Every offset is checked before it is used; this is the last guard.
        return import_data().problem(QStringLiteral("The SPC file ends too early") + nothing_imported);
    }
}

// The header of either form, with counts and a range a real file can have.
bool looks_like_spc(QByteArrayView head)
{
    if (head.size() < old_header_size)
        return false;
    // "PK\3\4" reads as flags 0x50 and the version byte 0x4B: a zip container (an Ocean
    // Optics .ProcSpec) is no SPC file.
    if (head.startsWith("PK\x03\x04"))
        return false;
    const auto byte = [&](qsizetype i) { return std::uint8_t(head[i]); };
    const auto u32_at = [&](qsizetype i, bool msb) {
        std::uint32_t v = 0;
        for (int b = 0; b < 4; ++b)
            v |= std::uint32_t(byte(i + (msb ? 3 - b : b))) << (8 * b);
        return v;
    };
    const auto f64_at = [&](qsizetype i, bool msb) {
        const std::uint64_t v = u32_at(i, msb) | (std::uint64_t(u32_at(i + 4, msb)) << 32);
        const std::uint64_t w = msb ? (v >> 32) | (v << 32) : v;
        double d;
        std::memcpy(&d, &w, 8);
        return d;
    };
    const auto f32_at = [&](qsizetype i) {
        const std::uint32_t v = u32_at(i, false);
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    };
    const std::uint8_t version = byte(1);
    if (version == version_new || version == version_new_msb) {
        if (head.size() < new_header_size)
            return false;
        const bool msb = version == version_new_msb;
        const auto n = std::int32_t(u32_at(4, msb));
        const auto subfiles = std::int32_t(u32_at(24, msb));
        const double first = f64_at(8, msb), last = f64_at(16, msb);
        // With x per subfile the count is a directory offset, so it may be larger.
        const std::int32_t most = (byte(0) & flag_xy_per_sub) ? (1 << 30) : (1 << 24);
        return n >= 0 && n <= most && subfiles >= 0 && subfiles <= (1 << 20) && std::isfinite(first) &&
               std::isfinite(last) && std::abs(first) < 1e30 && std::abs(last) < 1e30;
    }
    if (version == version_old) {
        // A whole point count below 2^22 needs zero low bytes, which text never has.
        const float n = f32_at(4), from = f32_at(8), to = f32_at(12);
        return n >= 1 && n <= float(1 << 22) && n == std::nearbyint(n) && std::isfinite(from) &&
               std::isfinite(to);
    }
    return false;
}

QByteArray write_spc(const nv_generic_y_field& s) { return spc_bytes(s.values, s.x_min, s.x_max, s.spectral_unit); }

}  // namespace

const spectrum_format& spc_format()
{
    static const spectrum_format f{
        .dialog_index = 4,
        .caption = "SpectraCalc format",
        .pattern = "*.spc",
        .cli_name = "spc",
        .description = "SpectraCalc SPC (binary)",
        .extensions = "spc",
        .looks_like = looks_like_spc,
        .read = read_spc,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options& o) {
            return o.subfile > 0 ? s.import_spc_subfile(file, o.subfile) : s.import_spc(file);
        },
        .write = write_spc,
        .export_to = [](nv_generic_y_field& s, const QString& file, bool) { return s.export_spc(file); },
        .export_index = 3,
        .export_pattern = "*.spc",
    };
    return f;
}

import_result nv_generic_y_field::import_spc(const QString& file_name)
{
    return import_from_file(*this, spc_format(), file_name);
}

import_result nv_generic_y_field::import_spc_subfile(const QString& file_name, int subfile)
{
    import_options o;
    o.subfile = subfile;
    return import_from_file(*this, spc_format(), file_name, o);
}

bool nv_generic_y_field::export_spc(const QString& file_name) { return replace_file(file_name, write_spc(*this)); }

}  // namespace spectra
