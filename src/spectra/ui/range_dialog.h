#pragma once
// The "Spectral range" dialog: a view of range_dialog_model. The controls carry their
// designed names as object names (Minimum_editor, maximum_editor, no_points_editor,
// Unit_editor, Label4).

#include "spectra/range_dialog_model.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace spectra {

class Trange_dialog : public QDialog {
    Q_OBJECT
public:
    explicit Trange_dialog(QWidget* parent = nullptr);

    // Shows the model modally, centred on the main window (or the screen); the texts go
    // back into the model however the dialog closes. True when closed with OK.
    bool run(range_dialog_model& model);

    QLineEdit* Minimum_editor = nullptr;
    QLineEdit* maximum_editor = nullptr;
    QLineEdit* no_points_editor = nullptr;
    QComboBox* Unit_editor = nullptr;
    QLabel* Label1 = nullptr;  // "Minimum"
    QLabel* Label2 = nullptr;  // "Maximum"
    QLabel* Label3 = nullptr;  // "Number of points"
    QLabel* Label4 = nullptr;  // "Unit"
    QPushButton* OK_button = nullptr;
    QPushButton* Cancel_button = nullptr;

private:
    void to_controls(const range_dialog_model& model);
    void from_controls(range_dialog_model& model) const;
};

}  // namespace spectra
