#pragma once
// The agreement page shown before the setup's main page.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class Tlicence_agreement_form : public QDialog {
    Q_OBJECT
public:
    explicit Tlicence_agreement_form(QWidget* parent = nullptr);

    // True when the box is checked (whichever way the page was closed).
    bool accepted_by_user() const;
    static QString agreement_text();

    QLabel* heading = nullptr;
    QPlainTextEdit* agreement = nullptr;
    QCheckBox* accept_box = nullptr;
    QPushButton* start_button = nullptr;
};

namespace setup {
// Shows the page modally; false (after the refusal message) when it was not accepted.
bool run_licence_agreement(Tlicence_agreement_form& form);
}  // namespace setup
