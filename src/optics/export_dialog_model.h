#pragma once
// The column dialogs of the complex field's text exports without their windows:
// Tcomp_field_export_dialog ("Export parameters": width and decimals of the real and
// imaginary part, and the comment) for the standard format, and Ttable_export_dialog
// ("Table export": the same for x as well, no comment) for the tables and DDSCAT files.
// The windows live in optics/ui.

#include "platform/ui_services.h"

#include <QString>

namespace optics {

class nv_generic_complex_field;

class Tcomp_field_export_dialog_model : public ui::modal_dialog_model {
public:
    static constexpr const char* dialog_kind = "Tcomp_field_export_dialog";
    const char* kind() const override { return dialog_kind; }

    QString caption = QStringLiteral("Export parameters");
    QString explanation = QStringLiteral("Standard data format: Two columns (real part, imaginary part)");
    QString size_label = QStringLiteral("Size");
    QString decimals_label = QStringLiteral("Decimals");
    // Heads of the edit columns: x_columnsize/x_decimals, then columnsize/decimals.
    QString x_column_label = QStringLiteral("Real part:");
    QString column_label = QStringLiteral("Imaginary part:");
    QString comment_label = QStringLiteral("Comment:");
    bool comment_visible = true;

    // Edit texts, in and out. Here x_columnsize and x_decimals hold the real part's
    // settings (the edits keep the names of the dialog they grew from).
    QString x_columnsize;
    QString x_decimals;
    QString columnsize;
    QString decimals;
    QString comment_editor;

    virtual void fill(const nv_generic_complex_field& f);
    // Takes the comment, then converts every edit with text_to_int and stores each one
    // that converts at once; true when all converted.
    virtual bool store(nv_generic_complex_field& f) const;
};

class Ttable_export_dialog_model : public Tcomp_field_export_dialog_model {
public:
    static constexpr const char* dialog_kind = "Ttable_export_dialog";
    const char* kind() const override { return dialog_kind; }

    Ttable_export_dialog_model();

    QString real_column_label = QStringLiteral("Real part:");
    // x_columnsize/x_decimals are x's settings here; the real part has its own edits.
    QString real_columnsize;
    QString real_decimals;

    void fill(const nv_generic_complex_field& f) override;
    // The six settings only; the comment stays as it is.
    bool store(nv_generic_complex_field& f) const override;
};

// Run the dialogs through ui::services().run_dialog, filled from and stored into the
// field; true when closed with OK and every entry converted.
bool run_comp_field_export_dialog(nv_generic_complex_field& f);
bool run_table_export_dialog(nv_generic_complex_field& f);

}  // namespace optics
