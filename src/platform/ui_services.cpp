/*
 * Decides which UI services answer requests and supplies two that need no screen. services()
 * prefers an instance installed for the current thread, then the process-wide one, then a built-in
 * non-interactive instance; install and install_for_thread both return the previous pointer so the
 * caller can restore it. Save dialogs go through choose_save_file, which passes the typed name to
 * resolve_save_choice to add the chosen type's extension or to align the filter index with an
 * extension the user typed. The non-interactive services print to stderr and return defaults or
 * queued file names. The scripted services replay a queue of expected steps, log every request and
 * record mismatches.
 */
#include "platform/ui_services.h"

#include <cstdio>

namespace ui {

namespace {
noninteractive_ui_services& fallback()
{
    static noninteractive_ui_services s;
    return s;
}
// Shared by all threads; thread_current, when set, overrides it for its own thread only.
ui_services* current = nullptr;
thread_local ui_services* thread_current = nullptr;

// Names the default answer that the non-interactive question shows in brackets.
QString answer_name(answer a)
{
    switch (a) {
    case answer::yes: return QStringLiteral("yes");
    case answer::no: return QStringLiteral("no");
    case answer::cancel: return QStringLiteral("cancel");
    case answer::ok: return QStringLiteral("ok");
    }
    return {};
}

// The extensions of each entry of a designed filter ("Text|*.txt;*.asc|All files|*.*"),
// without the point; an entry that takes any file has an empty one.
QList<QStringList> filter_extensions(const QString& designed_filter)
{
    const QStringList parts = designed_filter.split(QLatin1Char('|'));
    QList<QStringList> entries;
    // The patterns sit at the odd positions. Example: "Text|*.txt;*.asc|All files|*.*" gives {txt,
    // asc} and {""}.
    for (qsizetype i = 1; i < parts.size(); i += 2) {
        QStringList extensions;
        for (QString pattern : parts[i].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            pattern = pattern.trimmed();
            // Any other pattern, such as "data*", adds nothing to the entry.
            if (pattern == QLatin1String("*") || pattern == QLatin1String("*.*"))
                extensions << QString();
            else if (pattern.startsWith(QLatin1String("*.")))
                extensions << pattern.mid(2);
        }
        entries << extensions;
    }
    return entries;
}

// "*.txt" and ".txt" both become "txt"; anything else is returned as it stands.
QString bare_extension(QString e)
{
    if (e.startsWith(QLatin1String("*.")))
        return e.mid(2);
    if (e.startsWith(QLatin1Char('.')))
        return e.mid(1);
    return e;
}
}  // namespace

// Uses the chosen entry's first extension unless the entry is out of range or accepts any file;
// then the spec's default is used. Example: with the filter above, index 1 gives "txt" and index 2
// gives the bare default_extension.
QString save_extension(const file_dialog_spec& spec, int filter_index)
{
    const QList<QStringList> entries = filter_extensions(spec.filter);
    if (filter_index >= 1 && filter_index <= entries.size()) {
        const QStringList& own = entries[filter_index - 1];
        if (!own.isEmpty() && !own.front().isEmpty())
            return own.front();
    }
    return bare_extension(spec.default_extension);
}

file_choice resolve_save_choice(const file_dialog_spec& spec, const file_choice& typed)
{
    file_choice out = typed;
    // name_start is 0 when there is no slash; a name ending in '/' is only a folder and is
    // returned unchanged.
    const qsizetype name_start = typed.file_name.lastIndexOf(QLatin1Char('/')) + 1;
    if (name_start >= typed.file_name.size())
        return out;  // no name, only a folder
    // A dot counts only inside the name part, so "/a.b/file" has no extension.
    const qsizetype dot = typed.file_name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= name_start ? typed.file_name.mid(dot + 1) : QString();
    if (extension.isEmpty()) {
        const QString appended = save_extension(spec, typed.filter_index);
        if (!appended.isEmpty())
            out.file_name += (dot == typed.file_name.size() - 1 ? QString() : QStringLiteral(".")) + appended;
        return out;
    }
    const QList<QStringList> entries = filter_extensions(spec.filter);
    const auto takes = [&](int index) {
        return index >= 1 && index <= entries.size() &&
               entries[index - 1].contains(extension, Qt::CaseInsensitive);
    };
    // If the chosen filter accepts the typed extension (ignoring case), everything is kept;
    // otherwise the first entry that accepts it becomes the filter index, and if none does the
    // choice is unchanged. Example: "a.ASC" chosen under All files (index 2) moves to index 1.
    if (takes(typed.filter_index))
        return out;
    for (int index = 1; index <= entries.size(); ++index)
        if (takes(index)) {
            out.filter_index = index;
            break;
        }
    return out;
}

std::optional<file_choice> choose_save_file(const file_dialog_spec& spec)
{
    // A cancelled or empty answer skips resolution.
    std::optional<file_choice> choice = services().save_file(spec);
    if (choice && !choice->file_name.isEmpty())
        choice = resolve_save_choice(spec, *choice);
    return choice;
}

ui_services& services()
{
    if (thread_current)
        return *thread_current;
    return current ? *current : fallback();
}

ui_services* install_for_thread(ui_services* s)
{
    ui_services* previous = thread_current;
    thread_current = s;
    return previous;
}

ui_services* install(ui_services* s)
{
    ui_services* previous = current;
    current = s;
    return previous;
}

// ---- non-interactive -------------------------------------------------------------

void noninteractive_ui_services::message(const QString& text, const QString& caption)
{
    // quiet silences messages and, through them, the printed questions as well.
    if (quiet)
        return;
    QString line = caption.isEmpty() ? text : caption + QStringLiteral(": ") + text;
    // Written as "caption: text" in the local 8-bit encoding.
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

answer noninteractive_ui_services::question(const QString& text, const QString& caption, buttons,
                                            answer default_answer)
{
    // Example: "Replace the file? [yes]" is printed and yes is returned; the button set plays no
    // part.
    message(text + QStringLiteral(" [") + answer_name(default_answer) + QStringLiteral("]"), caption);
    return default_answer;
}

std::optional<QString> noninteractive_ui_services::input_box(const QString&, const QString&,
                                                             const QString& preset)
{
    return preset;
}

std::optional<int> noninteractive_ui_services::choose_item(const QString&, const QString&,
                                                           const QStringList&, int current)
{
    return current;
}

std::optional<QString> noninteractive_ui_services::choose_folder(const QString&, const QString&)
{
    // No folder can be chosen without a screen, so this always reports a cancel.
    return std::nullopt;
}

std::optional<file_choice> noninteractive_ui_services::open_file(const file_dialog_spec& spec)
{
    // next_files supplies one file per dialog, oldest first; an empty queue reports a cancel, and
    // the filter index is taken from the spec.
    if (next_files.empty())
        return std::nullopt;
    file_choice c{next_files.front(), spec.filter_index};
    next_files.pop_front();
    return c;
}

std::optional<file_choice> noninteractive_ui_services::save_file(const file_dialog_spec& spec)
{
    // Save dialogs draw from the same queue as open dialogs.
    return open_file(spec);
}

// ---- scripted --------------------------------------------------------------------

std::optional<scripted_ui_services::step> scripted_ui_services::take(step::kind_t k, const QString& what)
{
    // Every request is logged whether or not it matches; a mismatch is recorded in unexpected and
    // leaves the queue untouched.
    log << what;
    if (steps.empty() || steps.front().kind != k) {
        unexpected << what;
        return std::nullopt;
    }
    step s = steps.front();
    steps.pop_front();
    return s;
}

void scripted_ui_services::message(const QString& text, const QString& caption)
{
    // Messages never consume a step; they are only collected and logged.
    messages << text;
    log << QStringLiteral("message: ") + (caption.isEmpty() ? QString() : caption + QStringLiteral(": ")) + text;
}

answer scripted_ui_services::question(const QString& text, const QString& caption, buttons,
                                      answer)
{
    auto s = take(step::question, QStringLiteral("question: ") + caption + QStringLiteral(": ") + text);
    // An unscripted question answers cancel, whatever the default.
    return s ? s->reply : answer::cancel;
}

std::optional<QString> scripted_ui_services::input_box(const QString& caption, const QString& prompt,
                                                       const QString& preset)
{
    auto s = take(step::input, QStringLiteral("input: ") + caption + QStringLiteral(": ") + prompt +
                                   QStringLiteral(" [") + preset + QStringLiteral("]"));
    // An input step without text counts as a cancel.
    return s ? s->text : std::nullopt;
}

std::optional<int> scripted_ui_services::choose_item(const QString& caption, const QString& prompt,
                                                     const QStringList& items, int)
{
    auto s = take(step::choice, QStringLiteral("choice: ") + caption + QStringLiteral(": ") + prompt +
                                    QStringLiteral(" {") + items.join(QLatin1Char('|')) +
                                    QStringLiteral("}"));
    return s ? s->index : std::nullopt;
}

std::optional<QString> scripted_ui_services::choose_folder(const QString& caption, const QString& start)
{
    auto s = take(step::folder, QStringLiteral("folder: ") + caption + QStringLiteral(" [") + start +
                                    QStringLiteral("]"));
    return s ? s->text : std::nullopt;
}

std::optional<file_choice> scripted_ui_services::open_file(const file_dialog_spec& spec)
{
    // The spec is recorded before the step is matched; a step without text is a cancel, and a step
    // without an index keeps the spec's filter index.
    file_dialogs << spec;
    auto s = take(step::open, QStringLiteral("open: ") + spec.title + QStringLiteral(" [") + spec.filter +
                                  QStringLiteral("]"));
    if (!s || !s->text)
        return std::nullopt;
    return file_choice{*s->text, s->index.value_or(spec.filter_index)};
}

std::optional<file_choice> scripted_ui_services::save_file(const file_dialog_spec& spec)
{
    // Matched against save steps; no extension is added here, since that happens in
    // choose_save_file.
    file_dialogs << spec;
    auto s = take(step::save, QStringLiteral("save: ") + spec.title + QStringLiteral(" [") + spec.filter +
                                  QStringLiteral("]"));
    if (!s || !s->text)
        return std::nullopt;
    return file_choice{*s->text, s->index.value_or(spec.filter_index)};
}

bool scripted_ui_services::run_dialog(modal_dialog_model& model)
{
    const QString kind = QString::fromLatin1(model.kind());
    log << QStringLiteral("dialog: ") + kind;
    // A dialog step with an empty dialog_kind matches any kind.
    if (steps.empty() || steps.front().kind != step::dialog ||
        (!steps.front().dialog_kind.isEmpty() && steps.front().dialog_kind != kind)) {
        unexpected << QStringLiteral("dialog: ") + kind;
        return false;
    }
    step s = steps.front();
    steps.pop_front();
    // Without an on_dialog handler the dialog counts as accepted.
    return s.on_dialog ? s.on_dialog(model) : true;
}

}  // namespace ui
