// Reading pictures: a file cut short is refused, not completed with made-up pixels.
#include "capture/picture_files.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A picture with enough detail that its compressed forms are not tiny.
QImage noisy(int w, int h)
{
    // Seed 7 gives the same picture each run; random red plus green x*4 and blue y*4 keep the
    // encodings from compressing small.
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(int(random.bounded(256)), x * 4, y * 4));
    return img;
}

// Encodes into memory; a failed encoding is flagged but the bytes are still returned.
QByteArray encoded(const QImage& img, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(img.save(&buffer, format));
    return bytes;
}

// The same bitmap stored top row first (negative height).
QByteArray top_down(QByteArray bmp, int height)
{
    QByteArray rows;
    const int stride = int((bmp.size() - 54) / height);
    for (int r = height - 1; r >= 0; --r)
        rows += bmp.mid(54 + r * stride, stride);
    const qint32 h = -height;
    for (int i = 0; i < 4; ++i)
        bmp[22 + i] = char((quint32(h) >> (8 * i)) & 0xFF);
    return bmp.left(54) + rows;
}

}  // namespace

TEST(PictureFiles, CutFilesAreRefusedWholeOnesRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage picture = noisy(61, 40);
    const QByteArray bmp = encoded(picture, "BMP");
    const QByteArray jpeg = encoded(picture, "JPEG");
    const QByteArray png = encoded(picture, "PNG");
    // 61 pixels of 3 bytes are 183 bytes, padded to 184, a multiple of 4; 40 such rows follow the
    // 54-byte header.
    ASSERT_EQ(bmp.size(), 54 + 184 * 40);  // 24 bits, rows of whole 32-bit words
    // The same bitmap with an OS/2 core header (12 bytes, 16-bit sizes).
    QByteArray core = bmp.left(14) + bmp.mid(54);
    // The pixel data now start at 14 + 12 = 26, after the file header and the 12-byte core header
    // inserted below.
    core[10] = 26;
    core[11] = core[12] = core[13] = 0;
    core.insert(14, QByteArray::fromHex("0c0000003d00280001001800"));

    struct case_t {
        const char* name;
        QByteArray bytes;
        bool readable;
    };
    // One byte short removes only the last row's padding byte (184 - 183) and is still read; two
    // bytes short takes a pixel byte and is refused. The core-header cut removes one full row, and
    // the last two bytes of a JPEG are its end marker.
    const case_t cases[] = {
        {"whole bitmap", bmp, true},
        {"bitmap cut to its first 100 bytes", bmp.left(100), false},
        {"bitmap whose last row lacks only its padding", bmp.left(bmp.size() - 1), true},
        {"bitmap short of one pixel byte", bmp.left(bmp.size() - 2), false},
        {"top-down bitmap", top_down(bmp, 40), true},
        {"top-down bitmap cut", top_down(bmp, 40).left(3000), false},
        {"core-header bitmap", core, true},
        {"core-header bitmap cut", core.left(core.size() - 184), false},
        {"whole JPEG", jpeg, true},
        {"JPEG with bytes after its end", jpeg + QByteArray(100, '\0'), true},
        {"JPEG cut at half its length", jpeg.left(jpeg.size() / 2), false},
        {"JPEG without its end marker", jpeg.left(jpeg.size() - 2), false},
        {"PNG cut at half its length", png.left(png.size() / 2), false},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        // The .pic suffix names none of the formats, so each case's result rests on its bytes.
        const QString file = dir.filePath(QString::fromLatin1(c.name).replace(' ', '_') + ".pic");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        QString error;
        const QImage read = capture::read_picture(file, error);
        // A picture counts as read when the result is not null.
        EXPECT_EQ(!read.isNull(), c.readable) << error.toStdString();
        if (c.readable) {
            EXPECT_TRUE(error.isEmpty());
            EXPECT_EQ(read.size(), QSize(61, 40));
        } else {
            EXPECT_TRUE(error.startsWith("The picture \"" + file + "\" cannot be read")) << error.toStdString();
        }
    }
}

namespace {

// Two pages of 1 x 0.5 inch: page 1 white with a black square in its left half, page 2 black.
QString write_pdf(const QString& file)
{
    // At 72 dpi the units are points: each page is 72 x 36, and the square on page 1 covers its
    // left half.
    QPdfWriter writer(file);
    writer.setPageSize(QPageSize(QSizeF(1.0, 0.5), QPageSize::Inch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    QPainter p(&writer);
    p.fillRect(QRectF(0, 0, 36, 36), Qt::black);
    writer.newPage();
    p.fillRect(QRectF(0, 0, 72, 36), Qt::black);
    p.end();
    return file;
}

}  // namespace

TEST(PictureFiles, PdfPagesBecomePictures)
{
    QTemporaryDir dir;
    const QString pdf = write_pdf(dir.filePath("figure.pdf"));
    EXPECT_TRUE(capture::is_pdf_file(pdf));
    EXPECT_TRUE(capture::is_picture_file_name(pdf));
    EXPECT_TRUE(capture::picture_open_filter().contains("PDF document|*.pdf"));
    QString error;
    // Skipped when the build reads no PDF.
    const int pages = capture::pdf_page_count(pdf, error);
    if (error.contains("reads no PDF files"))
        GTEST_SKIP() << "built without Qt PDF";
    ASSERT_EQ(pages, 2) << error.toStdString();

    // The first page at the default 300 dpi through the ordinary reader.
    const QImage first = capture::read_picture(pdf, error);
    ASSERT_FALSE(first.isNull()) << error.toStdString();
    EXPECT_EQ(first.size(), QSize(300, 150));
    EXPECT_EQ(first.format(), QImage::Format_RGB32);
    EXPECT_EQ(first.pixel(40, 75), qRgb(0, 0, 0));
    EXPECT_EQ(first.pixel(260, 75), qRgb(255, 255, 255));
    // Page 2 at 72 dpi: 72 x 36 pixels, all black.
    const QImage second = capture::read_pdf_page(pdf, 2, 72, error);
    ASSERT_EQ(second.size(), QSize(72, 36));
    EXPECT_EQ(second.pixel(60, 20), qRgb(0, 0, 0));

    struct case_t {
        const char* name;
        QString file;
        int page;
        double dpi;
        const char* part;
    };
    QFile junk(dir.filePath("junk.pdf"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("%PDF-1.4\nnothing else");
    junk.close();
    // Each failure yields a null image and an error holding the part; a missing file gets the same
    // message as a damaged one.
    const case_t cases[] = {
        {"no page 3", pdf, 3, 300, "has no page 3 (pages 1 to 2)"},
        {"page 0", pdf, 0, 300, "has no page 0"},
        {"resolution too low", pdf, 1, 5, "between 10 and 2400 dpi"},
        {"a damaged file", junk.fileName(), 1, 300, "not a readable PDF document"},
        {"a missing file", dir.filePath("missing.pdf"), 1, 300, "not a readable PDF document"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(capture::read_pdf_page(c.file, c.page, c.dpi, error).isNull());
        EXPECT_TRUE(error.contains(c.part)) << error.toStdString();
    }
}

// "All pictures" follows the designed "Windows bitmap file" and holds every format the
// reader takes, so the preselected entry hides no readable picture.
TEST(PictureFiles, AllPicturesEntryHoldsEveryReadableFormat)
{
    // The filter is a '|'-separated list of name and pattern pairs, so its entry count is even.
    const QStringList entries = capture::picture_open_filter().split('|');
    ASSERT_EQ(entries.size() % 2, 0);
    EXPECT_EQ(entries[0], "Windows bitmap file");
    EXPECT_EQ(entries[1], "*.bmp");
    // The index counts pairs from 1: pair n has its name at 2n - 2 and its pattern at 2n - 1, and
    // it must come after the bitmap pair.
    const int all = capture::all_pictures_filter_index();
    ASSERT_GT(all, 1);
    ASSERT_LE(2 * all, entries.size());
    EXPECT_EQ(entries[2 * all - 2], "All pictures");
    const QStringList patterns = entries[2 * all - 1].split(';');
    // Each format Qt can read must appear in lower case as a *.ext pattern, and PDF as well.
    for (const QByteArray& f : QImageReader::supportedImageFormats())
        EXPECT_TRUE(patterns.contains("*." + QString::fromLatin1(f).toLower())) << f.constData();
    EXPECT_TRUE(patterns.contains("*.pdf"));
}
