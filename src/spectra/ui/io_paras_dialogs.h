#pragma once
// The number-format dialogs of the text exports, views of Tio_paras_1_model and
// Tio_paras_2_model. The controls carry their designed names as object names
// (columnsize, decimals, x_columnsize, x_decimals).

#include "spectra/io_paras_dialog_model.h"

#include <QDialog>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace spectra {

class Tio_paras_1 : public QDialog {
    Q_OBJECT
public:
    explicit Tio_paras_1(QWidget* parent = nullptr);

    // Shows the model modally, centred on the screen; the edit texts go back into the
    // model however the dialog closes. True when closed with OK.
    bool run(Tio_paras_1_model& model);

    QLabel* Label1 = nullptr;  // the explanation
    QLabel* columnsize_label = nullptr;
    QLineEdit* columnsize = nullptr;
    QLabel* decimals_label = nullptr;
    QLineEdit* decimals = nullptr;
    QPushButton* OK_button = nullptr;
    QPushButton* Cancel_button = nullptr;

protected:
    virtual void to_controls(const Tio_paras_1_model& model);
    virtual void from_controls(Tio_paras_1_model& model) const;
    QLineEdit* add_edit(int row, const QString& name, QLabel** label);

private:
    QGridLayout* grid_ = nullptr;
};

class Tio_paras_2 : public Tio_paras_1 {
    Q_OBJECT
public:
    explicit Tio_paras_2(QWidget* parent = nullptr);

    QLabel* x_columnsize_label = nullptr;
    QLineEdit* x_columnsize = nullptr;
    QLabel* x_decimals_label = nullptr;
    QLineEdit* x_decimals = nullptr;

protected:
    void to_controls(const Tio_paras_1_model& model) override;
    void from_controls(Tio_paras_1_model& model) const override;
};

// Offers both dialogs to ui::services().run_dialog; the program calls this once at start.
void register_io_dialogs();

}  // namespace spectra
