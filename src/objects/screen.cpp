/*
 * Answers the screen size for window placement, preferring a size fixed for tests over the real
 * primary screen.
 */
#include "objects/screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace objects {

namespace {
QSize fixed_size;
}

QSize screen_size()
{
    if (!fixed_size.isEmpty())
        return fixed_size;
    // Only a GUI application has screens to ask.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* s = QGuiApplication::primaryScreen())
            return s->geometry().size();
    }
    return QSize(1024, 768);
}

void set_screen_size(QSize size) { fixed_size = size; }

}  // namespace objects
