/*
 * Implements the UI services with Qt widgets: message and question boxes, text and list prompts,
 * folder and file dialogs, and a registry keyed by kind through which run_dialog hands a model to
 * the dialog a subsystem registered. Every dialog is parented to the active window. qt_filter
 * turns designed filters of the form description|patterns into Qt name filters, and
 * filter_index_of maps a Qt filter back to a 1-based index; file_dialog uses both to preselect a
 * filter and to report the chosen one. Prompts push an arrow cursor for their duration, and
 * set_busy counts nested calls so that only the outermost pair changes the cursor.
 */
#include "platform/ui/qt_ui_services.h"

#include <QApplication>
#include <QCoreApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

namespace ui {

// Only one Qt translator is held at a time: each call first removes and deletes the previous one,
// so translators never stack. "en" stops there and uses Qt's built-in English. Any other code
// tries qtbase_<code> from Qt's translations folder; if loading or installing fails, no translator
// is left and the result is false.
bool use_qt_translations(const QString& language)
{
    static QTranslator* qt_texts = nullptr;
    if (qt_texts) {
        QCoreApplication::removeTranslator(qt_texts);
        delete qt_texts;
        qt_texts = nullptr;
    }
    if (language == QLatin1String("en"))
        return true;
    auto* t = new QTranslator;
    if (!t->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(t)) {
        delete t;
        return false;
    }
    qt_texts = t;
    return true;
}

namespace {
// The registry is built on first use, so register_dialog can be called from any library before
// run_dialog without depending on the order of static initialisation.
QHash<QString, dialog_runner>& registry()
{
    static QHash<QString, dialog_runner> r;
    return r;
}

// The arrow over a question asked while an import shows the wait cursor; the wait
// cursor again once it is answered.
class arrow_while_asking {
public:
    arrow_while_asking() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
    // Pops only the arrow it pushed, so an outer wait cursor from set_busy shows again.
    ~arrow_while_asking() { QApplication::restoreOverrideCursor(); }
    arrow_while_asking(const arrow_while_asking&) = delete;
    arrow_while_asking& operator=(const arrow_while_asking&) = delete;
};

// Splits at each '|' into alternating description and pattern parts, with no trimming.
QStringList designed_pairs(const QString& designed_filter)
{
    return designed_filter.split(QLatin1Char('|'));
}
}  // namespace

// A later registration of the same kind replaces the earlier runner.
void register_dialog(const QString& kind, dialog_runner runner) { registry().insert(kind, std::move(runner)); }

bool has_dialog(const QString& kind) { return registry().contains(kind); }

QString qt_filter(const QString& designed_filter)
{
    const QStringList parts = designed_pairs(designed_filter);
    QStringList out;
    // Walks the parts in pairs and drops a trailing description that has no patterns. Example:
    // "Text|*.txt;*.asc" gives "Text (*.txt *.asc)", because the semicolons become the spaces Qt
    // expects between patterns.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts[i] + QStringLiteral(" (") + patterns + QStringLiteral(")");
    }
    return out.join(QStringLiteral(";;"));
}

// Rebuilds the Qt filters and looks up the selected one by its exact text; an unknown or empty
// selection counts as entry 1. Example: in "Text (*.txt);;All files (*.*)", "All files (*.*)" sits
// at position 1 and yields 2.
int filter_index_of(const QString& designed_filter, const QString& qt_selected)
{
    const QStringList all = qt_filter(designed_filter).split(QStringLiteral(";;"));
    const int i = all.indexOf(qt_selected);
    return i < 0 ? 1 : i + 1;
}

// When no window is active this is null, and the dialogs are shown without a parent.
QWidget* qt_ui_services::parent() const { return QApplication::activeWindow(); }

void qt_ui_services::message(const QString& text, const QString& caption)
{
    // An empty caption falls back to the application name, as in question.
    QMessageBox box(QMessageBox::NoIcon, caption.isEmpty() ? QApplication::applicationName() : caption,
                    text, QMessageBox::Ok, parent());
    box.exec();
}

answer qt_ui_services::question(const QString& text, const QString& caption, buttons b,
                                answer default_answer)
{
    QMessageBox::StandardButtons set;
    switch (b) {
    case buttons::yes_no: set = QMessageBox::Yes | QMessageBox::No; break;
    case buttons::yes_no_cancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case buttons::ok_cancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    }
    QMessageBox box(QMessageBox::Question, caption.isEmpty() ? QApplication::applicationName() : caption,
                    text, set, parent());
    switch (default_answer) {
    case answer::yes: box.setDefaultButton(QMessageBox::Yes); break;
    case answer::no: box.setDefaultButton(QMessageBox::No); break;
    case answer::ok: box.setDefaultButton(QMessageBox::Ok); break;
    case answer::cancel: box.setDefaultButton(QMessageBox::Cancel); break;
    }
    // Escape, closing the box, or any unmapped result ends as cancel.
    switch (box.exec()) {
    case QMessageBox::Yes: return answer::yes;
    case QMessageBox::No: return answer::no;
    case QMessageBox::Ok: return answer::ok;
    default: return answer::cancel;
    }
}

std::optional<QString> qt_ui_services::input_box(const QString& caption, const QString& prompt,
                                                 const QString& preset)
{
    arrow_while_asking arrow;
    bool ok = false;
    // ok stays false when the dialog is cancelled, which is reported as no value; an accepted
    // empty text is still returned.
    QString t = QInputDialog::getText(parent(), caption, prompt, QLineEdit::Normal, preset, &ok);
    if (!ok)
        return std::nullopt;
    return t;
}

std::optional<int> qt_ui_services::choose_item(const QString& caption, const QString& prompt,
                                               const QStringList& items, int current)
{
    // The selection dialogs have no cancel path: either button closes the dialog with
    // the entry selected in the list (found by position, so equal entries stay apart).
    arrow_while_asking arrow;
    QDialog d(parent());
    d.setWindowTitle(caption);
    d.setModal(true);
    auto* layout = new QVBoxLayout(&d);
    auto* label = new QLabel(prompt, &d);
    label->setObjectName(QStringLiteral("choose_label"));
    layout->addWidget(label);
    auto* list = new QComboBox(&d);
    list->setObjectName(QStringLiteral("choose_list"));
    list->addItems(items);
    list->setEditable(false);
    // An out-of-range current selects the first entry, or nothing for an empty list; an empty
    // selection is the only case that yields no value.
    list->setCurrentIndex(current >= 0 && current < items.size() ? current : (items.isEmpty() ? -1 : 0));
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    // The button texts are set literally, so they stay English whatever Qt translation is loaded.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    layout->addWidget(buttons);
    d.exec();
    const int selected = list->currentIndex();
    if (selected < 0)
        return std::nullopt;
    return selected;
}

std::optional<QString> qt_ui_services::choose_folder(const QString& caption, const QString& start)
{
    // Qt returns an empty path on cancel, and that becomes no value.
    QString f = QFileDialog::getExistingDirectory(parent(), caption, start);
    if (f.isEmpty())
        return std::nullopt;
    return f;
}

std::optional<file_choice> qt_ui_services::file_dialog(const file_dialog_spec& spec, bool save)
{
    QFileDialog d(parent(), spec.title);
    d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Qt's own overwrite question is suppressed when the spec does not ask for one.
    d.setOption(QFileDialog::DontConfirmOverwrite, !spec.overwrite_prompt);
    const QString filter = qt_filter(spec.filter);
    if (!filter.isEmpty()) {
        const QStringList filters = filter.split(QStringLiteral(";;"));
        d.setNameFilters(filters);
        // spec.filter_index counts from 1; an index out of range leaves Qt's default selection.
        const int i = spec.filter_index - 1;
        if (i >= 0 && i < filters.size())
            d.selectNameFilter(filters[i]);
    }
    if (save) {
        // A name typed without an extension gets the chosen type's, so that the
        // overwrite question is asked about the file that will be written.
        const auto follow_filter = [&d, &spec](const QString& selected) {
            d.setDefaultSuffix(save_extension(spec, filter_index_of(spec.filter, selected)));
        };
        // The suffix is applied once for the initial filter and again each time the filter
        // changes.
        follow_filter(d.selectedNameFilter());
        QObject::connect(&d, &QFileDialog::filterSelected, &d, follow_filter);
    } else {
        // In an open dialog the suffix comes from default_extension, which may be given bare or as
        // "*.ext".
        QString ext = spec.default_extension;
        if (ext.startsWith(QStringLiteral("*.")))
            ext = ext.mid(2);
        if (!ext.isEmpty())
            d.setDefaultSuffix(ext);
    }
    QFileInfo preset(spec.file_name);
    // An explicit folder wins; otherwise the preset's folder is used only when the name contains a
    // path and that folder exists.
    if (!spec.folder.isEmpty())
        d.setDirectory(spec.folder);
    else if (!spec.file_name.isEmpty() && preset.dir().exists() && spec.file_name.contains(QLatin1Char('/')))
        d.setDirectory(preset.absolutePath());
    // A wildcard preset such as "*.txt" is not placed in the name field.
    if (!spec.file_name.isEmpty() && !preset.fileName().contains(QLatin1Char('*')))
        d.selectFile(preset.fileName());
    // Only the first selected file is returned, and the filter is reported as its 1-based index
    // within the designed filter.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return std::nullopt;
    return file_choice{d.selectedFiles().first(), filter_index_of(spec.filter, d.selectedNameFilter())};
}

std::optional<file_choice> qt_ui_services::open_file(const file_dialog_spec& spec) { return file_dialog(spec, false); }

std::optional<file_choice> qt_ui_services::save_file(const file_dialog_spec& spec) { return file_dialog(spec, true); }

bool qt_ui_services::run_dialog(modal_dialog_model& model)
{
    // The model's kind is the registry key; with no registered runner the dialog is reported as
    // not run.
    auto it = registry().find(QString::fromLatin1(model.kind()));
    if (it == registry().end())
        return false;
    return it.value()(parent(), model);
}

// Nested calls are counted: the wait cursor is pushed on the first on and restored on the matching
// last off, and an off with no pending on is ignored.
void qt_ui_services::set_busy(bool on)
{
    if (on) {
        if (busy_depth_++ == 0)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (busy_depth_ > 0 && --busy_depth_ == 0) {
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace ui
