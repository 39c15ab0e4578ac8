#pragma once
// The column dialogs of the complex field's text exports, views of
// Tcomp_field_export_dialog_model and Ttable_export_dialog_model. The controls carry
// their designed names as object names (x_columnsize, x_decimals, real_columnsize,
// real_decimals, columnsize, decimals, comment_editor).

#include "optics/export_dialog_model.h"

#include <QDialog>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace optics {

class Tcomp_field_export_dialog : public QDialog {
    Q_OBJECT
public:
    explicit Tcomp_field_export_dialog(QWidget* parent = nullptr);

    // Shows the model modally, centred on the screen; the edit texts go back into the
    // model however the dialog closes. True when closed with OK.
    bool run(Tcomp_field_export_dialog_model& model);

    QLabel* Label1 = nullptr;  // the explanation
    QLabel* size_label = nullptr;
    QLabel* decimals_label = nullptr;
    QLabel* x_column_label = nullptr;
    QLineEdit* x_columnsize = nullptr;
    QLineEdit* x_decimals = nullptr;
    QLabel* column_label = nullptr;
    QLineEdit* columnsize = nullptr;
    QLineEdit* decimals = nullptr;
    QLabel* comment_label = nullptr;
    QLineEdit* comment_editor = nullptr;
    QPushButton* OK_button = nullptr;
    QPushButton* Cancel_button = nullptr;

protected:
    virtual void to_controls(const Tcomp_field_export_dialog_model& model);
    virtual void from_controls(Tcomp_field_export_dialog_model& model) const;
    // A column of the grid: its head above a width and a decimals edit.
    void add_column(int column, const QString& name, QLabel*& head, QLineEdit*& width, QLineEdit*& decimals_edit);

private:
    QGridLayout* grid_ = nullptr;
};

class Ttable_export_dialog : public Tcomp_field_export_dialog {
    Q_OBJECT
public:
    explicit Ttable_export_dialog(QWidget* parent = nullptr);

    QLabel* real_column_label = nullptr;
    QLineEdit* real_columnsize = nullptr;
    QLineEdit* real_decimals = nullptr;

protected:
    void to_controls(const Tcomp_field_export_dialog_model& model) override;
    void from_controls(Tcomp_field_export_dialog_model& model) const override;
};

// Offers both dialogs to ui::services().run_dialog; the program calls this once at start.
void register_optics_dialogs();

}  // namespace optics
