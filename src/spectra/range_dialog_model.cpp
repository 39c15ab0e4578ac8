/*
 * Turns a spectral range into the dialog's texts and control states, runs the dialog, and turns
 * the edited texts back into a range_choice. fill must run before validate, because validate
 * starts from the values fill stored in filled_ and returns them on any error.
 */
#include "spectra/range_dialog_model.h"

#include "basics/number_text.h"
#include "basics/units.h"

#include <cmath>

namespace spectra {

QStringList range_dialog_model::unit_items()
{
    return {QStringLiteral("1/cm"), QStringLiteral("nm"), QStringLiteral("eV"), QStringLiteral("micron"),
            QStringLiteral("THz"), QStringLiteral("None")};
}

void range_dialog_model::fill(int m, float x_min, float x_max, int points, std::uint8_t unit, int decimals)
{
    mode = m;
    Unit_editor = basics::unit_name(unit);
    Minimum_editor = basics::format_real(10, decimals + 2, x_min);
    maximum_editor = basics::format_real(10, decimals + 2, x_max);
    no_points_editor = QString::number(points);

    // Every state is reset before the switch, so a model filled twice shows only the second mode's
    // settings.
    caption = range_dialog_caption;
    edits_enabled = true;
    limits_enabled = true;
    unit_visible = true;
    maximum_visible = true;
    points_visible = true;
    switch (m) {
    case 1:
        edits_enabled = false;
        break;
    case 2:
        caption = QStringLiteral("Angle range");
        unit_visible = false;
        break;
    case 3:
        caption = QStringLiteral("Spectral point");
        maximum_visible = false;
        points_visible = false;
        break;
    // Mode 0 and any unknown mode show and enable every control.
    default:
        break;
    }
    filled_ = {false, unit, x_min, x_max, points};
}

namespace {

// A limit as the grid stores it: a finite 4-byte float.
bool limit_from_text(const QString& text, float& value)
{
    int status = 0;
    const long double v = basics::text_to_real(text, status);
    if (status != 0)
        return false;
    // A text too large for a float, such as 1e39, becomes infinite here and is refused.
    value = float(v);
    return std::isfinite(value);
}

}  // namespace

range_choice range_dialog_model::validate() const
{
    range_choice c = filled_;
    bool ok = true;
    // Mode 3 reads only the minimum and mode 1 reads no number; the values not read keep what fill
    // stored.
    if (mode == 3) {
        ok = limit_from_text(Minimum_editor, c.minimum);
    } else if (mode != 1) {
        int status = 0;
        ok = limit_from_text(Minimum_editor, c.minimum) && limit_from_text(maximum_editor, c.maximum);
        c.points = basics::text_to_int(no_points_editor, status);
        // Limits are compared as the grid will hold them, so that equal floats never pass.
        ok = ok && status == 0 && c.points > 0 && c.points <= max_points && c.minimum < c.maximum;
    }
    if (!ok) {
        ui::show_message(range_dialog_error_message);
        c = filled_;
        return c;
    }
    // The unit is read from its text in every mode that passes, including mode 2, where the unit
    // list is hidden.
    c.unit = std::uint8_t(basics::unit_from_text(Unit_editor));
    c.accepted = true;
    return c;
}

range_choice run_range_dialog(int mode, float x_min, float x_max, int points, std::uint8_t unit, int decimals)
{
    range_dialog_model model;
    model.fill(mode, x_min, x_max, points, unit, decimals);
    // A cancelled dialog gives accepted false with the values passed in.
    if (!ui::services().run_dialog(model)) {
        range_choice c;
        c.unit = unit;
        c.minimum = x_min;
        c.maximum = x_max;
        c.points = points;
        return c;
    }
    return model.validate();
}

}  // namespace spectra
