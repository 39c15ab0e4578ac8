#pragma once
// What the workbook's format-cells dialog edits: how numbers of the selection show and
// which palette colour fills its cells.

#include "platform/ui_services.h"

namespace workbook {

enum class number_format { general = 0, fixed = 1, scientific = 2, percent = 3 };

struct format_cells_model : ui::modal_dialog_model {
    static constexpr const char* dialog_kind = "format_cells";
    const char* kind() const override { return dialog_kind; }

    number_format format = number_format::general;
    int decimals = 2;       // 0..15, for fixed, scientific and percent
    int palette_index = -1; // fill colour; -1 leaves the cells' colours as they are
    bool clear_colour = false;
};

}  // namespace workbook
