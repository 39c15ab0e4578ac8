#pragma once
// The window of a formula spectrum: the spectrum window with the formula line
// "Y(X,Y)=" in the tool bar and "Go!", which computes the formula on the spectrum.

#include "spectra/nv_y_field.h"
#include "spectra/ui/tv_generic_y_field.h"

class QLabel;
class QLineEdit;

namespace spectra {

class Tv_y_field : public Tv_generic_y_field, public spectra::formula_spectrum_window {
    Q_OBJECT
public:
    explicit Tv_y_field(QWidget* parent = nullptr);
    ~Tv_y_field() override;

    // Controls, by their designed names.
    QLabel* Label1 = nullptr;
    QLineEdit* formula_editor = nullptr;
    QToolButton* go_button = nullptr;

    // The bound object when it is a formula spectrum.
    spectra::nv_y_field* formula_spectrum() const;

    // spectra::formula_spectrum_window
    QString formula_text() const override;
    void set_formula_text(const QString& text) override;

    // Shows the window with no control focused.
    void show() override;
    // A letter typed into the formula editor is typed there even when the window acts
    // on it as well (A scales, R restores, X and Y choose the zoom axis).
    void process_key_input(std::uint16_t& key, std::uint8_t shift) override;

    void go_buttonClick();

protected:
    int help_context() const override;
};

}  // namespace spectra
