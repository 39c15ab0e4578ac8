#pragma once
// Tracto's dialogs and object windows, registered with their subsystems' factories; the
// program and its screenshot tools call this once after the services are installed.

namespace capture::ui {

void register_tracto_windows();

}  // namespace capture::ui
