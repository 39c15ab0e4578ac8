/*
 * Builds Instalo's main page around a setup_page_model: the heading, the info text, three groups
 * of buttons and the log view. Every button except Exit runs one of the model's flows through run.
 * run disables the page while the flow runs, shows the message of an escaping std::exception, then
 * copies the model's enabled flags onto the buttons. Log lines reach the page through on_log,
 * which appends each line to info and scrolls to the end. FormCreate has the model apply its
 * control files first and then copies the results into the widgets.
 */
#include "setup/ui/setup_main_page.h"

#include "platform/ui_services.h"

#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <exception>

Tsetup_main_page::Tsetup_main_page(const QString& setup_folder, QWidget* parent)
    : QWidget(parent), model_(setup_folder)
{
    setObjectName(QStringLiteral("setup_main_page"));
    auto* layout = new QVBoxLayout(this);

    heading_label = new QLabel(this);
    QFont bold = heading_label->font();
    bold.setBold(true);
    heading_label->setFont(bold);
    layout->addWidget(heading_label);

    info_lines = new QPlainTextEdit(this);
    info_lines->setReadOnly(true);
    // Room for five lines of text plus 12 pixels for frame and margins; a line spacing of 16 gives
    // 92 pixels.
    info_lines->setFixedHeight(info_lines->fontMetrics().lineSpacing() * 5 + 12);
    layout->addWidget(info_lines);

    // Each button is connected to its slot here. Its text is set either just below or from the
    // captions in FormCreate.
    auto make_button = [this](void (Tsetup_main_page::*slot)()) {
        auto* b = new QPushButton(this);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    copy_button = make_button(&Tsetup_main_page::copy_buttonClick);
    register_button = make_button(&Tsetup_main_page::register_buttonClick);
    launch_button = make_button(&Tsetup_main_page::launch_buttonClick);
    help_shortcut_button = make_button(&Tsetup_main_page::help_shortcut_buttonClick);
    exit_button = make_button(&Tsetup_main_page::exit_buttonClick);
    update_button = make_button(&Tsetup_main_page::update_buttonClick);
    reregister_button = make_button(&Tsetup_main_page::reregister_buttonClick);
    backup_button = make_button(&Tsetup_main_page::backup_buttonClick);
    // These two captions are fixed, since caption_index has no entry for them.
    reregister_button->setText(QStringLiteral("Re-register components of current directory"));
    backup_button->setText(QStringLiteral("Generate backup folder"));

    auto* grid = new QGridLayout;
    new_installation_label = new QLabel(QStringLiteral("New installation:"), this);
    maintenance_label = new QLabel(QStringLiteral("Maintenance:"), this);
    backup_label = new QLabel(QStringLiteral("Backup:"), this);
    for (QLabel* l : {new_installation_label, maintenance_label, backup_label})
        l->setFont(bold);
    // The group headings span five columns, matching the five installation buttons in row 1 (copy,
    // register, launch, help shortcut, exit, in that order).
    grid->addWidget(new_installation_label, 0, 0, 1, 5);
    int column = 0;
    for (QPushButton* b : {copy_button, register_button, launch_button, help_shortcut_button, exit_button})
        grid->addWidget(b, 1, column++);
    grid->addWidget(maintenance_label, 2, 0, 1, 5);
    grid->addWidget(update_button, 3, 0);
    grid->addWidget(reregister_button, 3, 1, 1, 2);
    grid->addWidget(backup_label, 4, 0, 1, 5);
    grid->addWidget(backup_button, 5, 0);
    layout->addLayout(grid);

    info = new QPlainTextEdit(this);
    info->setReadOnly(true);
    info->setObjectName(QStringLiteral("info"));
    layout->addWidget(info, 1);

    // Set before FormCreate, so any line the model logs while it applies its control files already
    // reaches info. Moving the scroll bar to its maximum keeps the newest line in view.
    model_.on_log = [this](const QString& line) {
        info->appendPlainText(line);
        info->verticalScrollBar()->setValue(info->verticalScrollBar()->maximum());
    };
    FormCreate();
    resize(760, 600);
}

void Tsetup_main_page::FormCreate()
{
    model_.FormCreate();
    setWindowTitle(model_.caption);
    info_lines->setPlainText(model_.info_lines.join(QLatin1Char('\n')));
    using m = setup::setup_page_model;
    // captions is indexed by caption_index, so it needs at least caption_count (7) entries at this
    // point; the default list has exactly seven.
    heading_label->setText(model_.captions[m::heading_caption]);
    copy_button->setText(model_.captions[m::copy_caption]);
    register_button->setText(model_.captions[m::register_caption]);
    launch_button->setText(model_.captions[m::launch_caption]);
    help_shortcut_button->setText(model_.captions[m::help_caption]);
    exit_button->setText(model_.captions[m::exit_caption]);
    update_button->setText(model_.captions[m::update_caption]);
    // Run last so that the enabled states come from the flags the model has after applying its
    // files.
    show_state();
}

void Tsetup_main_page::show_state()
{
    register_button->setEnabled(model_.register_enabled);
    launch_button->setEnabled(model_.launch_enabled);
    help_shortcut_button->setEnabled(model_.help_shortcut_enabled);
}

void Tsetup_main_page::run(const std::function<void()>& flow)
{
    // No second flow may start from a click while dialogs of this one are open.
    setEnabled(false);
    try {
        flow();
    } catch (const std::exception& e) {
        // what() is read as local 8-bit text. Exceptions not derived from std::exception are not
        // caught here.
        ui::services().message(QString::fromLocal8Bit(e.what()));
    }
    // Enabling the page enables every button again, so show_state has to follow to disable the
    // ones the model's flags turn off.
    setEnabled(true);
    show_state();
}

void Tsetup_main_page::copy_buttonClick() { run([this] { model_.copy_action(); }); }
void Tsetup_main_page::register_buttonClick() { run([this] { model_.register_action(); }); }
void Tsetup_main_page::launch_buttonClick() { run([this] { model_.launch_program(); }); }
void Tsetup_main_page::help_shortcut_buttonClick() { run([this] { model_.help_shortcuts(); }); }
// Exit runs no model flow and closes the page directly.
void Tsetup_main_page::exit_buttonClick() { close(); }
void Tsetup_main_page::update_buttonClick() { run([this] { model_.update_action(); }); }
void Tsetup_main_page::reregister_buttonClick() { run([this] { model_.reregister_action(); }); }
void Tsetup_main_page::backup_buttonClick() { run([this] { model_.generate_backup(); }); }
