#pragma once
// The workbook's format-cells dialog: number format, decimals, fill colour.

#include "workbook/format_cells_model.h"
#include "workbook/sheet_book.h"

#include <QDialog>

class QComboBox;
class QSpinBox;
class QCheckBox;

namespace workbook {

class Tformat_cells_dialog : public QDialog {
    Q_OBJECT
public:
    Tformat_cells_dialog(const std::array<basics::colour_value, palette_size>& palette, QWidget* parent = nullptr);
    bool run(format_cells_model& model);

    QComboBox* number_format_box = nullptr;
    QSpinBox* decimals_box = nullptr;
    QComboBox* colour_box = nullptr;
};

// Offers the dialog to ui::services().run_dialog (the palette comes from the book).
void register_format_cells_dialog(std::function<std::array<basics::colour_value, palette_size>()> palette);

}  // namespace workbook
