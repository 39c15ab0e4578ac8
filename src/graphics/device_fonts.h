#pragma once
// Fonts of the Qt-based devices: the configured face resolved to an installed family
// ("Times New Roman" to its metric twin "Liberation Serif" where Windows fonts are
// missing), sized by cell height as logical fonts are.

#include "graphics/drawing_device.h"

#include <QFont>
#include <QPaintDevice>

namespace graphics {

// The installed family that stands in for face.
QString resolved_family(const QString& face);
// A QFont whose ascent + descent on a device of dpi (dots per inch, y) is font.height
// pixels. Kerning is off, as on the classic device contexts.
QFont device_qfont(const device_font& font, int dpi);

}  // namespace graphics
