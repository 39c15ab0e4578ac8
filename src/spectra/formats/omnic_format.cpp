// Thermo OMNIC spectra: .SPA (one spectrum) and .SPG (a group). Both begin with "Spectral
// Data File", then a table of 16-byte key records at 304 (their count at 294): key 2 is
// a spectrum's header (point count, x and y unit codes, the x of the first and of the
// last stored value), the key 3 record after it the spectrum's 4-byte float values. A
// group holds one such pair per spectrum. A saved interferogram has the unit code "data
// points": it is read with its own axis, the point index.
#include "spectra/formats/format_helpers.h"
#include "spectra/formats/instrument_helpers.h"

#include "basics/byte_stream.h"
#include "basics/units.h"

namespace spectra {

namespace {

const QString what = QStringLiteral("The OMNIC file");

constexpr qsizetype count_offset = 294;
constexpr qsizetype table_offset = 304;
constexpr qsizetype record_size = 16;
constexpr qsizetype header_block_size = 24;  // the fields read from a key 2 block

constexpr std::uint8_t key_header = 0x02;
constexpr std::uint8_t key_data = 0x03;

bool looks_like_omnic(QByteArrayView head) { return head.startsWith("Spectral Data File"); }

struct spectrum_blocks {
    std::uint32_t header = 0;  // block positions in the file
    std::uint32_t data = 0, data_length = 0;
};

struct x_unit {
    std::uint8_t unit = basics::unit_none;
    bool spectral = false;
    const char* axis = nullptr;  // the x axis text where the unit alone does not say it
};

x_unit unit_for(std::uint8_t code)
{
    switch (code) {
    case 0x01:
        return {basics::unit_wavenumber, true, nullptr};
    case 0x02:
        return {basics::unit_none, false, "Data points"};
    case 0x03:
        return {basics::unit_nm, true, nullptr};
    case 0x04:
        return {basics::unit_micron, true, nullptr};
    case 0x20:
        return {basics::unit_wavenumber, true, "Raman shift"};
    default:
        return {basics::unit_none, false, nullptr};
    }
}

// The y unit code: the values are stored as the software shows them.
const char* y_text(std::uint8_t code)
{
    switch (code) {
    case 0x0B:
    case 0x15:
        return "Reflectance";
    case 0x0C:
        return "Log(1/R)";
    case 0x0F:
        return "Single beam";
    case 0x10:
        return "%Transmittance";
    case 0x11:
        return "Absorbance";
    case 0x14:
        return "Kubelka-Munk";
    case 0x16:
        return "Volts";
    case 0x17:
        return "Transmittance";
    case 0x1A:
        return "Photoacoustic";
    case 0x1F:
        return "Raman intensity";
    default:
        return nullptr;
    }
}

import_data read_omnic(QByteArrayView bytes, const import_options& options, import_questions& questions)
{
    import_data data;
    if (!looks_like_omnic(bytes) || bytes.size() < table_offset)
        return data.problem(what + QStringLiteral(" is shorter than its header or does not begin with "
                                                  "\"Spectral Data File\" - nothing imported."));
    basics::byte_reader r(QByteArray::fromRawData(bytes.data(), bytes.size()));
    r.seek(count_offset);
    const std::uint16_t records = r.u16();
    if (table_offset + qsizetype(records) * record_size > bytes.size())
        return data.problem(what + QStringLiteral(" lists %1 blocks, but it ends inside their table - "
                                                  "nothing imported.")
                                       .arg(records));
    // Each header with the data block that follows it.
    std::vector<spectrum_blocks> found;
    bool open_header = false;
    for (int k = 0; k < records; ++k) {
        r.seek(table_offset + k * record_size);
        const std::uint8_t key = r.u8();
        r.skip(1);
        const std::uint32_t position = r.u32();
        const std::uint32_t length = r.u32();
        if (key == key_header) {
            found.push_back({position, 0, 0});
            open_header = true;
        } else if (key == key_data && open_header) {
            found.back().data = position;
            found.back().data_length = length;
            open_header = false;
        }
    }
    if (open_header)
        found.pop_back();
    const auto chosen = instrument::choose_spectrum(data, options, questions, int(found.size()), what);
    if (!chosen)
        return data;
    const spectrum_blocks& b = found[std::size_t(*chosen - 1)];
    if (qsizetype(b.header) > bytes.size() - header_block_size)
        return data.problem(what + QStringLiteral(" ends before the header of spectrum %1 - nothing imported.")
                                       .arg(*chosen));
    r.seek(b.header + 4);
    const std::uint32_t n = r.u32();
    const std::uint8_t x_code = r.u8();
    r.seek(b.header + 12);
    const std::uint8_t y_code = r.u8();
    r.seek(b.header + 16);
    const float first = r.f32();  // the x of the first stored value
    const float last = r.f32();
    if (n < 1 || std::uint64_t(n) * 4 > b.data_length)
        return data.problem(what + QStringLiteral(" gives %1 points for a data block of %2 bytes - nothing imported.")
                                       .arg(n)
                                       .arg(b.data_length));
    if (std::uint64_t(b.data) + std::uint64_t(n) * 4 > std::uint64_t(bytes.size()))
        return data.problem(what + QStringLiteral(" ends inside the values of spectrum %1 - nothing imported.")
                                       .arg(*chosen));
    std::vector<float> values(n);
    r.seek(b.data);
    for (float& v : values)
        v = r.f32();
    const x_unit u = unit_for(x_code);
    instrument::take_even(data, what, u.unit, first, last, std::move(values));
    if (data.status != import_result::ok)
        return data;
    if (u.axis)
        data.x_axis_text = QString::fromLatin1(u.axis);
    if (const char* y = y_text(y_code))
        data.y_axis_text = QString::fromLatin1(y);
    if (x_code == 0x02)
        data.message(what + QStringLiteral(" holds an interferogram: its x axis is the data point index, "
                                           "which has no spectral unit."));
    else if (!u.spectral)
        data.message(what + QStringLiteral(" gives the x unit code %1, which has no spectral unit here; "
                                           "the x values are kept as numbers without a unit.")
                                .arg(x_code));
    return data;
}

}  // namespace

const spectrum_format& omnic_format()
{
    static const spectrum_format f{
        .dialog_index = appended_dialog_entry,
        .caption = "Thermo OMNIC",
        .pattern = "*.spa;*.spg",
        .cli_name = "omnic",
        .description = "Thermo OMNIC .spa spectrum or .spg group (--spectrum N)",
        .extensions = "spa spg",
        .looks_like = looks_like_omnic,
        .read = read_omnic,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options& o) {
            return import_from_file(s, omnic_format(), file, o);
        },
        .cursor = import_cursor::wait,
    };
    return f;
}

}  // namespace spectra
