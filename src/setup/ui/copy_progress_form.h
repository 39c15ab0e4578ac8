#pragma once
// The progress window of folder copies.

#include "setup/setup_files.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class Tcopy_progress_form : public QDialog, public setup::copy_progress {
    Q_OBJECT
public:
    explicit Tcopy_progress_form(QWidget* parent = nullptr);

    void start(const QString& source, const QString& destination, int files) override;
    bool advance(const QString& file, int files_done) override;
    void finish() override;
    // Closing the window (or Escape) cancels the copy like the button.
    void reject() override { cancelled_ = true; }

    QLabel* from_label = nullptr;
    QLabel* to_label = nullptr;
    QLabel* file_label = nullptr;
    QProgressBar* bar = nullptr;
    QPushButton* cancel_button = nullptr;

private:
    bool cancelled_ = false;
};
