// Renishaw WiRE .wdf: a chain of blocks, each with a 4-character name, an id and its
// 8-byte length. The 512-byte "WDF1" header gives the points per spectrum, the capacity
// and the count of spectra taken (a map or series holds several); "DATA" holds the
// spectra's 4-byte float values one spectrum after the other, "XLST" the x value of each
// point with its unit code.
#include "spectra/formats/format_helpers.h"
#include "spectra/formats/instrument_helpers.h"

#include "basics/byte_stream.h"
#include "basics/units.h"

#include <optional>

namespace spectra {

namespace {

// Prefix of every problem and message this reader reports.
const QString what = QStringLiteral("The WiRE file");

// A block header is the 4-character name, a 4-byte id and the 8-byte length.
constexpr qsizetype block_header_size = 16;
constexpr qsizetype main_header_size = 512;
// Bounds the block walk, so a file of many tiny blocks stops after this many.
constexpr int max_blocks = 10000;

bool looks_like_wdf(QByteArrayView head)
{
    // "WDF1", its id, and the header's length 512 (8 bytes).
    static const char length[8] = {0, 2, 0, 0, 0, 0, 0, 0};
    // Bytes 4 to 7 (the id) are not checked; bytes 8 to 15 must be 512 as a little-endian 64-bit
    // number.
    return head.size() >= 16 && head.startsWith("WDF1") && head.sliced(8, 8) == QByteArrayView(length, 8);
}

// `position` is the offset of the block's own 16-byte header; `size` is the block's whole length,
// header included.
struct block {
    qsizetype position = 0;
    qsizetype size = 0;
};

// The unit names of WiRE's unit codes, for the message about units without a spectral
// code.
QString unit_name(std::uint32_t code)
{
    static const char* const names[] = {"arbitrary units", "Raman shift", "wavenumbers", "nm", "eV",
                                        "micron", "counts", "electrons", "mm", "m", "K", "Pa", "s", "ms",
                                        "hours", "days", "pixels"};
    // Codes past the table, such as 40, are shown as "code 40".
    if (code < sizeof names / sizeof names[0])
        return QString::fromLatin1(names[code]);
    return QStringLiteral("code %1").arg(code);
}

import_data read_wdf(QByteArrayView bytes, const import_options& options, import_questions& questions)
{
    import_data data;
    if (bytes.size() < main_header_size || !looks_like_wdf(bytes))
        return data.problem(what + QStringLiteral(" is shorter than its header or does not begin with \"WDF1\" - "
                                                  "nothing imported."));
    basics::byte_reader r(QByteArray::fromRawData(bytes.data(), bytes.size()));
    // The blocks, as far as the file holds them whole.
    std::optional<block> data_block, x_block;
    qsizetype pos = 0;
    // Each pass reads one header and moves `pos` by its length. A length under 16 would not move
    // on, and one past the end means the block is not whole, so the walk stops there and later
    // blocks are never seen. Only the first DATA and the first XLST are kept.
    for (int k = 0; k < max_blocks && pos <= bytes.size() - block_header_size; ++k) {
        r.seek(pos);
        const QByteArray name = r.bytes(4);
        r.skip(4);
        const std::uint64_t size = r.u64();
        if (size < std::uint64_t(block_header_size) || size > std::uint64_t(bytes.size() - pos))
            break;
        if (name == "DATA" && !data_block)
            data_block = block{pos, qsizetype(size)};
        else if (name == "XLST" && !x_block)
            x_block = block{pos, qsizetype(size)};
        pos += qsizetype(size);
    }
    // Fixed offsets in the 512-byte header, which the size check made sure is present: points at
    // 0x3C, the 8-byte capacity at 0x40 skipped, the spectrum count at 0x48.
    r.seek(0x3C);
    const std::uint32_t points = r.u32();
    r.u64();  // capacity
    const std::uint64_t count = r.u64();
    r.seek(0x58);
    const std::uint32_t x_length = r.u32();
    r.seek(0x98);
    const std::uint32_t y_unit = r.u32();
    // When both blocks are missing, the message names DATA.
    if (!data_block || !x_block)
        return data.problem(what + QStringLiteral(" ends before its %1 block - nothing imported.")
                                       .arg(data_block ? QStringLiteral("XLST") : QStringLiteral("DATA")));
    if (points < 1 || x_length != points)
        return data.problem(what + QStringLiteral(" gives %1 points per spectrum but %2 x values - nothing imported.")
                                       .arg(points)
                                       .arg(x_length));
    // Example: 1015 points take 4060 bytes per spectrum.
    const std::uint64_t spectrum_bytes = std::uint64_t(points) * 4;
    // XLST needs its header, the 8 bytes of data type and unit code, and the floats: for 1015
    // points, 16 + 8 + 4060 = 4084 bytes.
    if (x_block->size < block_header_size + 8 + qsizetype(spectrum_bytes))
        return data.problem(what + QStringLiteral(" has an XLST block too short for %1 points - nothing imported.")
                                       .arg(points));
    // The count is capped at 2^30 so that it fits an int; the chosen number counts from 1.
    const auto chosen = instrument::choose_spectrum(data, options, questions, int(std::min<std::uint64_t>(count, 1 << 30)),
                                                    what);
    if (!chosen)
        return data;
    // Example: spectrum 3 of 1015 points starts at 16 + 2 × 4060 = 8136 within DATA and must end
    // by 12196.
    const std::uint64_t start = std::uint64_t(block_header_size) + std::uint64_t(*chosen - 1) * spectrum_bytes;
    if (start + spectrum_bytes > std::uint64_t(data_block->size))
        return data.problem(what + QStringLiteral(" ends before the values of spectrum %1 - nothing imported.")
                                       .arg(*chosen));

    // XLST after its header: data type, unit code, then one float per point.
    r.seek(x_block->position + block_header_size);
    r.u32();  // the list's data type
    const std::uint32_t x_unit = r.u32();
    std::vector<float> x(points), y(points);
    for (float& v : x)
        v = r.f32();
    r.seek(data_block->position + qsizetype(start));
    for (float& v : y)
        v = r.f32();

    std::uint8_t unit = basics::unit_none;
    // Codes 1 (Raman shift) and 2 (wavenumbers) both give wavenumbers; codes without a case keep
    // unit none.
    switch (x_unit) {
    case 1:
    case 2:
        unit = basics::unit_wavenumber;
        break;
    case 3:
        unit = basics::unit_nm;
        break;
    case 4:
        unit = basics::unit_ev;
        break;
    case 5:
        unit = basics::unit_micron;
        break;
    default:
        break;
    }
    instrument::take_uneven(data, what, unit, std::move(x), std::move(y));
    // On a problem, the axis texts below are not set.
    if (data.status != import_result::ok)
        return data;
    // Set after `take_uneven`, so the label replaces any text that call may have set.
    if (x_unit == 1)
        data.x_axis_text = QStringLiteral("Raman shift");
    // The values' unit (counts, intensity ...), as WiRE shows them.
    if (y_unit == 6 || y_unit == 17 || y_unit == 18)
        data.y_axis_text = y_unit == 6 ? QStringLiteral("Counts") : y_unit == 17 ? QStringLiteral("Intensity")
                                                                                 : QStringLiteral("Relative intensity");
    // With no spectral unit, the axis is named after the unit code, and a message tells the user.
    if (unit == basics::unit_none) {
        data.x_axis_text = unit_name(x_unit);
        data.message(what + QStringLiteral(" gives its x values in %1, which have no spectral unit here; "
                                           "they are kept as numbers without a unit.")
                                .arg(unit_name(x_unit)));
    }
    return data;
}

}  // namespace

const spectrum_format& renishaw_wdf_format()
{
    // Built once. The import entry calls `import_from_file` with this same format, and the wait
    // cursor makes that function hold a busy cursor during the import.
    static const spectrum_format f{
        .dialog_index = appended_dialog_entry,
        .caption = "Renishaw WiRE",
        .pattern = "*.wdf",
        .cli_name = "wdf",
        .description = "Renishaw WiRE .wdf (maps and series: --spectrum N)",
        .extensions = "wdf",
        .looks_like = looks_like_wdf,
        .read = read_wdf,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options& o) {
            return import_from_file(s, renishaw_wdf_format(), file, o);
        },
        .cursor = import_cursor::wait,
    };
    return f;
}

}  // namespace spectra
