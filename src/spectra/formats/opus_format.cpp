// Bruker OPUS binary spectra: a header, a directory of typed blocks, and among the blocks
// a text block (sample texts), a parameter block (point count, range, scale) and the data
// block it describes. Every offset and count of the file is checked against its length
// before it is used.
#include "spectra/formats/format_helpers.h"

#include "basics/byte_stream.h"
#include "basics/text_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

namespace spectra {

namespace {

const QString no_valid_data_message = QStringLiteral("This OPUS-File contains no valid data!");
const QString old_structure_message = QStringLiteral("This OPUS-File has an old structure - at the moment not readable !");
const QString unknown_error_message = QStringLiteral(
    " An unknown error during reading the OPUS-File occured / please contact Veltrik Hard- and Software");
const QString truncated_message =
    QStringLiteral("This OPUS-File is truncated - its data block ends beyond the end of the file!");
const QString not_a_number_message = QStringLiteral("This OPUS-File holds a data value that is not a number!");

constexpr int max_directory_entries = 50;
constexpr qsizetype header_size = 24;
constexpr qsizetype entry_size = 12;
constexpr qsizetype parameter_header_size = 8;  // name (3 + 1), type (2), size in words (2)
constexpr int max_text_parameters = 43;
constexpr int max_text_length = 255;

struct directory_entry {
    std::uint32_t type = 0;
    std::int32_t offset = 0;
};

int bits_2_3(std::uint32_t t) { return int((t >> 2) & 3); }
int bits_4_8(std::uint32_t t) { return int((t >> 4) & 31); }
int bits_10_16(std::uint32_t t) { return int((t >> 10) & 127); }
int bits_19_20(std::uint32_t t) { return int((t >> 19) & 3); }
bool bit_22(std::uint32_t t) { return (t & 0x400000u) != 0; }

bool kind_matches(std::uint32_t t, bool processed)
{
    const int k = bits_2_3(t);
    return processed ? k == 3 : (k == 1 || k == 2);
}

bool is_parameter_block(std::uint32_t t, bool processed) { return bits_4_8(t) == 1 && kind_matches(t, processed); }

bool is_data_block(std::uint32_t t, bool processed)
{
    return bits_10_16(t) > 0 && kind_matches(t, processed) && bits_4_8(t) != 1 && bits_19_20(t) == 0 && !bit_22(t);
}

// The parameter block that describes a data block has the data block's type with 1 in
// bits 4-8.
std::uint32_t own_parameter_type(std::uint32_t data_type) { return (data_type & ~0x1F0u) | 0x10u; }

struct selection {
    const directory_entry* parameters = nullptr;
    const directory_entry* data = nullptr;
};

// The last matching entry wins. Where a file holds several data blocks of the kind (an
// absorbance block beside a report block, a sample channel beside its reference, each
// with its own parameters), the last data block that has its own parameter block is
// taken together with that block, so that the point count and range belong to the values.
selection select_blocks(const std::vector<directory_entry>& entries, bool processed)
{
    selection s;
    for (const directory_entry& e : entries) {
        if (is_parameter_block(e.type, processed))
            s.parameters = &e;
        if (is_data_block(e.type, processed))
            s.data = &e;
    }
    for (auto d = entries.rbegin(); d != entries.rend(); ++d) {
        if (!is_data_block(d->type, processed))
            continue;
        for (auto p = entries.rbegin(); p != entries.rend(); ++p)
            if (p->type == own_parameter_type(d->type)) {
                s.data = &*d;
                s.parameters = &*p;
                return s;
            }
    }
    return s;
}

QByteArrayView parameter_name(QByteArrayView bytes, qsizetype pos) { return bytes.sliced(pos, 3); }

// A text parameter of the text block, searched from the list's start: "END", the end of
// the file or 43 other parameters end the search with an empty text.
QString text_parameter(QByteArrayView bytes, qsizetype start, const char* name)
{
    basics::byte_reader r(QByteArray::fromRawData(bytes.data(), bytes.size()));
    qsizetype pos = start;
    for (int others = 0; others < max_text_parameters; ++others) {
        if (pos < 0 || pos > bytes.size() - parameter_header_size)
            return {};
        const QByteArrayView n = parameter_name(bytes, pos);
        if (n == QByteArrayView("END"))
            return {};
        r.seek(pos + 6);
        const std::uint16_t words = r.u16();
        if (n == QByteArrayView(name)) {
            const QByteArrayView value = bytes.sliced(pos + parameter_header_size);
            const QByteArrayView limited = value.first(std::min<qsizetype>(value.size(), max_text_length));
            const qsizetype zero = limited.indexOf('\0');
            return basics::cp1252_to_text(limited.first(zero < 0 ? limited.size() : zero).toByteArray());
        }
        pos += parameter_header_size;
        // A size with bit 14 set carries no value to skip.
        if (!(words & 0x4000))
            pos += qsizetype(words) * 2;
    }
    return {};
}

struct parameters {
    std::optional<std::int32_t> npt;
    std::optional<double> fxv, lxv, csf;
};

// The parameter list up to "END" (or the end of the file).
parameters read_parameters(QByteArrayView bytes, qsizetype start)
{
    parameters p;
    basics::byte_reader r(QByteArray::fromRawData(bytes.data(), bytes.size()));
    qsizetype pos = start;
    while (pos >= 0 && pos <= bytes.size() - parameter_header_size) {
        const QByteArrayView name = parameter_name(bytes, pos);
        if (name == QByteArrayView("END"))
            break;
        r.seek(pos + 6);
        const std::uint16_t words = r.u16();
        const qsizetype value = pos + parameter_header_size;
        const auto fits = [&](qsizetype width) { return value <= bytes.size() - width; };
        if (name == QByteArrayView("NPT") && fits(4)) {
            r.seek(value);
            p.npt = r.i32();
        } else if ((name == QByteArrayView("FXV") || name == QByteArrayView("LXV") || name == QByteArrayView("CSF"))
                   && fits(8)) {
            r.seek(value);
            const double v = r.f64();
            (name == QByteArrayView("FXV") ? p.fxv : name == QByteArrayView("LXV") ? p.lxv : p.csf) = v;
        }
        pos = value;
        if (!(words & 0x4000))
            pos += qsizetype(words) * 2;
    }
    return p;
}

bool finite_float(double v)
{
    return std::isfinite(v) && std::fabs(v) <= double(std::numeric_limits<float>::max());
}

import_data read_opus_checked(QByteArrayView bytes)
{
    import_data d;
    basics::byte_reader r(QByteArray::fromRawData(bytes.data(), bytes.size()));
    // A file that cannot hold its header or its directory is not one this reader knows.
    if (bytes.size() < header_size)
        return d.problem(old_structure_message);
    r.seek(12);
    const std::int32_t directory_offset = r.i32();
    r.seek(20);
    const int count = std::int16_t(r.u32() & 0xFFFF);
    if (count <= 0)
        return d.problem(no_valid_data_message);
    // Room for the first 50 entries; later ones are not looked at.
    const int kept = std::min(count, max_directory_entries);
    if (directory_offset < 0 || directory_offset > bytes.size() - kept * entry_size)
        return d.problem(old_structure_message);
    std::vector<directory_entry> entries(std::size_t(kept), directory_entry{});
    r.seek(directory_offset);
    for (directory_entry& e : entries) {
        e.type = r.u32();
        r.skip(4);  // block length
        e.offset = r.i32();
    }

    const directory_entry* text = nullptr;
    for (const directory_entry& e : entries)
        if (bits_4_8(e.type) == 10)
            text = &e;
    selection blocks = select_blocks(entries, true);
    if (!blocks.parameters || !blocks.data)
        blocks = select_blocks(entries, false);
    if (!blocks.parameters || !blocks.data)
        return d.problem(no_valid_data_message);
    if (bytes.size() < qsizetype(entries.back().offset))
        return d.problem(old_structure_message);

    QString sample_name, chemist_name, sample_form;
    if (text) {
        sample_name = text_parameter(bytes, text->offset, "SNM");
        chemist_name = text_parameter(bytes, text->offset, "CNM");
        sample_form = text_parameter(bytes, text->offset, "SFM");
    }
    d.sample_name = sample_name;
    d.chemist_name = chemist_name;
    d.sample_form = sample_form;
    const QString gap = QStringLiteral("  ");
    d.comment = sample_name.trimmed() + gap + sample_form.trimmed() + gap + chemist_name.trimmed();

    const parameters p = read_parameters(bytes, blocks.parameters->offset);
    // Without a point count or a range there is nothing to import; without a scale the
    // values are taken as they are.
    if (!p.npt || !p.fxv || !p.lxv || *p.npt <= 0 || !finite_float(*p.fxv) || !finite_float(*p.lxv))
        return d.problem(no_valid_data_message);
    const double csf = p.csf.value_or(1.0);
    if (!std::isfinite(csf))
        return d.problem(no_valid_data_message);
    const qsizetype n = *p.npt;
    const qsizetype data_offset = blocks.data->offset;
    // Some blocks hold one value more than NPT; the NPT first ones are the spectrum.
    if (data_offset < 0 || data_offset > bytes.size() || n > (bytes.size() - data_offset) / 4)
        return d.problem(truncated_message);

    const float fxv = float(*p.fxv);
    const float lxv = float(*p.lxv);
    r.seek(data_offset);
    std::vector<float> values(std::size_t(n), 0.0f);
    for (qsizetype i = 0; i < n; ++i) {
        const double v = double(r.f32()) * csf;
        if (!finite_float(v))
            return d.problem(not_a_number_message);
        values[std::size_t(fxv > lxv ? n - 1 - i : i)] = float(v);
    }
    d.set_grid(int(n), 0, std::min(fxv, lxv), std::max(fxv, lxv));
    d.values = std::move(values);
    // The data block's second type byte names the quantity (single channel 4, absorbance
    // 16, reflectance 48 in the files seen); others keep the default y text.
    switch ((blocks.data->type >> 8) & 0xFF) {
    case 4: d.y_axis_text = QStringLiteral("Single channel"); break;
    case 16: d.y_axis_text = QStringLiteral("Absorbance"); break;
    case 48: d.y_axis_text = QStringLiteral("Reflectance"); break;
    default: break;
    }
    return d;
}

import_data read_opus(QByteArrayView bytes, const import_options&, import_questions&)
{
    try {
        return read_opus_checked(bytes);
    } catch (const std::exception&) {
        import_data d;
        return d.problem(unknown_error_message);
    }
}

// The magic 0A 0A FE FE.
bool looks_like_opus(QByteArrayView head) { return head.startsWith(QByteArrayView("\x0A\x0A\xFE\xFE", 4)); }

}  // namespace

const spectrum_format& opus_format()
{
    static const spectrum_format f{
        .dialog_index = 7,
        .caption = "Opus format (Bruker)",
        .pattern = "*.*",
        .cli_name = "opus",
        .description = "Bruker OPUS (binary)",
        // OPUS numbers its files; the content check finds the longer numbers.
        .extensions = "0 1 2 3 4 5 6 7 8 9",
        .looks_like = looks_like_opus,
        .read = read_opus,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options&) {
            return s.import_opus(file);
        },
    };
    return f;
}

import_result nv_generic_y_field::import_opus(const QString& file_name)
{
    const import_result r = import_from_file(*this, opus_format(), file_name);
    // The OPUS import reports a file it cannot read itself and keeps the spectrum.
    if (r == import_result::unreadable) {
        ui::show_message(unknown_error_message);
        return import_result::problem;
    }
    return r;
}

}  // namespace spectra
