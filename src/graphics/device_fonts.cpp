/*
 * Builds the QFonts of the Qt devices: resolved_family maps a face to an installed family, using a
 * metric twin for three Windows faces, and device_qfont turns a cell height into a point size
 * through that family's measured cell-per-em ratio. Both lookups cache their result per name for
 * the rest of the run.
 */
#include "graphics/device_fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>

namespace graphics {

namespace {

// Cell height (ascent + descent) per em of a family.
double cell_per_em(const QString& family)
{
    static QHash<QString, double> cache;
    const auto it = cache.constFind(family);
    if (it != cache.constEnd())
        return *it;
    QFont f(family);
    // Measuring at 1000 pixels keeps the ratio precise.
    f.setPixelSize(1000);
    const QFontMetricsF m(f);
    double r = (m.ascent() + m.descent()) / 1000.0;
    // A ratio outside 0.5 to 3, such as 0 from empty metrics, falls back to a fixed proportion.
    if (!(r > 0.5 && r < 3))
        r = 1.107;  // the usual serif proportion
    cache.insert(family, r);
    return r;
}

}  // namespace

QString resolved_family(const QString& face)
{
    static QHash<QString, QString> cache;
    const auto it = cache.constFind(face);
    if (it != cache.constEnd())
        return *it;
    QString family = face;
    if (!QFontDatabase::hasFamily(face)) {
        static const std::pair<const char*, const char*> twins[] = {
            {"Times New Roman", "Liberation Serif"},
            {"Arial", "Liberation Sans"},
            {"Courier New", "Liberation Mono"},
        };
        for (const auto& [windows_face, twin] : twins)
            if (face.compare(QLatin1String(windows_face), Qt::CaseInsensitive) == 0 &&
                QFontDatabase::hasFamily(QLatin1String(twin)))
                family = QLatin1String(twin);
    }
    cache.insert(face, family);
    return family;
}

QFont device_qfont(const device_font& font, int dpi)
{
    const QString family = resolved_family(font.face);
    QFont f(family);
    // For example, height 24 with ratio 1.2 gives an em of 20 pixels, which at 96 dpi is 15
    // points.
    const double em = font.height / cell_per_em(family);
    // A dpi of zero or below counts as 96, and the 0.01 floor keeps the point size positive.
    f.setPointSizeF(std::max(0.01, em * 72.0 / (dpi > 0 ? dpi : 96)));
    f.setWeight(QFont::Weight(std::clamp(font.weight, 100, 900)));
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferVerticalHinting);
    return f;
}

}  // namespace graphics
