#include "capture/picture_files.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QStringList>

#include <map>

namespace capture {

namespace {

// Suffixes grouped by format, in the order of QImageReader's list; bmp is left out.
std::map<QString, QStringList> readable_formats()
{
    static const std::map<QString, QString> same_format = {
        {QStringLiteral("jpg"), QStringLiteral("jpeg")},
        {QStringLiteral("tif"), QStringLiteral("tiff")},
        {QStringLiteral("svgz"), QStringLiteral("svg")},
        {QStringLiteral("dib"), QStringLiteral("bmp")},
    };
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
    return t != titles.end() ? t->second : name.toUpper() + QStringLiteral(" image");
}

QString patterns(const QStringList& suffixes)
{
    QStringList p;
    for (const QString& s : suffixes)
        p << QStringLiteral("*.") + s;
    return p.join(QLatin1Char(';'));
}

}  // namespace

QString picture_open_filter()
{
    QStringList entries{QStringLiteral("Windows bitmap file"), QStringLiteral("*.bmp")};
    QStringList all{QStringLiteral("bmp")};
    for (const auto& [name, suffixes] : readable_formats()) {
        if (name == QLatin1String("bmp"))
            continue;
        entries << format_title(name) << patterns(suffixes);
        all << suffixes;
    }
    entries << QStringLiteral("All pictures") << patterns(all);
    entries << QStringLiteral("All files") << QStringLiteral("*");
    return entries.join(QLatin1Char('|'));
}

bool is_picture_file_name(const QString& file_name)
{
    const QByteArray suffix = QFileInfo(file_name).suffix().toLower().toLatin1();
    return !suffix.isEmpty() && QImageReader::supportedImageFormats().contains(suffix);
}

QImage read_picture(const QString& file_name, QString& error)
{
    error.clear();
    QImageReader reader(file_name);
    reader.setDecideFormatFromContent(true);
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        error = QStringLiteral("The picture \"%1\" cannot be read: %2.")
                    .arg(QFileInfo(file_name).absoluteFilePath(), reader.errorString());
        return QImage();
    }
    return image;
}

QImage capture_form(const QImage& picture)
{
    if (picture.isNull())
        return QImage();
    QImage flat;
    if (picture.format() == QImage::Format_RGB32) {
        flat = picture;
    } else if (!picture.hasAlphaChannel()) {
        flat = picture.convertToFormat(QImage::Format_RGB32);
    } else {
        flat = QImage(picture.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QImage source = picture;
        source.setDevicePixelRatio(1.0);
        QPainter p(&flat);
        p.drawImage(0, 0, source);
    }
    // One picture pixel is one capture pixel, whatever scale the file name suggests.
    flat.setDevicePixelRatio(1.0);
    return flat;
}

}  // namespace capture
