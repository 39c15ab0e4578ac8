#pragma once
// Non-interactive services that keep what they would have shown: the messages of an
// import (and the questions, with the answers taken) for a caller that reports them
// itself, e.g. the Python module.

#include "platform/ui_services.h"

namespace headless {

class recording_services : public ui::noninteractive_ui_services {
public:
    // echo: also to standard error, as the non-interactive services show them.
    explicit recording_services(bool echo = false) : echo_(echo) {}
    void message(const QString& text, const QString& caption) override;
    QStringList shown;

private:
    bool echo_;
};

}  // namespace headless
