#pragma once
// The "2D graphics parameters" dialog without its window: the texts of its controls,
// the conversions between them and a plot parameter record, the logarithmic switches,
// *.2d files, and the edit loop that objects run. The window (graphics/ui) shows a
// model through ui::services().run_dialog; tests and tracto-cli use it headless.

#include "graphics/plot_parameters.h"
#include "platform/ui_services.h"

#include <QString>

#include <memory>

namespace graphics {

// The controls of one axis panel ("x-axis" or "y-axis"); the names of the designed
// controls are x_ or y_ followed by the member name.
struct axis_controls {
    QString text;
    QString height;
    QString unit;
    QString factor;
    QString minimum;
    QString maximum;
    QString ticks;
    QString decimals;
    QString offset;
    QString length;
    bool log = false;  // "logarithmic scale"
    // Set by check_status.
    bool decimals_visible = true;
    bool factor_visible = true;
    bool ticks_visible = true;
};

class plot_parameter_dialog_model : public ui::modal_dialog_model {
public:
    static constexpr const char* dialog_kind = "plot_parameters";
    const char* kind() const override { return dialog_kind; }

    QString title;
    QString title_height;
    QString Frame_mode;
    QString Line_mode;
    QString grid_line_mode;
    QString pen_data;
    QString pen_frame;
    QString pen_grid;
    axis_controls x;
    axis_controls y;

    // Fills the controls from the record, then check_status.
    void copy_parameters(const xy_plotparameter_object& p);
    // Reads the controls into the record, writing each field as it converts; true when
    // every conversion succeeded and each axis has minimum != maximum. The record keeps
    // what was written even when the result is false.
    bool set_new_parameters(xy_plotparameter_object& p) const;
    // Hides or shows decimals, unit factor and tick spacing by the logarithmic boxes and
    // turns the decimals text into its logarithmic or linear form.
    void check_status();
    // *.2d files: one 2380-byte block.
    void load_buttonClick();
    void Save_buttonClick();

    // Whatever window shows this model; kept across the reopenings of one edit loop and
    // freed with the model.
    class view {
    public:
        virtual ~view() = default;
    };
    std::unique_ptr<view> window;
};

// Texts of the dialog.
inline const QString plot_parameter_dialog_caption = QStringLiteral("2D graphics parameters");
inline const QString plot_parameter_error_message =
    QStringLiteral("Error in graphics parameters - please correct!");

// The edit loop of the objects: shows the dialog filled from `current` until its
// entries are valid or it is cancelled. OK writes the entries into `current` (also when
// they are invalid; the dialog then reopens after the error message); on leaving,
// `saved` becomes a copy of `current`. The caller redraws.
void edit_plotparameters(xy_plotparameter_object& current, xy_plotparameter_object& saved);

}  // namespace graphics
