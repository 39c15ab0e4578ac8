#pragma once
// Instalo's main page: info text, the buttons of installation, maintenance and backup,
// and the log. The flows themselves are in setup::setup_page_model.

#include "setup/setup_page_model.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class Tsetup_main_page : public QWidget {
    Q_OBJECT
public:
    explicit Tsetup_main_page(const QString& setup_folder, QWidget* parent = nullptr);

    setup::setup_page_model& model() { return model_; }

    QLabel* heading_label = nullptr;
    QPlainTextEdit* info_lines = nullptr;
    QLabel* new_installation_label = nullptr;
    QLabel* maintenance_label = nullptr;
    QLabel* backup_label = nullptr;
    QPlainTextEdit* info = nullptr;  // the log
    QPushButton* copy_button = nullptr;
    QPushButton* register_button = nullptr;
    QPushButton* launch_button = nullptr;
    QPushButton* help_shortcut_button = nullptr;
    QPushButton* exit_button = nullptr;
    QPushButton* update_button = nullptr;
    QPushButton* reregister_button = nullptr;
    QPushButton* backup_button = nullptr;

public slots:
    void copy_buttonClick();
    void register_buttonClick();
    void launch_buttonClick();
    void help_shortcut_buttonClick();
    void exit_buttonClick();
    void update_buttonClick();
    void reregister_buttonClick();
    void backup_buttonClick();

private:
    void FormCreate();
    // Runs one flow with the buttons locked, then shows the page's state.
    void run(const std::function<void()>& flow);
    void show_state();

    setup::setup_page_model model_;
};
