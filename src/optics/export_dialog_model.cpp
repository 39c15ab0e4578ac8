/*
 * Moves a complex field's column widths, decimal counts and comment between the field and the edit
 * texts of two export dialog models, and runs each dialog. run fills the model from the field,
 * shows it through ui::services().run_dialog, and stores back only when that returns true. The
 * table model uses x_columnsize and x_decimals for x and adds edits for the real part, overriding
 * fill and store. An edit that fails to convert leaves only its own field setting untouched; the
 * others are still written.
 */
#include "optics/export_dialog_model.h"

#include "basics/number_text.h"
#include "optics/nv_generic_complex_field.h"

namespace optics {

namespace {

// Writes target only when text_to_int reports status 0, so an edit such as "abc" keeps the field's
// old value and answers false.
bool store_int(const QString& text, std::int32_t& target)
{
    int status = 0;
    const int v = basics::text_to_int(text, status);
    if (status != 0)
        return false;
    target = v;
    return true;
}

bool run(Tcomp_field_export_dialog_model& model, nv_generic_complex_field& f)
{
    model.fill(f);
    if (!ui::services().run_dialog(model))
        return false;
    // store is virtual, so the table model's override runs when run is given a
    // Ttable_export_dialog_model.
    return model.store(f);
}

}  // namespace

void Tcomp_field_export_dialog_model::fill(const nv_generic_complex_field& f)
{
    // In this model the x_* edits carry the real part's settings.
    x_columnsize = QString::number(f.real_columnsize);
    x_decimals = QString::number(f.real_decimals);
    columnsize = QString::number(f.imaginary_columnsize);
    decimals = QString::number(f.imaginary_decimals);
    comment_editor = f.comment;
}

bool Tcomp_field_export_dialog_model::store(nv_generic_complex_field& f) const
{
    f.comment = comment_editor;
    // Each conversion is held in its own variable, so all four are attempted before the && at the
    // end; a bad first edit does not stop the later ones from being stored.
    const bool real_width = store_int(x_columnsize, f.real_columnsize);
    const bool real_decimals = store_int(x_decimals, f.real_decimals);
    const bool imaginary_width = store_int(columnsize, f.imaginary_columnsize);
    const bool imaginary_decimals = store_int(decimals, f.imaginary_decimals);
    return real_width && real_decimals && imaginary_width && imaginary_decimals;
}

Ttable_export_dialog_model::Ttable_export_dialog_model()
{
    caption = QStringLiteral("Table export");
    explanation = QStringLiteral("Table format: Three columns (x, real part, imaginary part)");
    size_label = QStringLiteral("Column size");
    x_column_label = QStringLiteral("x");
    comment_visible = false;
}

void Ttable_export_dialog_model::fill(const nv_generic_complex_field& f)
{
    x_columnsize = QString::number(f.x_columnsize);
    x_decimals = QString::number(f.x_decimals);
    real_columnsize = QString::number(f.real_columnsize);
    real_decimals = QString::number(f.real_decimals);
    columnsize = QString::number(f.imaginary_columnsize);
    decimals = QString::number(f.imaginary_decimals);
    comment_editor = f.comment;
}

bool Ttable_export_dialog_model::store(nv_generic_complex_field& f) const
{
    // The array initializer evaluates all six store_int calls before the loop checks them, so
    // every valid entry is stored even when an earlier one failed.
    const bool results[] = {
        store_int(x_columnsize, f.x_columnsize),       store_int(x_decimals, f.x_decimals),
        store_int(real_columnsize, f.real_columnsize), store_int(real_decimals, f.real_decimals),
        store_int(columnsize, f.imaginary_columnsize), store_int(decimals, f.imaginary_decimals),
    };
    for (bool ok : results)
        if (!ok)
            return false;
    return true;
}

bool run_comp_field_export_dialog(nv_generic_complex_field& f)
{
    Tcomp_field_export_dialog_model model;
    return run(model, f);
}

bool run_table_export_dialog(nv_generic_complex_field& f)
{
    Ttable_export_dialog_model model;
    return run(model, f);
}

}  // namespace optics
