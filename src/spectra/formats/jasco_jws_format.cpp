// JASCO Spectra Manager binary spectra (.jws), in both layouts:
// - flat ("L~S " ... "SPECMAN"/"SPECIRM"): a fixed header with the point count, first,
//   last and step x (8-byte floats), an x-unit code and the data length; the 4-byte
//   float values run from 0x740 to the file's end. The file's length must be exactly
//   that: the values have no pointer of their own, so a cut or padded file would
//   otherwise be read shifted;
// - the older OLE2 compound file ("SPCMAN2"): a DataInfo stream with the same figures, a
//   Y-Data stream of 4-byte floats and, for uneven axes (Raman CCDs), an X-Data stream.
#include "spectra/formats/format_helpers.h"
#include "spectra/formats/instrument_helpers.h"

#include "basics/byte_stream.h"
#include "basics/compound_file.h"
#include "basics/units.h"

#include <cstring>

namespace spectra {

namespace {

const QString what = QStringLiteral("The JASCO file");

constexpr qsizetype flat_header_size = 0x300;
constexpr qsizetype flat_data_offset = 0x740;
constexpr qsizetype data_info_size = 96;

bool flat_signature(QByteArrayView head)
{
    return head.size() >= 16 && head.startsWith("L~S ")
           && (head.sliced(8).startsWith("SPECMAN") || head.sliced(8).startsWith("SPECIRM"));
}

// The compound-file layout: the signature and the names of its two data streams in the
// directory (UTF-16), which follows the header closely in these small files.
bool legacy_signature(QByteArrayView head)
{
    if (!basics::compound_file::has_signature(head))
        return false;
    const auto utf16 = [](const char* name) {
        QByteArray b;
        for (const char* p = name; *p; ++p)
            b.append(*p).append('\0');
        return b;
    };
    return head.indexOf(utf16("DataInfo")) >= 0 && head.indexOf(utf16("Y-Data")) >= 0;
}

bool looks_like_jasco_jws(QByteArrayView head) { return flat_signature(head) || legacy_signature(head); }

// The x-unit code of both layouts' axis descriptor: 0 wavenumbers, 1 Raman shift (1/cm),
// 3 nm. Others keep their numbers without a unit.
std::uint8_t unit_for(std::uint8_t code, bool& known)
{
    known = true;
    switch (code) {
    case 0:
    case 1:
        return basics::unit_wavenumber;
    case 3:
        return basics::unit_nm;
    default:
        known = false;
        return basics::unit_none;
    }
}

// The y-mode code of both layouts (the values are stored as the software shows them).
const char* y_text(std::uint32_t code)
{
    switch (code) {
    case 0x00:
        return "Transmittance";
    case 0x02:
        return "Reflectance";
    case 0x03:
        return "Absorbance";
    case 0x09:
    case 0x0A:
    case 0x0E:
        return "Intensity";
    default:
        return nullptr;
    }
}

// After a good reading: what the axes are where the unit alone does not say it.
void note_unit(import_data& data, std::uint8_t code, bool known, std::uint32_t y_code)
{
    if (data.status != import_result::ok)
        return;
    if (const char* y = y_text(y_code))
        data.y_axis_text = QString::fromLatin1(y);
    if (code == 1)
        data.x_axis_text = QStringLiteral("Raman shift");
    if (known)
        return;
    data.message(what + QStringLiteral(" gives the x unit code %1, which has no spectral unit here; "
                                       "the x values are kept as numbers without a unit.")
                            .arg(code));
}

std::vector<float> floats(QByteArrayView bytes, qsizetype at, qsizetype n)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    basics::byte_reader r(QByteArray::fromRawData(bytes.data() + at, n * 4));
    for (float& f : v)
        f = r.f32();
    return v;
}

import_data read_flat(QByteArrayView bytes)
{
    import_data data;
    if (bytes.size() < flat_header_size)
        return data.problem(what + QStringLiteral(" ends inside its header (%1 of %2 bytes) - nothing imported.")
                                       .arg(bytes.size())
                                       .arg(flat_header_size));
    basics::byte_reader r(QByteArray::fromRawData(bytes.data(), bytes.size()));
    r.seek(0x84);
    const std::int32_t n = r.i32();
    const double first = r.f64();
    const double last = r.f64();
    r.seek(0xA0);
    const std::uint8_t unit_code = r.u8();
    r.seek(0xA4);
    const std::uint8_t y_code = r.u8();
    r.seek(0xC8);
    const std::uint64_t length = r.u64();
    if (n < 1 || length != std::uint64_t(n) * 4)
        return data.problem(what + QStringLiteral(" gives %1 points but %2 bytes of data - nothing imported.")
                                       .arg(n)
                                       .arg(length));
    if (length != std::uint64_t(bytes.size() - flat_data_offset))
        return data.problem(what + QStringLiteral(" holds %1 points, which take bytes %2 to %3, but the file is "
                                                  "%4 bytes long - nothing imported.")
                                       .arg(n)
                                       .arg(flat_data_offset)
                                       .arg(std::uint64_t(flat_data_offset) + length)
                                       .arg(bytes.size()));
    bool known = true;
    const std::uint8_t unit = unit_for(unit_code, known);
    instrument::take_even(data, what, unit, first, last, floats(bytes, flat_data_offset, n));
    note_unit(data, unit_code, known, y_code);
    return data;
}

import_data read_legacy(QByteArrayView bytes)
{
    import_data data;
    const basics::compound_file file = basics::compound_file::open(QByteArray(bytes.data(), bytes.size()));
    if (!file.ok())
        return data.problem(file.error() + QStringLiteral(" Nothing imported."));
    QString error;
    const auto info = file.read_stream(QStringLiteral("DataInfo"), &error);
    if (!info)
        return data.problem(what + QStringLiteral(": ") + error + QStringLiteral(" Nothing imported."));
    if (info->size() < data_info_size)
        return data.problem(what + QStringLiteral(" has a DataInfo stream of %1 bytes, not %2 - nothing imported.")
                                       .arg(info->size())
                                       .arg(data_info_size));
    basics::byte_reader r(*info);
    r.seek(0x0C);
    const std::uint32_t channels = r.u32();
    r.seek(0x14);
    const std::uint32_t n = r.u32();
    const double first = r.f64();
    const double last = r.f64();
    r.seek(0x30);
    const std::uint32_t axis = r.u32();
    const std::uint32_t y_code = r.u32();
    if (channels != 1)
        return data.problem(what + QStringLiteral(" holds %1 data channels; only files with one are read - "
                                                  "nothing imported.")
                                       .arg(channels));
    const auto y = file.read_stream(QStringLiteral("Y-Data"), &error);
    if (!y)
        return data.problem(what + QStringLiteral(": ") + error + QStringLiteral(" Nothing imported."));
    if (n < 1 || std::uint64_t(y->size()) != std::uint64_t(n) * 4)
        return data.problem(what + QStringLiteral(" gives %1 points, but its Y-Data stream holds %2 bytes - "
                                                  "nothing imported.")
                                       .arg(n)
                                       .arg(y->size()));
    bool known = true;
    const std::uint8_t unit = unit_for(std::uint8_t(axis & 0xFF), known);
    std::vector<float> values = floats(*y, 0, qsizetype(n));
    if (file.has_stream(QStringLiteral("X-Data"))) {
        // An uneven axis, stored point by point.
        const auto x = file.read_stream(QStringLiteral("X-Data"), &error);
        if (!x)
            return data.problem(what + QStringLiteral(": ") + error + QStringLiteral(" Nothing imported."));
        if (x->size() != y->size())
            return data.problem(what + QStringLiteral(" has %1 bytes of x values for %2 points - nothing imported.")
                                           .arg(x->size())
                                           .arg(n));
        instrument::take_uneven(data, what, unit, floats(*x, 0, qsizetype(n)), std::move(values));
    } else {
        instrument::take_even(data, what, unit, first, last, std::move(values));
    }
    note_unit(data, std::uint8_t(axis & 0xFF), known, y_code);
    return data;
}

import_data read_jasco_jws(QByteArrayView bytes, const import_options&, import_questions&)
{
    if (flat_signature(bytes))
        return read_flat(bytes);
    if (basics::compound_file::has_signature(bytes))
        return read_legacy(bytes);
    import_data data;
    return data.problem(what + QStringLiteral(" starts neither with \"L~S \" and SPECMAN nor as a compound file - "
                                              "nothing imported."));
}

}  // namespace

const spectrum_format& jasco_jws_format()
{
    static const spectrum_format f{
        .dialog_index = appended_dialog_entry,
        .caption = "JASCO Spectra Manager file",
        .pattern = "*.jws",
        .cli_name = "jasco-jws",
        .description = "JASCO Spectra Manager binary (.jws, flat and compound-file layouts)",
        .extensions = "jws",
        .looks_like = looks_like_jasco_jws,
        .read = read_jasco_jws,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options& o) {
            return import_from_file(s, jasco_jws_format(), file, o);
        },
        .cursor = import_cursor::wait,
    };
    return f;
}

}  // namespace spectra
