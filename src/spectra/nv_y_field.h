#pragma once
// A real spectrum that can compute its values from a formula "Y(X,Y)=..." in the grid
// position X and the current value Y: it generates ("EXP(-X/1000)") or transforms
// ("Y*2+RND(0.01)") the spectrum it holds.

#include "formula/formula.h"
#include "spectra/nv_generic_y_field.h"

namespace spectra {

// Tv_y_field as its spectrum sees it: a spectrum window with a formula editor.
class formula_spectrum_window : public virtual spectrum_window {
public:
    virtual QString formula_text() const = 0;
    virtual void set_formula_text(const QString& text) = 0;
};

class nv_y_field : public nv_generic_y_field {
public:
    static constexpr const char* formula_window_kind = "Tv_y_field";

    explicit nv_y_field(const QString& name);

    formula::formula_tree_ptr formula_tree;  // the last parsed formula; may be none
    QString formula;                         // upper case, as entered

    void load_config(basics::byte_reader& stream) override;
    void store_config(basics::byte_writer& stream) override;
    void recalculate() override;
    void show_window() override;
    int show_window_modal() override;
    QString window_kind() const override;

    // formula := the window's editor text in upper case (when the window has an editor).
    void take_formula_from_editor();
    // The window's editor shows formula.
    void show_formula_in_editor();
};

}  // namespace spectra
