#pragma once
// Installs the object windows of the object framework: the light object window as the
// window of plain objects, and the Qt printer that objects print on.

namespace objects::ui {

void register_object_windows();

}  // namespace objects::ui
