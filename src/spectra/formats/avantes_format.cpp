// Avantes AvaSoft binary spectra (layouts read from lightr's open parser):
// - AvaSoft 8 (.Raw8, .RFL8, .IRR8, .ABS8, .TRM8): "AVS82"/"AVS84", the number of
//   spectra, then per spectrum a 322-byte record (measurement mode at 5, first and last
//   pixel at 83 and 85) followed by four float arrays (wavelength, scope, dark,
//   reference), a 10-byte merge group and, for AVS84, 3779 more bytes.
// - AvaSoft 6/7 (.TRM, .ABS, .ROH): a float version (60 or 70), the wavelength polynomial
//   over the pixel index, the first and last pixel, then per pixel scope, white and dark
//   (.TRM, .ABS) or the scope alone (.ROH), and 12 closing bytes. Which of the two is told
//   by the file's length.
// The values are what AvaSoft shows for the measurement mode: counts, counts less dark,
// 100 (scope - dark) / (reference - dark) for transmission and reflectance, its negative
// decadic logarithm for absorbance.
#include "spectra/formats/format_helpers.h"
#include "spectra/formats/instrument_points.h"

#include "basics/byte_stream.h"
#include "basics/units.h"

#include <QFileInfo>

#include <cmath>
#include <cstring>

namespace spectra {

namespace {

const QString file_kind = QStringLiteral("Avantes");
constexpr qsizetype avs8_record = 322;
constexpr qsizetype avs8_merge_group = 10;
constexpr qsizetype avs84_extra = 3779;

QString nothing(const QString& why) { return QStringLiteral("This Avantes file ") + why + QStringLiteral(" - nothing imported."); }

enum class shown { scope, scope_less_dark, percent, absorbance, other };

double ratio_percent(double scope, double dark, double reference) { return 100.0 * (scope - dark) / (reference - dark); }

void take_mode(instrument_points& p, shown what, const std::vector<double>& scope, const std::vector<double>& dark,
               const std::vector<double>& reference, const QString& percent_text)
{
    p.y.resize(scope.size());
    for (std::size_t i = 0; i < scope.size(); ++i) {
        switch (what) {
        case shown::scope:
        case shown::other: p.y[i] = scope[i]; break;
        case shown::scope_less_dark: p.y[i] = scope[i] - dark[i]; break;
        case shown::percent: p.y[i] = ratio_percent(scope[i], dark[i], reference[i]); break;
        case shown::absorbance: p.y[i] = -std::log10((scope[i] - dark[i]) / (reference[i] - dark[i])); break;
        }
    }
    switch (what) {
    case shown::scope: p.y_text = QStringLiteral("Counts"); break;
    case shown::other:
        p.y_text = QStringLiteral("Counts");
        p.messages << QStringLiteral("The Avantes file's measurement mode needs a calibration that is not in the file; "
                                     "its scope counts were read.");
        break;
    case shown::scope_less_dark: p.y_text = QStringLiteral("Counts (dark corrected)"); break;
    case shown::percent: p.y_text = percent_text; break;
    case shown::absorbance: p.y_text = QStringLiteral("Absorbance"); break;
    }
}

instrument_points read_avasoft8(QByteArrayView bytes, const import_options& options, import_questions& questions)
{
    instrument_points p;
    const bool avs84 = bytes.startsWith("AVS84");
    basics::byte_reader r(QByteArray::fromRawData(bytes.data(), bytes.size()));
    r.seek(5);
    const int count = r.u8();
    if (count < 1)
        return p.fail(nothing(QStringLiteral("holds no spectrum")));
    const auto number = instrument_spectrum_number(count, options, questions, p, file_kind);
    if (!number)
        return p;
    qsizetype start = 6;
    for (int k = 1;; ++k) {
        if (start > bytes.size() - avs8_record)
            return p.fail(nothing(QStringLiteral("ends inside the header of spectrum %1 (it may be cut short)").arg(k)));
        r.seek(start);
        const std::uint32_t length = r.u32();
        r.seek(start + 5);
        const int mode = r.u8();
        r.seek(start + 83);
        const int first = r.u16(), last = r.u16();
        if (last < first)
            return p.fail(nothing(QStringLiteral("gives spectrum %1 no pixels (first %2, last %3)").arg(k).arg(first).arg(last)));
        const qsizetype n = last - first + 1;
        const qsizetype size = avs8_record + 16 * n + avs8_merge_group + (avs84 ? avs84_extra : 0);
        if (std::uint32_t(size - avs8_merge_group) != length)
            return p.fail(nothing(QStringLiteral("gives spectrum %1 a length (%2) that does not fit its %3 pixels")
                                      .arg(k).arg(length).arg(n)));
        if (size > bytes.size() - start)
            return p.fail(nothing(QStringLiteral("ends inside spectrum %1 (it may be cut short)").arg(k)));
        if (k < *number) {
            start += size;
            continue;
        }
        r.seek(start + avs8_record);
        const auto count_n = static_cast<std::size_t>(n);
        std::vector<double> x(count_n), scope(count_n), dark(count_n), reference(count_n);
        for (auto* v : {&x, &scope, &dark, &reference})
            for (double& d : *v)
                d = r.f32();
        // The modes are numbered differently by AvaSoft 8.2 and 8.4.
        shown what = shown::other;
        QString percent_text;
        static const int modes82[] = {0, 3, 1, 2, 2, 4, 4, 4};   // scope, absorbance, scope-dark, T, R, ...
        static const int modes84[] = {0, 1, 3, 2, 4, 2, 4, 4};   // scope, scope-dark, absorbance, T, irr, R, ...
        const int m = mode < 8 ? (avs84 ? modes84 : modes82)[mode] : 4;
        switch (m) {
        case 0: what = shown::scope; break;
        case 1: what = shown::scope_less_dark; break;
        case 2: what = shown::percent; break;
        case 3: what = shown::absorbance; break;
        default: what = shown::other; break;
        }
        const bool reflectance = avs84 ? mode == 5 : mode == 4;
        percent_text = reflectance ? QStringLiteral("Reflectance (%)") : QStringLiteral("Transmission (%)");
        take_mode(p, what, scope, dark, reference, percent_text);
        p.x = std::move(x);
        p.unit = basics::unit_nm;
        return p;
    }
}

instrument_points read_avasoft6(QByteArrayView bytes, const import_options& options)
{
    instrument_points p;
    basics::byte_reader r(QByteArray::fromRawData(bytes.data(), bytes.size()));
    const float version = r.f32();
    const bool v70 = version == 70.0f;
    const qsizetype header = v70 ? 400 : 76;
    if (bytes.size() < header)
        return p.fail(nothing(QStringLiteral("is shorter than its header")));
    double c[5];
    r.seek(v70 ? 4 + 36 + 256 : 4);
    for (double& v : c)
        v = r.f32();
    r.seek(v70 ? 316 : 60);
    const float first = r.f32(), last = r.f32();
    if (!(first >= 0 && last >= first && last - first < float(bytes.size())) || first != std::floor(first) || last != std::floor(last))
        return p.fail(nothing(QStringLiteral("gives no valid pixel range (%1 to %2)").arg(double(first)).arg(double(last))));
    const qsizetype n = qsizetype(last - first) + 1;
    const qsizetype closing = 12;
    // Three values per pixel (.TRM, .ABS) or the scope alone (.ROH): by the extension where
    // it says, else by the length, which must fit one of the two exactly.
    const QString ext = QFileInfo(options.file_name).suffix().toLower();
    const qsizetype body = bytes.size() - header - closing;
    bool three = false;
    if (ext == QLatin1String("trm") || ext == QLatin1String("abs"))
        three = true;
    else if (ext != QLatin1String("roh")) {
        if (body == 12 * n)
            three = true;
        else if (body != 4 * n)
            return p.fail(nothing(QStringLiteral("has a length that fits neither of its layouts for %1 pixels "
                                                 "(it may be cut short)").arg(n)));
    }
    if (body / (three ? 12 : 4) < n)
        return p.fail(nothing(QStringLiteral("ends before its %1 pixels (it may be cut short)").arg(n)));
    r.seek(header);
    const auto count_n = static_cast<std::size_t>(n);
    std::vector<double> scope(count_n), white(count_n), dark(count_n);
    for (qsizetype i = 0; i < n; ++i) {
        scope[std::size_t(i)] = r.f32();
        if (three) {
            white[std::size_t(i)] = r.f32();
            dark[std::size_t(i)] = r.f32();
        }
    }
    for (qsizetype i = 0; i < n; ++i) {
        const double px = double(first) + double(i);
        p.x.push_back(c[0] + px * (c[1] + px * (c[2] + px * (c[3] + px * c[4]))));
    }
    if (!three)
        take_mode(p, shown::scope, scope, dark, white, {});
    else if (ext == QLatin1String("abs"))
        take_mode(p, shown::absorbance, scope, dark, white, {});
    else
        take_mode(p, shown::percent, scope, dark, white, QStringLiteral("Transmission (%)"));
    p.unit = basics::unit_nm;
    return p;
}

bool avasoft8(QByteArrayView head) { return head.startsWith("AVS82") || head.startsWith("AVS84"); }

bool avasoft6(QByteArrayView head)
{
    if (head.size() < 4)
        return false;
    float v = 0;
    std::memcpy(&v, head.data(), 4);
    return v == 60.0f || v == 70.0f;
}

}  // namespace

instrument_points read_avantes_points(QByteArrayView bytes, const import_options& options, import_questions& questions)
{
    if (avasoft8(bytes))
        return read_avasoft8(bytes, options, questions);
    if (avasoft6(bytes))
        return read_avasoft6(bytes, options);
    instrument_points p;
    return p.fail(nothing(QStringLiteral("is of a version that is not known (AvaSoft 6, 7 and 8.2/8.4 files are read)")));
}

namespace {

import_data read_avantes(QByteArrayView bytes, const import_options& options, import_questions& questions)
{
    try {
        return take_instrument_points(read_avantes_points(bytes, options, questions));
    } catch (const basics::read_error&) {
        import_data d;
        return d.problem(nothing(QStringLiteral("ends inside its data")));
    }
}

}  // namespace

const spectrum_format& avantes_format()
{
    static const spectrum_format f{
        .dialog_index = appended_dialog_entry,
        .caption = "Avantes binary",
        .pattern = "*.raw8;*.rfl8;*.irr8;*.abs8;*.trm8;*.trm;*.abs;*.roh;*.Raw8;*.RFL8;*.IRR8;*.ABS8;*.TRM8;*.TRM;*.ABS;*.ROH",
        .cli_name = "avantes",
        .description = "Avantes AvaSoft 8 .Raw8/.RFL8/.IRR8 and AvaSoft 6/7 .TRM/.ABS/.ROH (binary)",
        .extensions = "raw8 rfl8 irr8 abs8 trm8 trm roh",
        // AvaSoft 6/7 files begin with a float only: the extension names them.
        .looks_like = avasoft8,
        .read = read_avantes,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options& o) {
            return import_from_file(s, avantes_format(), file, o);
        },
        .cursor = import_cursor::wait,
    };
    return f;
}

}  // namespace spectra
