/*
 * Builds the modal column-format dialogs for the complex field's text exports and moves texts
 * between them and their models. The base dialog puts an explanation above a grid: row 0 holds the
 * column heads, row 1 the width edits and row 2 the decimals edits. Below the grid come an
 * optional comment line and OK/Cancel. The table dialog reuses that grid, shifting the x column
 * left and inserting a real-part column. run fills the controls, shows the dialog and copies the
 * edit texts back; to_controls and from_controls are virtual so the table dialog can add its three
 * fields through a downcast of the model.
 */
#include "optics/ui/export_dialogs.h"

#include "platform/ui/qt_ui_services.h"
#include "spectra/ui/dialog_buttons.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace optics {

namespace {

// Grid columns: 0 the row labels, 1 x (table only), 2 the real part, 3 the imaginary part.
constexpr int x_grid_column = 1;
constexpr int real_grid_column = 2;
constexpr int imaginary_grid_column = 3;

}  // namespace

Tcomp_field_export_dialog::Tcomp_field_export_dialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("comp_field_export_dialog"));
    setModal(true);
    auto* main = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    main->addWidget(Label1);
    // Created without a parent; main->addLayout below brings it into the dialog's layout tree,
    // which is how Ttable_export_dialog later reaches it with findChild despite grid_ being
    // private.
    grid_ = new QGridLayout;
    main->addLayout(grid_);
    size_label = new QLabel(this);
    size_label->setObjectName(QStringLiteral("size_label"));
    decimals_label = new QLabel(this);
    decimals_label->setObjectName(QStringLiteral("decimals_label"));
    grid_->addWidget(size_label, 1, 0);
    grid_->addWidget(decimals_label, 2, 0);
    // In the base dialog the x column sits at grid column 2 and the unnamed column at 3, leaving
    // column 1 empty unless Ttable_export_dialog moves x there.
    add_column(real_grid_column, QStringLiteral("x"), x_column_label, x_columnsize, x_decimals);
    add_column(imaginary_grid_column, QString(), column_label, columnsize, decimals);
    size_label->setBuddy(x_columnsize);
    decimals_label->setBuddy(x_decimals);

    comment_label = new QLabel(this);
    comment_label->setObjectName(QStringLiteral("comment_label"));
    comment_editor = new QLineEdit(this);
    comment_editor->setObjectName(QStringLiteral("comment_editor"));
    comment_editor->setMinimumWidth(320);
    comment_label->setBuddy(comment_editor);
    main->addWidget(comment_label);
    main->addWidget(comment_editor);

    spectra::add_ok_cancel_row(*this, *main, QStringLiteral("Abbrechen"), OK_button, Cancel_button);
    // SetFixedSize pins the dialog to its layout's size hint, so it resizes itself when
    // to_controls hides or shows the comment row.
    main->setSizeConstraint(QLayout::SetFixedSize);
    // The chain runs x width, x decimals, width, decimals, comment; Ttable_export_dialog splices
    // its real-part edits in after x decimals.
    setTabOrder(x_columnsize, x_decimals);
    setTabOrder(x_decimals, columnsize);
    setTabOrder(columnsize, decimals);
    setTabOrder(decimals, comment_editor);
}

void Tcomp_field_export_dialog::add_column(int column, const QString& name, QLabel*& head, QLineEdit*& width,
                                           QLineEdit*& decimals_edit)
{
    // The name becomes an object-name prefix: "x" yields x_column_label, x_columnsize and
    // x_decimals, while an empty name yields the plain column_label, columnsize and decimals.
    const QString prefix = name.isEmpty() ? QString() : name + QLatin1Char('_');
    head = new QLabel(this);
    head->setObjectName(prefix + QStringLiteral("column_label"));
    width = spectra::add_format_edit(*this, prefix + QStringLiteral("columnsize"));
    decimals_edit = spectra::add_format_edit(*this, prefix + QStringLiteral("decimals"));
    head->setBuddy(width);
    grid_->addWidget(head, 0, column);
    grid_->addWidget(width, 1, column);
    grid_->addWidget(decimals_edit, 2, column);
}

// Sets every caption and edit text from the model; comment_visible shows or hides the comment
// label and editor together.
void Tcomp_field_export_dialog::to_controls(const Tcomp_field_export_dialog_model& model)
{
    setWindowTitle(model.caption);
    Label1->setText(model.explanation);
    size_label->setText(model.size_label);
    decimals_label->setText(model.decimals_label);
    x_column_label->setText(model.x_column_label);
    column_label->setText(model.column_label);
    comment_label->setText(model.comment_label);
    x_columnsize->setText(model.x_columnsize);
    x_decimals->setText(model.x_decimals);
    columnsize->setText(model.columnsize);
    decimals->setText(model.decimals);
    comment_editor->setText(model.comment_editor);
    comment_label->setVisible(model.comment_visible);
    comment_editor->setVisible(model.comment_visible);
}

// Copies back only the five edit texts; the model's captions and comment_visible stay as they
// were.
void Tcomp_field_export_dialog::from_controls(Tcomp_field_export_dialog_model& model) const
{
    model.x_columnsize = x_columnsize->text();
    model.x_decimals = x_decimals->text();
    model.columnsize = columnsize->text();
    model.decimals = decimals->text();
    model.comment_editor = comment_editor->text();
}

// from_controls runs whatever exec_centred returns, so a cancelled dialog still overwrites the
// model's edit texts; callers use the returned flag to decide whether to act on them.
bool Tcomp_field_export_dialog::run(Tcomp_field_export_dialog_model& model)
{
    to_controls(model);
    const bool accepted = spectra::exec_centred(*this, x_columnsize);
    from_controls(model);
    return accepted;
}

Ttable_export_dialog::Ttable_export_dialog(QWidget* parent) : Tcomp_field_export_dialog(parent)
{
    setObjectName(QStringLiteral("table_export_dialog"));
    // The inherited first column moves to x; the real part gets its own between x and the
    // imaginary part.
    auto* grid = findChild<QGridLayout*>();
    // Keeps each x widget's row (head 0, width 1, decimals 2) and only moves it from grid column 2
    // to column 1, freeing column 2 for the real part.
    for (QWidget* w : {static_cast<QWidget*>(x_column_label), static_cast<QWidget*>(x_columnsize),
                       static_cast<QWidget*>(x_decimals)}) {
        int row = 0, column = 0, row_span = 0, column_span = 0;
        grid->getItemPosition(grid->indexOf(w), &row, &column, &row_span, &column_span);
        grid->removeWidget(w);
        grid->addWidget(w, row, x_grid_column);
    }
    add_column(real_grid_column, QStringLiteral("real"), real_column_label, real_columnsize, real_decimals);
    // Reroutes tab order so x decimals leads into the real-part edits and those into the imaginary
    // width; the base chain's later links stay.
    setTabOrder(x_decimals, real_columnsize);
    setTabOrder(real_columnsize, real_decimals);
    setTabOrder(real_decimals, columnsize);
}

void Ttable_export_dialog::to_controls(const Tcomp_field_export_dialog_model& model)
{
    Tcomp_field_export_dialog::to_controls(model);
    // A model that is not a Ttable_export_dialog_model leaves the real-part controls unchanged,
    // and from_controls likewise skips them.
    if (const auto* m = dynamic_cast<const Ttable_export_dialog_model*>(&model)) {
        real_column_label->setText(m->real_column_label);
        real_columnsize->setText(m->real_columnsize);
        real_decimals->setText(m->real_decimals);
    }
}

void Ttable_export_dialog::from_controls(Tcomp_field_export_dialog_model& model) const
{
    Tcomp_field_export_dialog::from_controls(model);
    if (auto* m = dynamic_cast<Ttable_export_dialog_model*>(&model)) {
        m->real_columnsize = real_columnsize->text();
        m->real_decimals = real_decimals->text();
    }
}

void register_optics_dialogs()
{
    ui::register_dialog_class<Tcomp_field_export_dialog, Tcomp_field_export_dialog_model>();
    ui::register_dialog_class<Ttable_export_dialog, Ttable_export_dialog_model>();
}

}  // namespace optics
