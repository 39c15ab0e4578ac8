/*
 * Builds the number-format dialogs of the text exports as Qt views of their models. Tio_paras_1
 * stacks an explanation label, a grid whose rows 2 and 3 hold the width and decimals edits, and
 * the button row. Tio_paras_2 fills rows 0 and 1 with the x edits. run writes the model into the
 * controls through the virtual to_controls, runs the dialog modally, and reads the edit texts back
 * through from_controls whether or not OK was pressed.
 */
#include "spectra/ui/io_paras_dialogs.h"

#include "spectra/ui/dialog_buttons.h"

#include "platform/ui/qt_ui_services.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace spectra {

Tio_paras_1::Tio_paras_1(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("io_paras_1"));
    setModal(true);
    auto* main = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    main->addWidget(Label1);
    grid_ = new QGridLayout;
    main->addLayout(grid_);
    // Rows 0 and 1 are the x formats of the derived dialog.
    columnsize = add_edit(2, QStringLiteral("columnsize"), &columnsize_label);
    decimals = add_edit(3, QStringLiteral("decimals"), &decimals_label);

    // SetFixedSize keeps the dialog at its layout's size hint, so the rows Tio_paras_2 adds later
    // still grow it.
    add_ok_cancel_row(*this, *main, QStringLiteral("Abbrechen"), OK_button, Cancel_button);
    main->setSizeConstraint(QLayout::SetFixedSize);
}

// Puts a label and an edit side by side in one grid row, with the label as the edit's buddy. The
// label goes back through `label` because its text is set later from the model.
QLineEdit* Tio_paras_1::add_edit(int row, const QString& name, QLabel** label)
{
    QLineEdit* e = add_format_edit(*this, name);
    auto* l = new QLabel(this);
    l->setObjectName(name + QStringLiteral("_label"));
    l->setBuddy(e);
    grid_->addWidget(l, row, 0);
    grid_->addWidget(e, row, 1);
    *label = l;
    return e;
}

void Tio_paras_1::to_controls(const Tio_paras_1_model& model)
{
    // The model supplies the captions as well as the values, so the labels show whatever texts the
    // caller put into the model.
    setWindowTitle(model.caption);
    Label1->setText(model.explanation);
    columnsize_label->setText(model.columnsize_label);
    decimals_label->setText(model.decimals_label);
    columnsize->setText(model.columnsize);
    decimals->setText(model.decimals);
}

void Tio_paras_1::from_controls(Tio_paras_1_model& model) const
{
    // Only the two edit texts go back; the captions are not read.
    model.columnsize = columnsize->text();
    model.decimals = decimals->text();
}

bool Tio_paras_1::run(Tio_paras_1_model& model)
{
    to_controls(model);
    // The first edit shown takes the typing.
    auto* first = findChild<QLineEdit*>(QStringLiteral("x_columnsize"));
    const bool accepted = exec_centred(*this, first ? first : columnsize);
    // This runs on cancel too, so the model always holds what was typed; the return value tells
    // whether it was accepted.
    from_controls(model);
    return accepted;
}

Tio_paras_2::Tio_paras_2(QWidget* parent) : Tio_paras_1(parent)
{
    setObjectName(QStringLiteral("io_paras_2"));
    // The x edits land in the free rows 0 and 1, above the y edits. Without the tab order calls,
    // focus would follow creation order and tab from decimals up to x_columnsize.
    x_columnsize = add_edit(0, QStringLiteral("x_columnsize"), &x_columnsize_label);
    x_decimals = add_edit(1, QStringLiteral("x_decimals"), &x_decimals_label);
    setTabOrder(x_columnsize, x_decimals);
    setTabOrder(x_decimals, columnsize);
}

void Tio_paras_2::to_controls(const Tio_paras_1_model& model)
{
    Tio_paras_1::to_controls(model);
    // A plain Tio_paras_1_model fails the cast, and the x edits then stay empty.
    if (const auto* m = dynamic_cast<const Tio_paras_2_model*>(&model)) {
        x_columnsize_label->setText(m->x_columnsize_label);
        x_decimals_label->setText(m->x_decimals_label);
        x_columnsize->setText(m->x_columnsize);
        x_decimals->setText(m->x_decimals);
    }
}

void Tio_paras_2::from_controls(Tio_paras_1_model& model) const
{
    Tio_paras_1::from_controls(model);
    if (auto* m = dynamic_cast<Tio_paras_2_model*>(&model)) {
        m->x_columnsize = x_columnsize->text();
        m->x_decimals = x_decimals->text();
    }
}

void register_io_dialogs()
{
    // Pairs each dialog class with the model type it shows.
    ui::register_dialog_class<Tio_paras_1, Tio_paras_1_model>();
    ui::register_dialog_class<Tio_paras_2, Tio_paras_2_model>();
}

}  // namespace spectra
