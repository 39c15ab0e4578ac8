// Andor SOLIS .sif: a text header of lines and length-prefixed strings, then 4-byte floats.
// The header's fixed sequence (read for the layout from the open sif_parser): ... the x
// calibration polynomial over the pixel number from 1, two "0 1 0 0" lines, three number
// lines, then three length-prefixed texts (x axis, values, image axis), then the image
// record "65541 x0 y1 x1 y0 images subimages total image_length", one "65538 x0 y1 x1 y0
// ybin xbin" line per subimage, one time line per image, an optional flag line ("0";
// "1" followed by one more line per image) and the data. The texts are found by their
// shape rather than by counting header lines, which differ between SOLIS versions.
#include "spectra/formats/format_helpers.h"
#include "spectra/formats/instrument_points.h"

#include "basics/byte_stream.h"
#include "basics/units.h"

namespace spectra {

namespace {

const QByteArray magic = "Andor Technology Multi-Channel File";
const QString file_kind = QStringLiteral("SIF");
constexpr qsizetype header_search = 1 << 20;

QString nothing(const QString& why) { return QStringLiteral("This SIF file ") + why + QStringLiteral(" - nothing imported."); }

// A line of 1 to 3 digits at pos ending with LF: its number and the position after it.
bool length_line(QByteArrayView b, qsizetype pos, qsizetype& n, qsizetype& after)
{
    qsizetype i = pos;
    n = 0;
    while (i < b.size() && i - pos < 4 && b[i] >= '0' && b[i] <= '9')
        n = n * 10 + (b[i++] - '0');
    if (i == pos || i - pos > 3 || i >= b.size() || b[i] != '\n')
        return false;
    after = i + 1;
    return true;
}

bool printable(QByteArrayView s)
{
    for (char c : s)
        if (std::uint8_t(c) < 0x20)
            return false;
    return true;
}

struct axis_texts {
    qsizetype length_line = -1;  // where the first length line starts
    qsizetype after = -1;        // after the third text
    QString x_axis, values, image_axis;
};

axis_texts find_axis_texts(QByteArrayView b)
{
    axis_texts t;
    const qsizetype limit = std::min(b.size(), header_search);
    for (qsizetype nl = b.indexOf('\n'); nl >= 0 && nl < limit; nl = b.indexOf('\n', nl + 1)) {
        qsizetype pos = nl + 1;
        QString texts[3];
        bool ok = true;
        for (QString& text : texts) {
            qsizetype n = 0, after = 0;
            if (!length_line(b, pos, n, after) || n < 1 || after + n > b.size() || !printable(b.sliced(after, n))) {
                ok = false;
                break;
            }
            text = QString::fromLatin1(b.sliced(after, n));
            pos = after + n;
        }
        // The image record follows at once: "655xx ".
        if (ok && pos + 6 <= b.size() && b.sliced(pos, 3) == QByteArrayView("655") && b[pos + 5] == ' ') {
            t.length_line = nl + 1;
            t.after = pos;
            t.x_axis = texts[0];
            t.values = texts[1];
            t.image_axis = texts[2];
            return t;
        }
    }
    return t;
}

// Whitespace-separated integers from a position, staying on the text.
class tokens {
public:
    tokens(QByteArrayView b, qsizetype pos) : b_(b), pos_(pos) {}
    bool integer(qint64& v)
    {
        while (pos_ < b_.size() && (b_[pos_] == ' ' || b_[pos_] == '\n' || b_[pos_] == '\r'))
            ++pos_;
        const qsizetype start = pos_;
        bool negative = false;
        if (pos_ < b_.size() && b_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        v = 0;
        while (pos_ < b_.size() && b_[pos_] >= '0' && b_[pos_] <= '9' && pos_ - start < 12)
            v = v * 10 + (b_[pos_++] - '0');
        if (negative)
            v = -v;
        return pos_ > start + (negative ? 1 : 0) && (pos_ >= b_.size() || b_[pos_] == ' ' || b_[pos_] == '\n' || b_[pos_] == '\r');
    }
    // To after the end of the current line; false when there is none.
    bool skip_line()
    {
        const qsizetype nl = b_.indexOf('\n', pos_);
        if (nl < 0)
            return false;
        pos_ = nl + 1;
        return true;
    }
    QByteArrayView line_here() const
    {
        const qsizetype nl = b_.indexOf('\n', pos_);
        return nl < 0 ? QByteArrayView() : b_.sliced(pos_, nl - pos_);
    }
    qsizetype pos() const { return pos_; }

private:
    QByteArrayView b_;
    qsizetype pos_;
};

// The line `back` lines before the line that starts at pos.
QByteArrayView line_before(QByteArrayView b, qsizetype pos, int back)
{
    qsizetype end = pos - 1;  // the LF ending the previous line
    for (int i = 1; i < back && end > 0; ++i)
        end = b.lastIndexOf('\n', end - 1);
    if (end <= 0)
        return {};
    const qsizetype start = b.lastIndexOf('\n', end - 1) + 1;
    return b.sliced(start, end - start);
}

}  // namespace

instrument_points read_sif_points(QByteArrayView bytes, const import_options& options, import_questions& questions)
{
    instrument_points p;
    if (!bytes.startsWith(magic))
        return p.fail(nothing(QStringLiteral("does not begin with \"Andor Technology Multi-Channel File\"")));
    qint64 version = 0;
    {
        const qsizetype nl = bytes.indexOf('\n');
        const qsizetype nl2 = nl < 0 ? -1 : bytes.indexOf('\n', nl + 1);
        tokens t(bytes, nl2 < 0 ? bytes.size() : nl2 + 1);
        t.integer(version);
    }
    const axis_texts axes = find_axis_texts(bytes);
    if (axes.after < 0)
        return p.fail(nothing(QStringLiteral("has no readable header (its axis texts were not found; it may be cut short)")));
    tokens t(bytes, axes.after);
    qint64 tag = 0, x0 = 0, y1 = 0, x1 = 0, y0 = 0, images = 0, subimages = 0, total = 0, image_length = 0;
    if (!t.integer(tag) || !t.integer(x0) || !t.integer(y1) || !t.integer(x1) || !t.integer(y0) || !t.integer(images)
        || !t.integer(subimages) || !t.integer(total) || !t.integer(image_length))
        return p.fail(nothing(QStringLiteral("has an unreadable image record")));
    if (images < 1 || subimages < 1 || image_length < 1 || images > bytes.size() || subimages > bytes.size()
        || image_length > bytes.size())
        return p.fail(nothing(QStringLiteral("declares %1 images of %2 values").arg(images).arg(image_length)));
    qint64 width = 0, height = 0;
    for (qint64 i = 0; i < subimages; ++i) {
        qint64 sub_tag = 0, sx0 = 0, sy1 = 0, sx1 = 0, sy0 = 0, ybin = 0, xbin = 0;
        if (!t.integer(sub_tag) || !t.integer(sx0) || !t.integer(sy1) || !t.integer(sx1) || !t.integer(sy0)
            || !t.integer(ybin) || !t.integer(xbin) || !t.skip_line())
            return p.fail(nothing(QStringLiteral("has an unreadable subimage record")));
        if (xbin < 1 || ybin < 1 || sx1 < sx0 || sy1 < sy0)
            return p.fail(nothing(QStringLiteral("has a subimage record with no pixels")));
        const qint64 w = (1 + sx1 - sx0) / xbin, h = (1 + sy1 - sy0) / ybin;
        if (i == 0)
            width = w;
        else if (w != width)
            return p.fail(nothing(QStringLiteral("has subimages of different widths")));
        height += h;
    }
    if (width < 1 || height < 1 || width > image_length || image_length % width != 0)
        return p.fail(nothing(QStringLiteral("has images of %1 values that are no rows of %2 pixels").arg(image_length).arg(width)));
    for (qint64 i = 0; i < images; ++i) {
        qint64 time = 0;
        if (!t.integer(time) || !t.skip_line())
            return p.fail(nothing(QStringLiteral("ends in its header (it may be cut short)")));
    }
    qsizetype data = t.pos();
    {
        const QByteArrayView flag = t.line_here().trimmed();
        if (flag == QByteArrayView("0")) {
            t.skip_line();
            data = t.pos();
        } else if (flag == QByteArrayView("1") && version == 65567) {
            t.skip_line();
            for (qint64 i = 0; i < images; ++i)
                if (!t.skip_line())
                    return p.fail(nothing(QStringLiteral("ends in its header (it may be cut short)")));
            data = t.pos();
        }
    }
    const qint64 rows = image_length / width;
    if ((bytes.size() - data) / 4 / image_length < images)
        return p.fail(nothing(QStringLiteral("ends before its %1 image(s) of %2 values (it may be cut short)").arg(images).arg(image_length)));
    const auto number = instrument_spectrum_number(int(std::min<qint64>(images * rows, 1 << 30)), options, questions, p, file_kind);
    if (!number)
        return p;
    basics::byte_reader r(QByteArray::fromRawData(bytes.data(), bytes.size()));
    r.seek(data + (*number - 1) * width * 4);
    for (qint64 i = 0; i < width; ++i)
        p.y.push_back(r.f32());

    // The calibration: the seventh line before the axis texts.
    std::vector<double> c;
    const QByteArrayView calibration = line_before(bytes, axes.length_line, 7);
    if (!line_numbers(calibration.trimmed(), c) || c.size() > 6)
        c.clear();
    bool calibrated = false;
    for (std::size_t k = 1; k < c.size(); ++k)
        calibrated = calibrated || c[k] != 0.0;
    for (qint64 i = 1; i <= width; ++i) {
        double x = double(i);
        if (calibrated) {
            x = 0;
            for (std::size_t k = c.size(); k-- > 0;)
                x = x * double(i) + c[k];
        }
        p.x.push_back(x);
    }
    const QString axis = axes.x_axis.toLower();
    if (!calibrated)
        p.messages << QStringLiteral("The SIF file has no x calibration; x is the pixel number (from 1).");
    else if (axis.contains(QLatin1String("raman")) || axis.contains(QLatin1String("wavenumber")))
        p.unit = basics::unit_wavenumber;
    else if (axis.contains(QLatin1String("wavelength")))
        p.unit = basics::unit_nm;
    else if (axis.contains(QLatin1String("energy")) || axis.contains(QLatin1String("ev")))
        p.unit = basics::unit_ev;
    else
        p.messages << QStringLiteral("The SIF file gives its x axis as \"%1\".").arg(axes.x_axis);
    p.y_text = axes.values;
    return p;
}

namespace {

bool looks_like_sif(QByteArrayView head) { return head.startsWith(magic); }

import_data read_sif(QByteArrayView bytes, const import_options& options, import_questions& questions)
{
    try {
        return take_instrument_points(read_sif_points(bytes, options, questions));
    } catch (const basics::read_error&) {
        import_data d;
        return d.problem(nothing(QStringLiteral("ends inside its data")));
    }
}

}  // namespace

const spectrum_format& andor_sif_format()
{
    static const spectrum_format f{
        .dialog_index = appended_dialog_entry,
        .caption = "Andor SIF",
        .pattern = "*.sif;*.SIF",
        .cli_name = "sif",
        .description = "Andor SOLIS .sif with its wavelength calibration",
        .extensions = "sif",
        .looks_like = looks_like_sif,
        .read = read_sif,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options& o) {
            return import_from_file(s, andor_sif_format(), file, o);
        },
        .cursor = import_cursor::wait,
    };
    return f;
}

}  // namespace spectra
