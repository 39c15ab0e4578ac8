#pragma once
// A desktop program's seams: the Qt UI services and the desktop platform, installed for
// the lifetime of main() and removed at its end.

#include "platform/ui/desktop_platform.h"
#include "platform/ui/qt_ui_services.h"

namespace ui {

class desktop_services {
public:
    desktop_services()
    {
        install(&ui_);
        platform::install(&platform_);
    }
    ~desktop_services()
    {
        install(nullptr);
        platform::install(nullptr);
    }
    desktop_services(const desktop_services&) = delete;
    desktop_services& operator=(const desktop_services&) = delete;

private:
    qt_ui_services ui_;
    platform::desktop_platform platform_;
};

}  // namespace ui
