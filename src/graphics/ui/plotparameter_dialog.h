#pragma once
// The "2D graphics parameters" dialog: a view of plot_parameter_dialog_model. The
// controls carry their designed names as object names (title, x_minimum, y_log, ...).

#include "graphics/plot_parameter_dialog_model.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace graphics {

class Tplotparameter_dialog : public QDialog {
    Q_OBJECT
public:
    explicit Tplotparameter_dialog(QWidget* parent = nullptr);

    // The model the controls show; the dialog's own one until another is bound.
    void bind(plot_parameter_dialog_model* model);
    plot_parameter_dialog_model& model() { return *model_; }

    void copy_parameters(const xy_plotparameter_object& p);
    bool set_new_parameters(xy_plotparameter_object& p);
    void check_status();
    void load_buttonClick();
    void Save_buttonClick();

    // Shows the model modally, centred on the screen; the entries go back into the model
    // however the dialog closes. True when closed with OK.
    bool run(plot_parameter_dialog_model& model);

    struct axis_widgets {
        QGroupBox* panel = nullptr;
        QLineEdit* text = nullptr;
        QLineEdit* height = nullptr;
        QLineEdit* unit = nullptr;
        QLineEdit* factor = nullptr;
        QLineEdit* minimum = nullptr;
        QLineEdit* maximum = nullptr;
        QLineEdit* ticks = nullptr;
        QLineEdit* decimals = nullptr;
        QLineEdit* offset = nullptr;
        QLineEdit* length = nullptr;
        QCheckBox* log = nullptr;
        QLabel* factor_label = nullptr;
        QLabel* ticks_label = nullptr;
        QLabel* decimals_label = nullptr;
    };

    QLineEdit* title = nullptr;
    QLineEdit* title_height = nullptr;
    QLineEdit* Frame_mode = nullptr;
    QLineEdit* Line_mode = nullptr;
    QLineEdit* grid_line_mode = nullptr;
    QLineEdit* pen_data = nullptr;
    QLineEdit* pen_frame = nullptr;
    QLineEdit* pen_grid = nullptr;
    axis_widgets x_axis;
    axis_widgets y_axis;
    QPushButton* OK_button = nullptr;
    QPushButton* Cancel_button = nullptr;
    QPushButton* load_button = nullptr;
    QPushButton* Save_button = nullptr;

private:
    void build_axis(axis_widgets& w, const QString& prefix, const QString& caption);
    void to_controls();
    void from_controls();

    plot_parameter_dialog_model own_model_;
    plot_parameter_dialog_model* model_ = &own_model_;
};

// Offers the dialog to ui::services().run_dialog; the program calls this once at start.
// One dialog serves all reopenings of an edit loop (it lives as long as the model).
void register_plotparameter_dialog();

}  // namespace graphics
