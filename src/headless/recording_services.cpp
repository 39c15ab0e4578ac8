/*
 * Records each message in shown, prefixed with its caption when one is given, and passes it on
 * only when echoing.
 */
#include "headless/recording_services.h"

namespace headless {

void recording_services::message(const QString& text, const QString& caption)
{
    shown << (caption.isEmpty() ? text : caption + QStringLiteral(": ") + text);
    if (echo_)
        noninteractive_ui_services::message(text, caption);
}

}  // namespace headless
