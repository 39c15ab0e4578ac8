// Princeton Instruments / Teledyne .spe: a 4100-byte header, the frames, and from version
// 3.0 on an XML footer (LightField). Version 2.x (WinSpec, also written by Andor SOLIS)
// keeps everything in the header: the sizes, the value type and the x calibration
// polynomial over the pixel index from 0. Version 3 describes the frames and regions in
// the footer's DataFormat and gives every pixel's wavelength in Calibrations/
// WavelengthMapping. The spectra are the rows of the first region of every frame.
#include "spectra/formats/format_helpers.h"
#include "spectra/formats/instrument_points.h"

#include "basics/byte_stream.h"
#include "basics/units.h"

#include <QXmlStreamReader>

#include <charconv>

#include <cmath>
#include <cstring>

namespace spectra {

namespace {

// The frames begin right after these bytes, and a version 3 footer offset is only accepted at or
// beyond them.
constexpr qsizetype header_size = 4100;
const QString file_kind = QStringLiteral("SPE");

QString nothing(const QString& why) { return QStringLiteral("This SPE file ") + why + QStringLiteral(" - nothing imported."); }

enum class value_type { f32, i32, i16, u16, f64, u8, u32, unknown };

// Bytes per stored value; unknown gives 0, but read_spe_points rejects an unknown type before any
// size is computed from it.
int width_of(value_type t)
{
    switch (t) {
    case value_type::f64: return 8;
    case value_type::f32:
    case value_type::i32:
    case value_type::u32: return 4;
    case value_type::i16:
    case value_type::u16: return 2;
    case value_type::u8: return 1;
    case value_type::unknown: break;
    }
    return 0;
}

// Maps the version 2 header's value-type code to a type; any code not listed here, such as 4 or 7,
// becomes unknown and the file is refused.
value_type header_type(int code)
{
    switch (code) {
    case 0: return value_type::f32;
    case 1: return value_type::i32;
    case 2: return value_type::i16;
    case 3: return value_type::u16;
    case 5: return value_type::f64;
    case 6: return value_type::u8;
    case 8: return value_type::u32;
    default: return value_type::unknown;
    }
}

// Only these five pixelFormat names are recognised, so f64 and u8 data can come only from a
// version 2 header.
value_type footer_type(QStringView format)
{
    if (format == QLatin1String("MonochromeUnsigned16")) return value_type::u16;
    if (format == QLatin1String("MonochromeUnsigned32")) return value_type::u32;
    if (format == QLatin1String("MonochromeFloating32")) return value_type::f32;
    if (format == QLatin1String("MonochromeSigned16")) return value_type::i16;
    if (format == QLatin1String("MonochromeSigned32")) return value_type::i32;
    return value_type::unknown;
}

// read_spe_points calls this width times in a row to collect one spectrum, so each call takes the
// next value of type t from the reader.
double value_at(basics::byte_reader& r, value_type t)
{
    switch (t) {
    case value_type::f32: return r.f32();
    case value_type::i32: return r.i32();
    case value_type::i16: return r.i16();
    case value_type::u16: return r.u16();
    case value_type::f64: return r.f64();
    case value_type::u8: return r.u8();
    case value_type::u32: return r.u32();
    case value_type::unknown: break;
    }
    return 0;
}

// Filled either from the version 3 footer or from the version 2 header. For version 2,
// frame_stride is computed as width × height × value width, so frames are packed with no gap.
struct layout {
    value_type type = value_type::unknown;
    qint64 frames = 0, width = 0, height = 0;
    qint64 frame_stride = 0;  // bytes from one frame to the next
    std::vector<double> wavelengths;
    // Set by the first Frame DataBlock; any later Frame blocks are ignored.
    bool have_footer_format = false;
};

// The parts of the version 3 footer that matter here; false when it is no readable XML.
bool read_footer(QByteArrayView xml, layout& l, QString& error)
{
    QXmlStreamReader r(xml.toByteArray());
    // in_frame is true from the first Frame DataBlock until a DataBlock end follows its first
    // Region; region_seen makes sure only that first Region sets width and height.
    bool in_frame = false, region_seen = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isEndElement() && r.name() == QLatin1String("DataBlock") && in_frame && region_seen)
            in_frame = false;
        if (!r.isStartElement())
            continue;
        const auto a = r.attributes();
        // Missing or non-numeric count and stride attributes become 0 through toLongLong, and a
        // count of 0 is then refused by the size checks in read_spe_points.
        if (r.name() == QLatin1String("DataBlock") && a.value(QLatin1String("type")) == QLatin1String("Frame") && !l.have_footer_format) {
            in_frame = true;
            l.have_footer_format = true;
            l.type = footer_type(a.value(QLatin1String("pixelFormat")));
            l.frames = a.value(QLatin1String("count")).toLongLong();
            l.frame_stride = a.value(QLatin1String("stride")).toLongLong();
        } else if (r.name() == QLatin1String("DataBlock") && in_frame && !region_seen
                   && a.value(QLatin1String("type")) == QLatin1String("Region")) {
            region_seen = true;
            l.width = a.value(QLatin1String("width")).toLongLong();
            l.height = a.value(QLatin1String("height")).toLongLong();
        } else if (r.name() == QLatin1String("Wavelength") && l.wavelengths.empty()) {
            // Thousands of long decimals: from_chars reads them correctly rounded, many times
            // faster than QString's conversion.
            const QByteArray text = r.readElementText().toLatin1();
            // Loops while from <= size, so the last piece after the final comma is still visited.
            // For example, "1.5,2.5" yields 1.5, then 2.5 with to at the end. A trailing comma
            // only adds an empty piece, which is skipped.
            for (qsizetype from = 0; from <= text.size();) {
                qsizetype to = text.indexOf(',', from);
                if (to < 0)
                    to = text.size();
                QByteArrayView part = QByteArrayView(text).sliced(from, to - from).trimmed();
                from = to + 1;
                if (part.isEmpty())
                    continue;
                // std::from_chars does not accept a leading '+', so the sign is dropped first.
                if (part.startsWith('+'))
                    part = part.sliced(1);
                double v = 0;
                const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
                // A piece that parses only in part, such as "12abc", fails the whole footer rather
                // than being cut short.
                if (ec != std::errc() || end != part.data() + part.size()) {
                    error = QStringLiteral("holds a wavelength that is no number");
                    return false;
                }
                l.wavelengths.push_back(v);
            }
        }
    }
    if (r.hasError()) {
        error = QStringLiteral("has an unreadable XML footer (%1)").arg(r.errorString());
        return false;
    }
    // Both the Frame block and its Region are needed; without width and height the frames cannot
    // be placed.
    if (!l.have_footer_format || !region_seen) {
        error = QStringLiteral("has an XML footer without its data format");
        return false;
    }
    return true;
}

}  // namespace

instrument_points read_spe_points(QByteArrayView bytes, const import_options& options, import_questions& questions)
{
    instrument_points p;
    if (bytes.size() < header_size)
        return p.fail(nothing(QStringLiteral("is shorter than its 4100-byte header")));
    basics::byte_reader r(QByteArray::fromRawData(bytes.data(), bytes.size()));
    // The header's version float decides the layout: 3.0 and above read the XML footer, anything
    // lower reads the fixed header fields.
    r.seek(1992);
    const float version = r.f32();
    layout l;
    qsizetype data_end = bytes.size();
    if (version >= 3.0f) {
        r.seek(678);
        // The footer offset must lie after the header and inside the file. The data is then taken
        // to end where the footer begins.
        const std::uint64_t footer = r.u64();
        if (footer < std::uint64_t(header_size) || footer >= std::uint64_t(bytes.size()))
            return p.fail(nothing(QStringLiteral("has its XML footer beyond its end (it may be cut short)")));
        QString error;
        if (!read_footer(bytes.sliced(qsizetype(footer)), l, error))
            return p.fail(nothing(error));
        data_end = qsizetype(footer);
    } else {
        // Version 2 fields: width as u16 at 42, type code as i16 at 108, height as u16 at 656, and
        // frame count as i32 at 1446.
        r.seek(42);
        l.width = r.u16();
        r.seek(108);
        l.type = header_type(r.i16());
        r.seek(656);
        l.height = r.u16();
        r.seek(1446);
        l.frames = r.i32();
        l.frame_stride = l.width * l.height * width_of(l.type);
    }
    if (l.type == value_type::unknown)
        return p.fail(nothing(QStringLiteral("stores its values in a type that is not known")));
    if (l.width < 1 || l.height < 1 || l.frames < 1)
        return p.fail(nothing(QStringLiteral("declares no data (%1 x %2 pixels, %3 frames)").arg(l.width).arg(l.height).arg(l.frames)));
    const qint64 available = data_end - header_size;
    // The check below divides rather than multiplies so large declared sizes cannot overflow; it
    // requires (frames−1)·stride + height·row_bytes ≤ available. Example: 10 frames of 1024 u16
    // pixels, height 1, stride 2048: 9 ≤ (20480−2048)/2048 = 9 passes, but with 20479 bytes
    // available 8 < 9 fails.
    const qint64 row_bytes = l.width * width_of(l.type);
    // Every declared frame must be there: a cut file is reported, not read in part.
    if (l.width > available || row_bytes > available || l.height > available / row_bytes || l.frames > available
        || l.frame_stride < row_bytes * l.height
        || (l.frames - 1) > (available - row_bytes * l.height) / std::max<qint64>(l.frame_stride, 1))
        return p.fail(nothing(QStringLiteral("ends before its %1 frame(s) of %2 x %3 pixels (it may be cut short)")
                                  .arg(l.frames).arg(l.width).arg(l.height)));
    // Each row of each frame is one spectrum. The count is capped at 2^30 so it fits the int that
    // instrument_spectrum_number takes.
    const qint64 spectra_count = l.frames * l.height;
    const auto number = instrument_spectrum_number(int(std::min<qint64>(spectra_count, 1 << 30)), options, questions, p, file_kind);
    if (!number)
        return p;
    // Turns the 1-based spectrum number into frame and row. For example, with height 4, number 6
    // gives frame 1 and row 1, read at header + stride + row_bytes.
    const qint64 frame = (*number - 1) / l.height, row = (*number - 1) % l.height;
    r.seek(header_size + frame * l.frame_stride + row * row_bytes);
    p.y.reserve(std::size_t(l.width));
    for (qint64 i = 0; i < l.width; ++i)
        p.y.push_back(value_at(r, l.type));

    if (version >= 3.0f) {
        // Footer wavelengths are used only when there is exactly one per pixel. A mismatch adds a
        // message and leaves x empty, so the pixel-number fallback below fills it.
        if (qint64(l.wavelengths.size()) == l.width) {
            p.x = l.wavelengths;
            p.unit = basics::unit_nm;
        } else if (!l.wavelengths.empty()) {
            p.messages << QStringLiteral("The SPE file's wavelength calibration has %1 values for %2 pixels; x is the pixel number.")
                              .arg(l.wavelengths.size()).arg(l.width);
        }
    } else {
        // Version 2 calibration: polynomial order as u8 at 3101, six f64 coefficients (degree 0 to
        // 5) at 3263, and an 81-byte label at 3321 cut at its first NUL.
        r.seek(3101);
        const int order = r.u8();
        r.seek(3263);
        double c[6];
        for (double& v : c)
            v = r.f64();
        r.seek(3321);
        QByteArray label = r.bytes(81);
        label.truncate(label.indexOf('\0') < 0 ? label.size() : label.indexOf('\0'));
        // Only coefficients of degree 1 up to the order count. A constant-only polynomial would
        // map every pixel to one x, so it is treated as no calibration.
        bool any = false;
        for (int i = 1; i <= std::min(order, 5); ++i)
            any = any || c[i] != 0.0;
        if (order >= 1 && order <= 5 && any) {
            p.x.reserve(std::size_t(l.width));
            for (qint64 i = 0; i < l.width; ++i) {
                double x = 0;
                // Horner evaluation over the 0-based pixel index. For example, order 1 with c0 =
                // 500 and c1 = 0.1 gives 501 at pixel 10.
                for (int k = order; k >= 0; --k)
                    x = x * double(i) + c[k];
                p.x.push_back(x);
            }
            // A label containing "raman" or "cm" (case-insensitive) selects wavenumbers; any other
            // label means nanometres.
            const QString what = QString::fromLatin1(label).toLower();
            p.unit = what.contains(QLatin1String("raman")) || what.contains(QLatin1String("cm")) ? basics::unit_wavenumber
                                                                                                    : basics::unit_nm;
        }
    }
    // Reached with no calibration in either version, and also after a version 3 wavelength-count
    // mismatch, in which case a second message is added.
    if (p.x.empty()) {
        for (qint64 i = 0; i < l.width; ++i)
            p.x.push_back(double(i + 1));
        p.messages << QStringLiteral("The SPE file has no wavelength calibration; x is the pixel number (from 1).");
    }
    p.y_text = QStringLiteral("Counts");
    return p;
}

namespace {

// No magic number: the header's version (a float from 1.0 to 3.0 in steps of 0.1 at
// 1992), a known value type and non-zero sizes together.
bool looks_like_spe(QByteArrayView head)
{
    if (head.size() < 2000)
        return false;
    float version = 0;
    std::memcpy(&version, head.data() + 1992, 4);
    // Accepts only versions from 1.0 to 3.0 that sit on a tenth. For example, 2.5 passes but 2.55
    // is rejected.
    if (!(version >= 1.0f && version <= 3.0f) || std::fabs(version * 10 - std::round(version * 10)) > 1e-4f)
        return false;
    const auto u16 = [&](qsizetype i) { return int(std::uint8_t(head[i])) | int(std::uint8_t(head[i + 1])) << 8; };
    const int type = std::int16_t(u16(108));
    // Version 3 keeps its type and sizes in the footer, so the header fields are not checked for
    // it.
    if (version >= 3.0f)
        return true;
    return header_type(type) != value_type::unknown && u16(42) > 0 && u16(656) > 0;
}

import_data read_spe(QByteArrayView bytes, const import_options& options, import_questions& questions)
{
    // A basics::read_error from reading past the available bytes becomes a plain "ends inside its
    // data" problem instead of escaping the reader.
    try {
        return take_instrument_points(read_spe_points(bytes, options, questions));
    } catch (const basics::read_error&) {
        import_data d;
        return d.problem(nothing(QStringLiteral("ends inside its data")));
    }
}

}  // namespace

const spectrum_format& princeton_spe_format()
{
    static const spectrum_format f{
        .dialog_index = appended_dialog_entry,
        .caption = "Princeton Instruments SPE",
        .pattern = "*.spe;*.SPE",
        .cli_name = "spe",
        .description = "Princeton Instruments / Teledyne SPE 2.x and 3.0 (binary)",
        // ".spe" names Customer format 2 (a row before this one): SPE files are told by content.
        .looks_like = looks_like_spe,
        .read = read_spe,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options& o) {
            // Unlike the two Perkin-Elmer entries, the caller's import options are passed on
            // through import_from_file with this same format record.
            return import_from_file(s, princeton_spe_format(), file, o);
        },
        .cursor = import_cursor::wait,
    };
    return f;
}

}  // namespace spectra
