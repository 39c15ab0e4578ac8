/*
 * Reads pictures for the capture. It builds the open dialog's filter text from the formats Qt can
 * decode plus PDF, tells picture and PDF files apart, and loads one file into one image. Raster
 * files go through QImageReader, and then a check of the file's own bytes rejects bitmaps and
 * JPEGs shorter than the picture they describe. PDF pages are drawn through QPdfDocument when the
 * build has it. capture_form flattens a picture to opaque RGB32 at one pixel per capture pixel.
 */
#include "capture/picture_files.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QStringList>

#include <cmath>
#include <map>

#ifdef TRACTO_HAVE_QTPDF
#include <QPdfDocument>
#endif

namespace capture {

namespace {

// Suffixes grouped by format, in the order of QImageReader's list; bmp is left out.
std::map<QString, QStringList> readable_formats()
{
    // Suffixes that name one format, mapped to the group name; every suffix not listed here forms
    // its own group.
    static const std::map<QString, QString> same_format = {
        {QStringLiteral("jpg"), QStringLiteral("jpeg")},
        {QStringLiteral("tif"), QStringLiteral("tiff")},
        {QStringLiteral("svgz"), QStringLiteral("svg")},
        {QStringLiteral("dib"), QStringLiteral("bmp")},
    };
    // std::map orders the groups by name, so the filter lists them alphabetically; within a group
    // the suffixes keep the reader's order, e.g. jpeg and jpg both land under jpeg.
    std::map<QString, QStringList> groups;
    for (const QByteArray& f : QImageReader::supportedImageFormats()) {
        const QString suffix = QString::fromLatin1(f).toLower();
        const auto alias = same_format.find(suffix);
        const QString name = alias == same_format.end() ? suffix : alias->second;
        groups[name] << suffix;
    }
    return groups;
}

QString format_title(const QString& name)
{
    static const std::map<QString, QString> titles = {
        {QStringLiteral("png"), QStringLiteral("PNG image")},
        {QStringLiteral("jpeg"), QStringLiteral("JPEG image")},
        {QStringLiteral("gif"), QStringLiteral("GIF image")},
        {QStringLiteral("tiff"), QStringLiteral("TIFF image")},
        {QStringLiteral("svg"), QStringLiteral("SVG drawing")},
        {QStringLiteral("webp"), QStringLiteral("WebP image")},
        {QStringLiteral("ico"), QStringLiteral("Windows icon")},
        {QStringLiteral("cur"), QStringLiteral("Windows cursor")},
    };
    const auto t = titles.find(name);
    // A name with no title gets its upper case, e.g. xbm gives XBM image.
    return t != titles.end() ? t->second : name.toUpper() + QStringLiteral(" image");
}

QString patterns(const QStringList& suffixes)
{
    QStringList p;
    for (const QString& s : suffixes)
        p << QStringLiteral("*.") + s;
    // E.g. jpeg and jpg give *.jpeg;*.jpg; an empty list gives an empty text.
    return p.join(QLatin1Char(';'));
}

quint32 little_endian(const QByteArray& d, qsizetype at, int bytes)
{
    quint32 v = 0;
    // Walks from the highest byte down, so the first byte in the file ends up lowest: bytes 0x34
    // 0x12 give 0x1234. The caller keeps at + bytes within d.
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(d[at + i]);
    return v;
}

// A Windows bitmap's pixels end where its header says: rows of whole 32-bit words, the
// last one possibly without its padding; compressed pixels take the header's image size.
// Qt's reader leaves the rows that are not in the file as they were allocated.
bool bitmap_complete(const QByteArray& head, qint64 file_size)
{
    if (head.size() < 26 || !head.startsWith("BM"))
        return true;  // not a bitmap with a file header: nothing to compare
    const qint64 pixels_at = little_endian(head, 10, 4);
    const quint32 header_size = little_endian(head, 14, 4);
    qint64 width = 0, height = 0, bits = 0, compression = 0, image_size = 0;
    // The 12-byte header has 16-bit size and depth fields; the longer headers have signed 32-bit
    // sizes plus coding and image size, which needs 38 bytes of head.
    if (header_size == 12) {
        width = little_endian(head, 18, 2);
        height = little_endian(head, 20, 2);
        bits = little_endian(head, 24, 2);
    } else if (header_size >= 40 && head.size() >= 38) {
        width = qint32(little_endian(head, 18, 4));
        height = qint32(little_endian(head, 22, 4));
        bits = little_endian(head, 28, 2);
        compression = little_endian(head, 30, 4);
        image_size = little_endian(head, 34, 4);
    } else {
        return true;
    }
    // A negative height marks rows stored top-down; only the row count matters here.
    width = qAbs(width);
    height = qAbs(height);
    if (width == 0 || height == 0)
        return true;
    // Codings 0, 3 and 6 keep plain rows whose length follows from width and depth; any other
    // coding is judged by the header's image size alone.
    const bool plain_rows = compression == 0 || compression == 3 || compression == 6;
    if (!plain_rows)
        return pixels_at + image_size <= file_size;
    const qint64 row_bits = width * bits;
    // Rows are padded to 4 bytes: 3 pixels at 24 bits give 72 bits, a stride of 12 bytes and a
    // last row of 9, so two rows need the pixel offset plus 21 bytes.
    const qint64 stride = (row_bits + 31) / 32 * 4;
    return pixels_at + stride * (height - 1) + (row_bits + 7) / 8 <= file_size;
}

// A JPEG file is whole when its end-of-image marker is reached by walking its segments
// (a thumbnail's marker inside an APP segment is skipped with the segment). libjpeg only
// warns about a cut file and fills the missing part.
bool jpeg_complete(const QByteArray& d)
{
    const qsizetype n = d.size();
    if (n < 2 || quint8(d[0]) != 0xFF || quint8(d[1]) != 0xD8)
        return true;  // not a JPEG stream: nothing to walk
    // Starts just after the start-of-image marker.
    qsizetype i = 2;
    while (i < n) {
        while (i < n && quint8(d[i]) != 0xFF)  // stray bytes: libjpeg skips them too
            ++i;
        // A run of 0xFF is fill before the marker byte; a file ending inside it is cut.
        while (i < n && quint8(d[i]) == 0xFF)
            ++i;
        if (i >= n)
            return false;
        const quint8 marker = quint8(d[i++]);
        if (marker == 0xD9)
            return true;
        // These markers stand alone, with no length field to skip.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (i + 2 > n)
            return false;
        // The big-endian length counts its own two bytes, so adding it lands just past the
        // segment; a length below 2 or one reaching past the end means a cut or broken file.
        const qsizetype length = (quint8(d[i]) << 8) | quint8(d[i + 1]);
        if (length < 2)
            return false;
        i += length;
        if (i > n)
            return false;
        if (marker != 0xDA)
            continue;
        // Entropy-coded data runs to the next marker other than a stuffed zero or a restart.
        for (; i + 1 < n; ++i) {
            if (quint8(d[i]) != 0xFF)
                continue;
            const quint8 next = quint8(d[i + 1]);
            if (next != 0x00 && !(next >= 0xD0 && next <= 0xD7))
                break;
            // Skips the byte after 0xFF so that stuffed zeros and restarts don't end the scan; the
            // loop stops with i on the 0xFF of the next marker, which the outer loop then reads.
            ++i;
        }
    }
    // Running out of bytes without an end-of-image marker means the file was cut.
    return false;
}

// False when the file holds less of the picture than the decoder made of it. The file's
// own signature decides, whatever its name or the decoder says.
bool whole_picture(const QString& file_name)
{
    QFile file(file_name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // 64 bytes cover every header field bitmap_complete reads; a JPEG is read whole because its
    // end marker is found only by walking every segment.
    const QByteArray head = file.read(64);
    if (head.startsWith("BM"))
        return bitmap_complete(head, file.size());
    if (head.startsWith("\xFF\xD8")) {
        file.seek(0);
        return jpeg_complete(file.readAll());
    }
    // Other formats are taken as the decoder made them.
    return true;
}

}  // namespace

QString picture_open_filter()
{
    // The bitmap entry comes first; its group is skipped in the loop so it is not listed twice,
    // while all starts with bmp for the combined entry.
    QStringList entries{QStringLiteral("Windows bitmap file"), QStringLiteral("*.bmp")};
    QStringList all{QStringLiteral("bmp")};
    for (const auto& [name, suffixes] : readable_formats()) {
        if (name == QLatin1String("bmp"))
            continue;
        entries << format_title(name) << patterns(suffixes);
        all << suffixes;
    }
    entries << QStringLiteral("PDF document") << QStringLiteral("*.pdf");
    all << QStringLiteral("pdf");
    entries << QStringLiteral("All pictures") << patterns(all);
    entries << QStringLiteral("All files") << QStringLiteral("*");
    // Title and pattern alternate, joined with |, e.g. Windows bitmap file|*.bmp|PNG image|*.png
    // and so on.
    return entries.join(QLatin1Char('|'));
}

int all_pictures_filter_index()
{
    const QStringList parts = picture_open_filter().split(QLatin1Char('|'));
    // Each filter takes two parts, so the title's position over two plus one is the filter's
    // 1-based number: a title at position 6 gives 4.
    return int(parts.indexOf(QStringLiteral("All pictures")) / 2 + 1);
}

bool is_picture_file_name(const QString& file_name)
{
    const QByteArray suffix = QFileInfo(file_name).suffix().toLower().toLatin1();
    // Judges by the suffix alone, case-insensitively; a name without a suffix is not a picture.
    return !suffix.isEmpty() && (QImageReader::supportedImageFormats().contains(suffix) || suffix == "pdf");
}

bool is_pdf_file(const QString& file_name)
{
    QFile file(file_name);
    // The content decides when the file opens; the suffix is used only for a file that cannot be
    // opened.
    if (file.open(QIODevice::ReadOnly))
        return file.read(5) == "%PDF-";
    return QFileInfo(file_name).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

namespace {

QString pdf_problem(const QString& file_name, const QString& why)
{
    return QStringLiteral("The PDF file \"%1\" cannot be read: %2.").arg(QFileInfo(file_name).absoluteFilePath(), why);
}

// A page larger than this many pixels asks for a lower resolution instead of memory.
constexpr double largest_page_pixels = 200e6;

}  // namespace

#ifdef TRACTO_HAVE_QTPDF

int pdf_page_count(const QString& file_name, QString& error)
{
    error.clear();
    // Each call loads the document afresh; nothing is kept between calls.
    QPdfDocument document;
    if (document.load(file_name) != QPdfDocument::Error::None || document.pageCount() < 1) {
        error = pdf_problem(file_name, QStringLiteral("not a readable PDF document"));
        return 0;
    }
    return document.pageCount();
}

QImage read_pdf_page(const QString& file_name, int page, double dpi, QString& error)
{
    error.clear();
    QPdfDocument document;
    if (document.load(file_name) != QPdfDocument::Error::None || document.pageCount() < 1) {
        error = pdf_problem(file_name, QStringLiteral("not a readable PDF document"));
        return QImage();
    }
    // Pages count from 1 here and from 0 in QPdfDocument.
    if (page < 1 || page > document.pageCount()) {
        error = pdf_problem(file_name, QStringLiteral("it has no page %1 (pages 1 to %2)").arg(page).arg(document.pageCount()));
        return QImage();
    }
    // The negated test also rejects NaN.
    if (!(dpi >= 10 && dpi <= 2400)) {
        error = pdf_problem(file_name, QStringLiteral("the resolution must lie between 10 and 2400 dpi"));
        return QImage();
    }
    const QSizeF points = document.pagePointSize(page - 1);  // 1/72 inch
    // Points are 1/72 inch, rounded up: an A4 page of 595 by 842 points at 150 dpi becomes 1240 by
    // 1755 pixels.
    const double w = std::ceil(points.width() * dpi / 72.0), h = std::ceil(points.height() * dpi / 72.0);
    // Also catches NaN sizes; the pixel limit is checked before render asks for memory.
    if (!(w >= 1 && h >= 1) || w * h > largest_page_pixels) {
        error = pdf_problem(file_name, QStringLiteral("page %1 at %2 dpi is too large; choose a lower resolution")
                                           .arg(page)
                                           .arg(dpi));
        return QImage();
    }
    const QImage drawn = document.render(page - 1, QSize(int(w), int(h)));
    if (drawn.isNull()) {
        error = pdf_problem(file_name, QStringLiteral("page %1 cannot be drawn").arg(page));
        return QImage();
    }
    // Goes through capture_form, so a page with transparency comes out on white like any other
    // picture.
    return capture_form(drawn);
}

#else

int pdf_page_count(const QString& file_name, QString& error)
{
    // Without QtPdf every PDF request fails with this message.
    error = pdf_problem(file_name, QStringLiteral("this build reads no PDF files"));
    return 0;
}

QImage read_pdf_page(const QString& file_name, int, double, QString& error)
{
    error = pdf_problem(file_name, QStringLiteral("this build reads no PDF files"));
    return QImage();
}

#endif

QImage read_picture(const QString& file_name, QString& error)
{
    error.clear();
    // A PDF is recognised by its signature first and opens at page 1 with the default resolution.
    if (is_pdf_file(file_name))
        return read_pdf_page(file_name, 1, default_pdf_dpi, error);
    QImageReader reader(file_name);
    // The format comes from the content, so a misnamed file still decodes.
    reader.setDecideFormatFromContent(true);
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        error = QStringLiteral("The picture \"%1\" cannot be read: %2.")
                    .arg(QFileInfo(file_name).absoluteFilePath(), reader.errorString());
        return QImage();
    }
    // The decoder can accept a cut bitmap or JPEG and fill the missing rows; this check turns that
    // into an error.
    if (!whole_picture(file_name)) {
        error = QStringLiteral("The picture \"%1\" cannot be read: the file ends before the end of the picture.")
                    .arg(QFileInfo(file_name).absoluteFilePath());
        return QImage();
    }
    // Unlike a PDF page, the image is returned in its decoded format, not through capture_form.
    return image;
}

QImage capture_form(const QImage& picture)
{
    // A null picture stays null.
    if (picture.isNull())
        return QImage();
    QImage flat;
    if (picture.format() == QImage::Format_RGB32) {
        flat = picture;
    } else if (!picture.hasAlphaChannel()) {
        flat = picture.convertToFormat(QImage::Format_RGB32);
    } else {
        // Pictures with alpha are painted over white, so transparent parts read as a white
        // background.
        flat = QImage(picture.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QImage source = picture;
        // The painter works in device-independent pixels; a ratio of 1 draws the source at its own
        // pixel size.
        source.setDevicePixelRatio(1.0);
        QPainter p(&flat);
        p.drawImage(0, 0, source);
    }
    // One picture pixel is one capture pixel, whatever scale the file name suggests.
    flat.setDevicePixelRatio(1.0);
    return flat;
}

}  // namespace capture
