/*
 * Builds the window of a formula spectrum on top of the generic spectrum window by adding a
 * "Y(X,Y)=" label, an upper-casing formula editor and a "Go!" button to the speed panel. Both
 * "Go!" and Enter in the editor run go_buttonClick, which hands the editor's formula to the bound
 * nv_y_field, recalculates it and redraws the plot. formula_text and set_formula_text give the
 * spectrum read and write access to the editor. Key handling lets letters reach the editor even
 * when the generic window has already acted on them.
 */
#include "spectra/ui/tv_y_field.h"

#include "objects/shift_state.h"
#include "platform/platform.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QValidator>

namespace spectra {

namespace {

// Formulas are upper case, whatever is typed or pasted.
class upper_case_input : public QValidator {
public:
    using QValidator::QValidator;
    // Upper-cases the text in place and always answers Acceptable, so no typed or pasted text is
    // ever rejected; the cursor argument is not touched.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
    // Gives the same upper-casing when Qt asks for a correction.
    void fixup(QString& input) const override { input = input.toUpper(); }
};

// Builds a fresh font on each call so that the label and the editor show the formula with the same
// bold 12-pixel face.
QFont formula_font()
{
    QFont f(QStringLiteral("Times New Roman"));
    f.setPixelSize(12);
    f.setBold(true);
    return f;
}

}  // namespace

Tv_y_field::Tv_y_field(QWidget* parent) : Tv_generic_y_field(parent)
{
    setObjectName(QStringLiteral("Tv_y_field"));
    // The menu bar's hinted height is added so that the area below it keeps the designed height of
    // 390 pixels.
    resize(604, 390 + menuBar()->sizeHint().height());

    Label1 = new QLabel(QStringLiteral("Y(X,Y)="), SpeedPanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(formula_font());
    Label1->setContentsMargins(6, 0, 2, 0);
    SpeedPanel->addWidget(Label1);

    formula_editor = new QLineEdit(SpeedPanel);
    formula_editor->setObjectName(QStringLiteral("formula_editor"));
    formula_editor->setFont(formula_font());
    // The validator is parented to the editor, so under Qt ownership it is deleted together with
    // the editor.
    formula_editor->setValidator(new upper_case_input(formula_editor));
    // Reached by a click, not by the tab key.
    formula_editor->setFocusPolicy(Qt::ClickFocus);
    formula_editor->setToolTip(QStringLiteral("Edit the formula"));
    formula_editor->setStatusTip(QStringLiteral("Edit the formula"));
    formula_editor->setMinimumWidth(120);
    formula_editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Label1->setBuddy(formula_editor);
    SpeedPanel->addWidget(formula_editor);

    go_button = new QToolButton(SpeedPanel);
    go_button->setObjectName(QStringLiteral("go_button"));
    go_button->setText(QStringLiteral("Go!"));
    go_button->setAutoRaise(true);
    // Without focus the button never takes the focus away from the editor when it is clicked.
    go_button->setFocusPolicy(Qt::NoFocus);
    go_button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SpeedPanel->addWidget(go_button);
    // go_buttonClick runs inside a handler_scope on this window, which lasts only for the duration
    // of the call.
    connect(go_button, &QToolButton::clicked, this, [this] {
        handler_scope scope(this);
        go_buttonClick();
    });
    // Enter in the formula runs it, as "Go!" does.
    connect(formula_editor, &QLineEdit::returnPressed, go_button, &QToolButton::click);
}

Tv_y_field::~Tv_y_field() = default;

// Yields null both when no object is bound and when the bound object is not an nv_y_field; every
// caller has to check.
spectra::nv_y_field* Tv_y_field::formula_spectrum() const { return dynamic_cast<spectra::nv_y_field*>(object()); }

QString Tv_y_field::formula_text() const { return formula_editor->text(); }

void Tv_y_field::set_formula_text(const QString& text) { formula_editor->setText(text); }

void Tv_y_field::show()
{
    // The base show runs first; whatever control it left focused is then released, so window keys
    // are not swallowed by the editor.
    Tv_generic_y_field::show();
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

void Tv_y_field::process_key_input(std::uint16_t& key, std::uint8_t shift)
{
    // The key is saved first because the base handler sets it to 0 when it uses the key itself.
    const std::uint16_t pressed = key;
    Tv_generic_y_field::process_key_input(key, shift);
    // Nothing needs to be restored when the base left the key alone or when the editor does not
    // hold the focus.
    if (key != 0 || !formula_editor->hasFocus())
        return;
    const bool letter = pressed >= 'A' && pressed <= 'Z';
    const bool keypad_sign =
        pressed == objects::ui::key_code::keypad_add || pressed == objects::ui::key_code::keypad_subtract;
    // Example: with the editor focused, 'A' makes the base scale the plot and clear the key; it is
    // restored here so that the editor also receives 'A'. Ctrl+A stays consumed, and so do any
    // keys other than letters and the keypad signs.
    const bool command_keys = (shift & (objects::shift_state::ctrl | objects::shift_state::alt)) != 0;
    if ((letter || keypad_sign) && !command_keys)
        key = pressed;
}

void Tv_y_field::go_buttonClick()
{
    // recalculate may show a message, and while that message is open the window can be closed or
    // the object rebound; the guard and the pointer comparison make sure the plot is updated only
    // on the same spectrum in a window that still exists.
    QPointer<Tv_y_field> self(this);
    if (spectra::nv_y_field* f = formula_spectrum()) {
        f->take_formula_from_editor();
        f->recalculate();  // may show a message
        if (self && formula_spectrum() == f)
            f->update_plot();
    }
    // Focus is cleared only when the window survived, so that later keys go to the window's
    // commands again.
    if (self)
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
}

// Selects the help topic for formula spectra.
int Tv_y_field::help_context() const { return platform::platform_services::help_formula_spectra; }

}  // namespace spectra
