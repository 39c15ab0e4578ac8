#pragma once
// The one door through which models reach the user. Tracto and Instalo install the
// Qt implementation, tests a scripted one, tracto-cli a non-interactive one.

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace ui {

enum class answer { yes, no, cancel, ok };

// Which buttons a question offers.
enum class buttons { yes_no, yes_no_cancel, ok_cancel };

struct file_dialog_spec {
    QString title;
    QString filter;             // "Text|*.txt|All files|*.*" in the designed form
    int filter_index = 1;       // counted from 1, as the designed dialogs count
    QString default_extension;  // without the point, e.g. "v98"
    QString file_name;          // preset name (may hold a folder)
    QString folder;             // start folder
    bool overwrite_prompt = false;
};

struct file_choice {
    QString file_name;
    int filter_index = 1;
};

// The extension a save dialog appends to a name typed without one: the first pattern's of
// the chosen filter entry, or the default extension when that entry takes any file.
QString save_extension(const file_dialog_spec& spec, int filter_index);

// Makes a save dialog's answer agree with the file type written: a name without an
// extension gets the chosen entry's (see save_extension); an extension that belongs to
// another entry of the list chooses that entry. Other names are kept as typed.
file_choice resolve_save_choice(const file_dialog_spec& spec, const file_choice& typed);

// A modal dialog of the system's own (range, export formats, plot parameters, ...).
// The model carries the values in and out; kind() names it for the registry.
class modal_dialog_model {
public:
    virtual ~modal_dialog_model() = default;
    virtual const char* kind() const = 0;
};

class ui_services {
public:
    virtual ~ui_services() = default;

    virtual void message(const QString& text, const QString& caption = QString()) = 0;
    virtual answer question(const QString& text, const QString& caption, buttons b,
                            answer default_answer) = 0;
    // An input box; nullopt when cancelled.
    virtual std::optional<QString> input_box(const QString& caption, const QString& prompt,
                                             const QString& preset) = 0;
    // A selection dialog with one drop-down list, OK and Cancel; the index (from 0)
    // selected when it closed, by either button (nullopt only when nothing was selected).
    virtual std::optional<int> choose_item(const QString& caption, const QString& prompt,
                                           const QStringList& items, int current) = 0;
    virtual std::optional<QString> choose_folder(const QString& caption, const QString& start) = 0;
    virtual std::optional<file_choice> open_file(const file_dialog_spec& spec) = 0;
    virtual std::optional<file_choice> save_file(const file_dialog_spec& spec) = 0;
    // Runs one of the system's own dialogs; true when it was closed with OK.
    virtual bool run_dialog(modal_dialog_model& model) = 0;
    virtual void set_busy(bool) {}
};

// The instance that serves the calling thread: the one a scoped_services of this thread
// installed, else the program-wide one. Never null: a non-interactive one serves until a
// program installs its own.
ui_services& services();
// Installs s as the program-wide instance (the caller keeps ownership) and returns the
// previous one.
ui_services* install(ui_services* s);
// Installs s for the calling thread only (null: the program-wide one serves it again) and
// returns the thread's previous one. Lets several threads read files at once, each with its
// own answers and messages (the Python module).
ui_services* install_for_thread(ui_services* s);

// Shorthands for the frequent calls.
inline void show_message(const QString& text) { services().message(text); }
// Every save dialog goes through here, so the file's name and type agree.
std::optional<file_choice> choose_save_file(const file_dialog_spec& spec);

// The busy (wait) cursor for the lifetime of a scope.
class busy_cursor {
public:
    busy_cursor() { services().set_busy(true); }
    ~busy_cursor() { services().set_busy(false); }
    busy_cursor(const busy_cursor&) = delete;
    busy_cursor& operator=(const busy_cursor&) = delete;
};

// Messages to standard error; questions take their default answer; input boxes keep the
// preset; choices keep the current item; file dialogs use a preset name when one is set;
// dialogs of the system are accepted as they stand.
class noninteractive_ui_services : public ui_services {
public:
    void message(const QString& text, const QString& caption) override;
    answer question(const QString& text, const QString& caption, buttons b,
                    answer default_answer) override;
    std::optional<QString> input_box(const QString&, const QString&, const QString& preset) override;
    std::optional<int> choose_item(const QString&, const QString&, const QStringList&,
                                   int current) override;
    std::optional<QString> choose_folder(const QString&, const QString&) override;
    std::optional<file_choice> open_file(const file_dialog_spec& spec) override;
    std::optional<file_choice> save_file(const file_dialog_spec& spec) override;
    bool run_dialog(modal_dialog_model&) override { return true; }

    // Names handed out by the next file dialogs, in order (tracto-cli sets them).
    std::deque<QString> next_files;
    bool quiet = false;
};

// Records every interaction and answers from a queue. Anything asked that the queue
// does not expect is recorded in `unexpected` and answered as cancelled, so a test can
// fail on it.
class scripted_ui_services : public ui_services {
public:
    struct step {
        enum kind_t { question, input, choice, folder, open, save, dialog } kind;
        answer reply = answer::cancel;
        std::optional<QString> text;  // input, folder, open, save: nullopt cancels
        std::optional<int> index;     // choice; filter index for open/save
        std::function<bool(modal_dialog_model&)> on_dialog;  // dialog
        QString dialog_kind;          // dialog: expected kind (empty: any)
    };

    void message(const QString& text, const QString& caption) override;
    answer question(const QString& text, const QString& caption, buttons b,
                    answer default_answer) override;
    std::optional<QString> input_box(const QString& caption, const QString& prompt,
                                     const QString& preset) override;
    std::optional<int> choose_item(const QString& caption, const QString& prompt,
                                   const QStringList& items, int current) override;
    std::optional<QString> choose_folder(const QString& caption, const QString& start) override;
    std::optional<file_choice> open_file(const file_dialog_spec& spec) override;
    std::optional<file_choice> save_file(const file_dialog_spec& spec) override;
    bool run_dialog(modal_dialog_model& model) override;

    // Queue helpers.
    void expect_question(answer a) { steps.push_back({step::question, a, {}, {}, {}, {}}); }
    void expect_input(std::optional<QString> t) { steps.push_back({step::input, answer::ok, t, {}, {}, {}}); }
    void expect_choice(std::optional<int> i) { steps.push_back({step::choice, answer::ok, {}, i, {}, {}}); }
    void expect_folder(std::optional<QString> f) { steps.push_back({step::folder, answer::ok, f, {}, {}, {}}); }
    void expect_open(std::optional<QString> f, int filter_index = 1) {
        steps.push_back({step::open, answer::ok, f, filter_index, {}, {}});
    }
    void expect_save(std::optional<QString> f, int filter_index = 1) {
        steps.push_back({step::save, answer::ok, f, filter_index, {}, {}});
    }
    void expect_dialog(std::function<bool(modal_dialog_model&)> f, QString kind = {}) {
        steps.push_back({step::dialog, answer::ok, {}, {}, std::move(f), std::move(kind)});
    }

    std::deque<step> steps;
    QStringList messages;          // texts of message boxes, in order
    QStringList log;               // every interaction, one line each
    QStringList unexpected;        // interactions nobody expected
    QList<file_dialog_spec> file_dialogs;  // specs of the file dialogs shown

private:
    std::optional<step> take(step::kind_t k, const QString& what);
};

// Installs a service for the lifetime of a scope, for the thread that runs it, and
// restores the previous one.
class scoped_services {
public:
    explicit scoped_services(ui_services* s) : previous_(install_for_thread(s)) {}
    ~scoped_services() { install_for_thread(previous_); }
    scoped_services(const scoped_services&) = delete;
    scoped_services& operator=(const scoped_services&) = delete;

private:
    ui_services* previous_;
};

}  // namespace ui
