/*
 * Formula spectrum: the values come from a formula text evaluated at each grid position. The text
 * is shown in and taken from the formula window's editor, upper-cased. store_config first pulls
 * the editor text so the stored formula is what is on screen, and load_config pushes the loaded
 * text back. Generations below g1_62 store the formula in a fixed-size block rather than as stream
 * text.
 */
#include "spectra/nv_y_field.h"

#include "basics/generation.h"
#include "basics/stream_text.h"
#include "platform/ui_services.h"

namespace spectra {

namespace {
constexpr basics::decimal_constant g1_62{162, 2};
// The fixed block size of the formula text before generation g1_62.
constexpr int old_formula_block = 256;
}  // namespace

nv_y_field::nv_y_field(const QString& name) : nv_generic_y_field(name)
{
    set_object_type(QStringLiteral("Single data column field"));
}

QString nv_y_field::window_kind() const { return QString::fromLatin1(formula_window_kind); }

void nv_y_field::take_formula_from_editor()
{
    // Only a formula window has an editor; otherwise the formula stays as it is.
    if (auto* w = dynamic_cast<formula_spectrum_window*>(window()))
        formula = w->formula_text().toUpper();
}

void nv_y_field::show_formula_in_editor()
{
    if (auto* w = dynamic_cast<formula_spectrum_window*>(window()))
        w->set_formula_text(formula);
}

void nv_y_field::store_config(basics::byte_writer& stream)
{
    take_formula_from_editor();
    nv_generic_y_field::store_config(stream);
    if (basics::generation_below(basics::current_generation, g1_62))
        basics::write_short_text(formula, stream, old_formula_block);
    else
        basics::write_stream_text(formula, stream);
}

void nv_y_field::load_config(basics::byte_reader& stream)
{
    nv_generic_y_field::load_config(stream);
    if (basics::generation_below(basics::file_generation, g1_62))
        formula = basics::read_short_text(stream, old_formula_block);
    else
        formula = basics::read_stream_text(stream);
    show_formula_in_editor();
}

void nv_y_field::recalculate()
{
    // An empty formula leaves the values unchanged. The old tree is freed before parsing. A parse
    // failure reports and keeps the previous values.
    if (formula.isEmpty())
        return;
    formula::free_formula(formula_tree);
    formula_tree = formula::parse_formula(formula);
    if (!formula_tree) {
        ui::show_message(object_name + QStringLiteral(": Error in formula"));
        return;
    }
    // One grid position per held value.
    const std::vector<float> xs = grid_positions(int(values.size()));
    formula::evaluate_formula_points(formula_tree.get(), xs, values, values);
    changed = 1;
}

void nv_y_field::show_window()
{
    nv_generic_y_field::show_window();
    show_formula_in_editor();
}

int nv_y_field::show_window_modal()
{
    nv_generic_y_field::show_window();
    show_formula_in_editor();
    // Returns the modal result, or 0 when there is no window.
    return window() ? window()->show_modal() : 0;
}

}  // namespace spectra
