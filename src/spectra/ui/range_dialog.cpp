/*
 * Builds the spectral range dialog as a view of range_dialog_model. Three line edits and an
 * editable unit combo sit in a four-row grid beside their labels, above an OK and cancel row. run
 * writes the model's texts and its enabled and visible flags into the controls. It then centres
 * the dialog on the main window or the screen, runs it modally, and reads the four texts back
 * whatever the result. Hidden rows keep their space, so the fixed-size dialog has the same shape
 * whichever rows are shown.
 */
#include "spectra/ui/range_dialog.h"

#include "spectra/ui/dialog_buttons.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace spectra {

namespace {

// Hidden controls keep their place, so the fixed-size dialog keeps its layout.
void keep_place_when_hidden(QWidget* w)
{
    // The size policy is copied first so that only the retain flag changes and the rest of the
    // policy is kept.
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
}

QLabel* add_label(QWidget* owner, QGridLayout* grid, int row, const QString& name, const QString& text,
                  QWidget* buddy)
{
    // Both the label and its field keep their place when hidden, since to_controls hides them as a
    // pair.
    auto* l = new QLabel(text, owner);
    l->setObjectName(name);
    l->setBuddy(buddy);
    keep_place_when_hidden(l);
    keep_place_when_hidden(buddy);
    grid->addWidget(l, row, 0);
    grid->addWidget(buddy, row, 1);
    return l;
}

QLineEdit* make_edit(QWidget* owner, const QString& name)
{
    auto* e = new QLineEdit(owner);
    e->setObjectName(name);
    // A minimum width keeps the edits from collapsing to the width of their text under the
    // fixed-size layout.
    e->setMinimumWidth(140);
    return e;
}

}  // namespace

Trange_dialog::Trange_dialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("range_dialog"));
    setWindowTitle(range_dialog_caption);
    setModal(true);

    auto* main = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    Minimum_editor = make_edit(this, QStringLiteral("Minimum_editor"));
    maximum_editor = make_edit(this, QStringLiteral("maximum_editor"));
    no_points_editor = make_edit(this, QStringLiteral("no_points_editor"));
    Unit_editor = new QComboBox(this);
    Unit_editor->setObjectName(QStringLiteral("Unit_editor"));
    // The combo is editable, so units outside the list can be typed; NoInsert keeps a typed unit
    // out of the item list.
    Unit_editor->setEditable(true);
    Unit_editor->setInsertPolicy(QComboBox::NoInsert);
    Unit_editor->addItems(range_dialog_model::unit_items());
    // Label2 to Label4 are kept as members because to_controls hides each one together with its
    // field.
    Label1 = add_label(this, grid, 0, QStringLiteral("Label1"), QStringLiteral("Minimum"), Minimum_editor);
    Label2 = add_label(this, grid, 1, QStringLiteral("Label2"), QStringLiteral("Maximum"), maximum_editor);
    Label3 = add_label(this, grid, 2, QStringLiteral("Label3"), QStringLiteral("Number of points"), no_points_editor);
    Label4 = add_label(this, grid, 3, QStringLiteral("Label4"), QStringLiteral("Unit"), Unit_editor);
    main->addLayout(grid);

    add_ok_cancel_row(*this, *main, QStringLiteral("Cancel"), OK_button, Cancel_button);

    // Fixed size: the layout decides it once.
    main->setSizeConstraint(QLayout::SetFixedSize);
}

void Trange_dialog::to_controls(const range_dialog_model& model)
{
    // The model's caption replaces the one set in the constructor.
    setWindowTitle(model.caption);
    Minimum_editor->setText(model.Minimum_editor);
    maximum_editor->setText(model.maximum_editor);
    no_points_editor->setText(model.no_points_editor);
    Unit_editor->setCurrentText(model.Unit_editor);
    // The limits need both flags, while the point count needs only edits_enabled. Example:
    // edits_enabled true and limits_enabled false leave only the point count editable.
    for (QLineEdit* e : {Minimum_editor, maximum_editor})
        e->setEnabled(model.edits_enabled && model.limits_enabled);
    no_points_editor->setEnabled(model.edits_enabled);
    // Minimum and its label are never hidden here; the other three rows follow their model flags.
    Unit_editor->setVisible(model.unit_visible);
    Label4->setVisible(model.unit_visible);
    maximum_editor->setVisible(model.maximum_visible);
    Label2->setVisible(model.maximum_visible);
    no_points_editor->setVisible(model.points_visible);
    Label3->setVisible(model.points_visible);
}

void Trange_dialog::from_controls(range_dialog_model& model) const
{
    // Disabled or hidden fields return the texts to_controls put in, unchanged; the combo returns
    // its current text, whether typed or chosen.
    model.Minimum_editor = Minimum_editor->text();
    model.maximum_editor = maximum_editor->text();
    model.no_points_editor = no_points_editor->text();
    model.Unit_editor = Unit_editor->currentText();
}

bool Trange_dialog::run(range_dialog_model& model)
{
    to_controls(model);
    // Sized first, so that rect() gives the final size for centring.
    adjustSize();
    // Centred on the main window when there is one, else on the screen.
    const QWidget* main_window = parentWidget() ? parentWidget()->window() : nullptr;
    if (main_window && main_window->isVisible())
        move(main_window->frameGeometry().center() - rect().center());
    else if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    // exec blocks until the dialog closes; the texts are read back even after cancel.
    const int result = exec();
    from_controls(model);
    return result == QDialog::Accepted;
}

}  // namespace spectra
