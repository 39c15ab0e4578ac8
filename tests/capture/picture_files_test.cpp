// Reading pictures: a file cut short is refused, not completed with made-up pixels.
#include "capture/picture_files.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A picture with enough detail that its compressed forms are not tiny.
QImage noisy(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(int(random.bounded(256)), x * 4, y * 4));
    return img;
}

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
    ASSERT_EQ(bmp.size(), 54 + 184 * 40);  // 24 bits, rows of whole 32-bit words
    // The same bitmap with an OS/2 core header (12 bytes, 16-bit sizes).
    QByteArray core = bmp.left(14) + bmp.mid(54);
    core[10] = 26;
    core[11] = core[12] = core[13] = 0;
    core.insert(14, QByteArray::fromHex("0c0000003d00280001001800"));

    struct case_t {
        const char* name;
        QByteArray bytes;
        bool readable;
    };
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
        const QString file = dir.filePath(QString::fromLatin1(c.name).replace(' ', '_') + ".pic");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        QString error;
        const QImage read = capture::read_picture(file, error);
        EXPECT_EQ(!read.isNull(), c.readable) << error.toStdString();
        if (c.readable) {
            EXPECT_TRUE(error.isEmpty());
            EXPECT_EQ(read.size(), QSize(61, 40));
        } else {
            EXPECT_TRUE(error.startsWith("The picture \"" + file + "\" cannot be read")) << error.toStdString();
        }
    }
}
