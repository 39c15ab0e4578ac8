/*
 * Builds the modal dialog that edits a format_cells_model with three widgets: a number-format
 * list, a decimals spin box, and a fill-colour list. The colour list starts with two special
 * entries and then shows the palette's colours. run copies the model into the widgets and shows
 * the dialog, and writes the widgets back into the model only when the user accepts.
 * register_format_cells_dialog gives ui::register_dialog a factory for the model's dialog kind,
 * and that factory asks for the palette afresh each time the dialog opens.
 */
#include "workbook/ui/format_cells_dialog.h"

#include "platform/ui/qt_ui_services.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPixmap>
#include <QSpinBox>

namespace workbook {

Tformat_cells_dialog::Tformat_cells_dialog(const std::array<basics::colour_value, palette_size>& palette,
                                           QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Format cells"));
    auto* form = new QFormLayout(this);
    number_format_box = new QComboBox(this);
    number_format_box->setObjectName(QStringLiteral("number_format"));
    // The item order must follow the number_format enumeration, because run converts between a row
    // of this list and a number_format by plain casts in both directions.
    number_format_box->addItems({QStringLiteral("General"), QStringLiteral("Fixed"), QStringLiteral("Scientific"),
                                 QStringLiteral("Percent")});
    decimals_box = new QSpinBox(this);
    decimals_box->setObjectName(QStringLiteral("decimals"));
    // The decimals can be set from 0 to 15.
    decimals_box->setRange(0, 15);
    colour_box = new QComboBox(this);
    colour_box->setObjectName(QStringLiteral("colour"));
    // Item data -1 means "leave the fill" and -2 means "remove the fill". Palette entry i then
    // sits at row i + 2 with data i, and run depends on that offset of 2.
    colour_box->addItem(QStringLiteral("(unchanged)"), -1);
    colour_box->addItem(QStringLiteral("(none)"), -2);
    for (int i = 0; i < palette_size; ++i) {
        QPixmap swatch(16, 16);
        const basics::colour_value c = palette[std::size_t(i)];
        // A colour_value keeps red in its lowest byte, green in the next and blue in the third, so
        // 0x0000FF gives a pure red swatch.
        swatch.fill(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
        colour_box->addItem(QIcon(swatch), QString::number(i), i);
    }
    form->addRow(QStringLiteral("Number format"), number_format_box);
    form->addRow(QStringLiteral("Decimals"), decimals_box);
    form->addRow(QStringLiteral("Fill colour"), colour_box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

bool Tformat_cells_dialog::run(format_cells_model& model)
{
    number_format_box->setCurrentIndex(int(model.format));
    decimals_box->setValue(model.decimals);
    // Mapping to a row: clear_colour selects row 1, a negative palette_index selects row 0, and
    // any other index n selects row n + 2. For example, palette_index 3 shows row 5.
    colour_box->setCurrentIndex(model.clear_colour ? 1 : model.palette_index < 0 ? 0 : model.palette_index + 2);
    if (exec() != QDialog::Accepted)
        return false;
    model.format = number_format(number_format_box->currentIndex());
    model.decimals = decimals_box->value();
    const int c = colour_box->currentData().toInt();
    model.clear_colour = c == -2;
    // Data -2 sets clear_colour with no palette index, data -1 leaves both unset, and data 0 or
    // more becomes the palette index.
    model.palette_index = c >= 0 ? c : -1;
    return true;
}

void register_format_cells_dialog(std::function<std::array<basics::colour_value, palette_size>()> palette)
{
    ui::register_dialog(QString::fromLatin1(format_cells_model::dialog_kind),
                        [palette](QWidget* parent, ui::modal_dialog_model& m) {
                            // A model of any other type gets false back, and no dialog is shown.
                            auto* model = dynamic_cast<format_cells_model*>(&m);
                            if (!model)
                                return false;
                            // An empty palette function falls back to standard_palette. A
                            // non-empty one is called on every opening, so the swatches follow the
                            // book's current colours.
                            Tformat_cells_dialog dialog(palette ? palette() : standard_palette(), parent);
                            return dialog.run(*model);
                        });
}

}  // namespace workbook
