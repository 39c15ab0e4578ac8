#pragma once
// The platform layer of the windowed programs: adds what needs the print system.

#include "platform/platform.h"

namespace platform {

class desktop_platform : public platform_services {
public:
    int printer_count() const override;
};

}  // namespace platform
