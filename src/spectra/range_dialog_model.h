#pragma once
// The "Spectral range" dialog (Trange_dialog) without its window: control texts, which
// controls show in a mode, the checks on OK, and the whole run through
// ui::services().run_dialog. The window lives in spectra/ui.

#include "platform/ui_services.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace spectra {

inline const QString range_dialog_caption = QStringLiteral("Spectral range");
inline const QString range_dialog_error_message = QStringLiteral("Error in dialog parameters");

// What the dialog hands back. Values the mode does not read keep the ones it was
// filled with.
struct range_choice {
    bool accepted = false;
    std::uint8_t unit = 5;
    float minimum = 0;
    float maximum = 0;
    int points = 0;
};

class range_dialog_model : public ui::modal_dialog_model {
public:
    static constexpr const char* dialog_kind = "Trange_dialog";
    const char* kind() const override { return dialog_kind; }

    // Most points a range may ask for (keeps a typing slip from exhausting memory).
    static constexpr int max_points = 10'000'000;

    // The unit list: "1/cm", "nm", "eV", "micron", "THz", "None".
    static QStringList unit_items();

    // Modes: 0 everything, 1 only the unit, 2 angle range (no unit), 3 one spectral point.
    int mode = 0;
    QString caption = range_dialog_caption;

    // Control texts, in and out.
    QString Minimum_editor;
    QString maximum_editor;
    QString no_points_editor;
    QString Unit_editor;  // the unit list's text

    // How the controls show (set by fill, free for other users of the form).
    bool edits_enabled = true;         // Minimum_editor, maximum_editor, no_points_editor
    bool limits_enabled = true;        // Minimum_editor and maximum_editor besides that
    bool unit_visible = true;          // Unit_editor and its label Label4
    bool maximum_visible = true;
    bool points_visible = true;

    // Fills the texts from a range (minimum and maximum with width 10 and decimals + 2
    // decimals) and sets the controls for the mode.
    void fill(int mode, float x_min, float x_max, int points, std::uint8_t unit, int decimals);

    // The checks after OK; shows "Error in dialog parameters" when one fails.
    // Starts from the values the model was filled with.
    range_choice validate() const;

private:
    range_choice filled_;
};

// Fills the model, runs it modally through the UI services and checks it on OK.
range_choice run_range_dialog(int mode, float x_min, float x_max, int points, std::uint8_t unit,
                              int decimals);

}  // namespace spectra
