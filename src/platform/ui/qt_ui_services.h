#pragma once
// The Qt face of the UI services: message boxes, input boxes, file and folder dialogs,
// and a registry through which the ui libraries of the subsystems offer their dialogs.

#include "platform/ui_services.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace ui {

using dialog_runner = std::function<bool(QWidget* parent, modal_dialog_model& model)>;

// Each ui library registers the dialogs it implements (by model kind).
void register_dialog(const QString& kind, dialog_runner runner);
bool has_dialog(const QString& kind);
// The usual registration: a Dialog made on the parent runs a model of type Model (found by
// its dialog_kind) with Dialog::run(Model&).
template <class Dialog, class Model>
void register_dialog_class()
{
    register_dialog(QString::fromLatin1(Model::dialog_kind), [](QWidget* parent, modal_dialog_model& m) {
        auto* model = dynamic_cast<Model*>(&m);
        if (!model)
            return false;
        Dialog dialog(parent);
        return dialog.run(*model);
    });
}

// Qt's own texts (standard buttons, file and folder dialogs) in the program's language:
// "de" loads Qt's German translations from Qt's translations folder; any other language
// returns to Qt's English. True when Qt's texts are now in that language.
bool use_qt_translations(const QString& language);

// "Text|*.txt|All files|*.*" -> "Text (*.txt);;All files (*.*)"
QString qt_filter(const QString& designed_filter);
// Index (from 1) of a Qt name filter within the designed filter.
int filter_index_of(const QString& designed_filter, const QString& qt_selected);

class qt_ui_services : public ui_services {
public:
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
    void set_busy(bool on) override;

private:
    QWidget* parent() const;
    std::optional<file_choice> file_dialog(const file_dialog_spec& spec, bool save);
    int busy_depth_ = 0;
};

}  // namespace ui
