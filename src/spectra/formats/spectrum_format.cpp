/*
 * Bridges the format readers to the spectrum. `ui_questions` answers with dialogs and
 * `preset_answers` answers with presets. `import_from_file` and `import_from_bytes` run a format's
 * `read` and pass its `import_data` to `apply`, as does `apply_import`. `apply` fills the spectrum
 * in a fixed order: it moves the values in when it may, sets the grid and unit, then texts and
 * names, overlays the non-NaN values, shows the messages, and returns the reader's status.
 */
#include "spectra/formats/spectrum_format.h"

#include "platform/ui_services.h"
#include "spectra/formats/format_helpers.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace spectra {

namespace {
// A new spectrum's y axis text.
const QString default_y_axis_text = QStringLiteral("y-axis");
}  // namespace

QString ui_questions::input(const QString& caption, const QString& prompt, const QString& preset)
{
    // A cancelled input box returns the preset.
    return ui::services().input_box(caption, prompt, preset).value_or(preset);
}

int ui_questions::choose(const QString& caption, const QString& prompt, const QStringList& items, int current)
{
    // The selection dialog has no cancel path: closing it keeps the current item.
    return ui::services().choose_item(caption, prompt, items, current).value_or(current);
}

QString preset_answers::input(const QString&, const QString&, const QString& preset)
{
    // `asked` counts the questions that were answered with their preset.
    ++asked;
    return preset;
}

int preset_answers::choose(const QString&, const QString&, const QStringList&, int current)
{
    ++asked;
    return current;
}

namespace {

// movable: data's values, which may be taken. Values that cover the whole new grid with
// no NaN leave nothing of the old ones: then they are moved in rather than copied, so
// that a file import holds them once.
import_result apply(nv_generic_y_field& s, const import_data& data, std::vector<float>* movable)
{
    // Taken before the values may be moved away, so moved-in values still get the default y axis
    // text below.
    const bool has_values = !data.values.empty();
    // Moving needs a positive point count equal to the values' size and no NaN among them.
    if (movable && data.points && *data.points > 0 && movable->size() == std::size_t(*data.points) &&
        std::none_of(movable->begin(), movable->end(), [](float v) { return std::isnan(v); })) {
        s.values = std::move(*movable);
        // Empties `data.values`, which callers pass as `movable`, so the overlay below copies
        // nothing a second time.
        movable->clear();
    }
    // With all three values, the grid is set in one call, and a missing unit falls back to the
    // spectrum's current one. Otherwise each field given is set on its own.
    if (data.through_set_grid && data.points && data.x_min && data.x_max) {
        s.set_grid(*data.points, data.unit.value_or(s.spectral_unit), *data.x_min, *data.x_max);
    } else {
        if (data.points)
            s.set_number_of_points(*data.points);
        if (data.x_min)
            s.x_min = *data.x_min;
        if (data.x_max)
            s.x_max = *data.x_max;
        if (data.unit) {
            s.spectral_unit = *data.unit;
            // Runs before the explicit texts below, so a reader's `x_axis_text` (such as "Raman
            // shift") wins over the unit's default.
            s.set_axis_texts_from_unit();
        }
    }
    if (data.comment)
        s.comment = *data.comment;
    if (data.sample_name)
        s.sample_name = *data.sample_name;
    if (data.chemist_name)
        s.chemist_name = *data.chemist_name;
    if (data.sample_form)
        s.sample_form = *data.sample_form;
    if (data.x_axis_text)
        s.plot_parameters.x_axis.axis_text = *data.x_axis_text;
    if (data.x_unit_text)
        s.plot_parameters.x_axis.unit_text = *data.x_unit_text;
    if (data.y_axis_text) {
        s.plot_parameters.y_axis.axis_text = *data.y_axis_text;
        // A y text without a unit text clears the old unit text.
        s.plot_parameters.y_axis.unit_text = data.y_unit_text.value_or(QString());
    } else if (has_values) {
        // Values without a y text get "y-axis" and no unit.
        s.plot_parameters.y_axis.axis_text = default_y_axis_text;
        s.plot_parameters.y_axis.unit_text.clear();
    }
    // Only up to the shorter length is copied, and NaN entries keep the earlier value. Example: 80
    // values on a 100-point grid set the first 80.
    const std::size_t taken = std::min(data.values.size(), s.values.size());
    for (std::size_t i = 0; i < taken; ++i)
        if (!std::isnan(data.values[i]))
            s.values[i] = data.values[i];
    if (data.mark_changed)
        s.changed = 1;
    // Messages are shown whatever the status.
    for (const QString& m : data.messages)
        ui::show_message(m);
    return data.status;
}

}  // namespace

import_result apply_import(nv_generic_y_field& s, const import_data& data)
{
    return apply(s, data, nullptr);
}

import_result import_from_bytes(nv_generic_y_field& s, const spectrum_format& format, QByteArrayView bytes,
                                const import_options& options, import_questions& questions)
{
    // A format without a reader imports nothing.
    if (!format.read)
        return import_result::unsupported;
    import_data data = format.read(bytes, options, questions);
    return apply(s, data, &data.values);
}

import_result import_from_file(nv_generic_y_field& s, const spectrum_format& format, const QString& file_name,
                               import_options options)
{
    if (!format.read)
        return import_result::unsupported;
    // Held until the function returns, so it spans reading, parsing and applying.
    std::unique_ptr<busy_cursor> busy;
    if (format.cursor == import_cursor::wait)
        busy = std::make_unique<busy_cursor>();
    QByteArray bytes;
    if (!read_whole_file(file_name, bytes))
        return import_result::unreadable;
    // `options` is a copy, so the file name is added for this import only.
    options.file_name = file_name;
    ui_questions questions;
    import_data data = format.read(bytes, options, questions);
    // Frees the file's bytes before `apply`.
    bytes = QByteArray();
    const import_result r = apply(s, data, &data.values);
    // Formats with this setting turn the busy state off only after the spectrum is filled.
    if (format.cursor == import_cursor::arrow_at_end)
        ui::services().set_busy(false);
    return r;
}

}  // namespace spectra
