/*
 * Carries the state and actions of the setup program's page. FormCreate fills the caption,
 * application name, info lines, captions and language from the files under init_setup. The actions
 * copy the program folder, update it, register file types and components, create desktop shortcuts
 * and make a backup. Each action reports through add_log and reaches the user only through
 * ui::services(). destination_path links the actions: copies set it, and working_folder makes
 * registration and shortcuts use it, falling back to the setup folder when it is empty.
 */
#include "setup/setup_page_model.h"

#include "basics/settings.h"
#include "platform/platform.h"
#include "platform/ui_services.h"
#include "setup/control_files.h"
#include "setup/setup_files.h"
#include "setup/setup_texts.h"

#include <QDir>
#include <QFileInfo>

namespace setup {

// Never offered as shortcut targets; the match with the file name is exact and case-sensitive.
const QStringList own_program_names{QStringLiteral("setup.exe"),        QStringLiteral("Instalo.exe"),
                                    QStringLiteral("simple_setup.exe"), QStringLiteral("setup"),
                                    QStringLiteral("Instalo"),          QStringLiteral("simple_setup")};

namespace {
const QString install_dialog_title = QStringLiteral("Select directory where the program should be installed");

// folder + "/" + name, where folder has no trailing separator (the root keeps its own).
QString join(const QString& folder, const QString& name)
{
    // "/" and "x" give "/x"; "/a" and "x" give "/a/x".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Relative paths in control files may be written with Windows separators.
QString relative_path(const QString& text)
{
    QString p = text;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

QString start_at_program_files()
{
    const QString p = program_files_folder();
    return folder_exists(p) ? p : QString();
}
}  // namespace

// Stored absolute, cleaned and with one trailing separator, so names such as "init_setup/" can be
// appended directly.
setup_page_model::setup_page_model(const QString& setup_folder)
    : setup_folder_(with_separator(QDir::cleanPath(QFileInfo(setup_folder).absoluteFilePath())))
{
    add_setup_words();
}

QString setup_page_model::folder_name() const
{
    // Without the trailing separator removed, fileName would return empty text.
    return QFileInfo(without_separator(setup_folder_)).fileName();
}

QString setup_page_model::init_setup_file(const QString& name) const
{
    return setup_folder_ + QStringLiteral("init_setup/") + name;
}

QString setup_page_model::working_folder() const
{
    return destination_path.isEmpty() ? setup_folder_ : destination_path;
}

void setup_page_model::set_language(int l)
{
    language = l;
    // The language is also written to the program-wide settings column.
    basics::settings().language_column = l;
}

void setup_page_model::add_log(const QString& line)
{
    log << line;
    // on_log is optional; the line is kept in log either way.
    if (on_log)
        on_log(line);
}

void setup_page_model::FormCreate()
{
    // Each control file is optional; a missing file keeps the current value, and an empty title or
    // application-name file does too.
    destination_path.clear();
    QStringList lines;
    if (read_control_lines(init_setup_file(QStringLiteral("title.txt")), lines) && !lines.isEmpty())
        caption = lines.first();
    if (read_control_lines(init_setup_file(QStringLiteral("application_name.txt")), lines) && !lines.isEmpty())
        application_name = lines.first();
    if (read_control_lines(init_setup_file(QStringLiteral("infolines.txt")), lines))
        info_lines = lines;
    // Only the first caption_count lines are used, and an empty line keeps that caption's current
    // text.
    if (read_control_lines(init_setup_file(QStringLiteral("captions.txt")), lines))
        for (int i = 0; i < caption_count && i < lines.size(); ++i)
            if (!lines[i].isEmpty())
                captions[i] = lines[i];
    if (read_control_lines(init_setup_file(QStringLiteral("language.txt")), lines))
        set_language(lines.value(0) == QLatin1String("1") ? 1 : 2);
    else
        set_language(1);
}

// ---- Copy files, File update ------------------------------------------------------

void setup_page_model::copy_application_data(const QString& source, const char* log_nickname)
{
    // Without a source folder or a user data folder nothing is copied and destination_path stays
    // as it was.
    if (!folder_exists(source))
        return;
    const QString destination = user_data_folder();
    if (destination.isEmpty())
        return;
    if (!folder_exists(destination)) {
        ensure_folder(destination);
        ui::services().message(QStringLiteral("Create dir ") + destination);
    }
    // Creating the folder may have failed even though the message was already shown.
    if (!folder_exists(destination))
        return;
    // The data folder becomes the working folder, so a later registration or shortcut action uses
    // it unless a later step resets destination_path.
    destination_path = destination;
    add_log(QString());
    add_log(word(log_nickname));
    shell_copy_folder(source, destination);
    add_log(word("setup.copying finished"));
    add_log(QString());
}

void setup_page_model::copy_windows_files()
{
    const QString source = setup_folder_ + QStringLiteral("windows");
    if (!folder_exists(source))
        return;
    QString target = windows_folder();
    // Without a Windows folder the user picks one; cancelling returns without a log line.
    if (!folder_exists(target)) {
        ui::services().message(word("setup.windows missing"));
        target = select_folder(word("setup.windows dialog"), QString(), true);
        if (!folder_exists(target))
            return;
    }
    // Only files the target lacks are added; existing ones are never replaced.
    add_log(copy_missing_files(source, target, QStringLiteral("*.*")) ? word("setup.windows copied")
                                                                       : word("setup.windows failed"));
}

void setup_page_model::copy_action()
{
    add_log(word("setup.started") + time_stamp());
    copy_application_data(setup_folder_ + QStringLiteral("Application_Data/") + application_name,
                          "setup.copying appdata");
    copy_windows_files();

    source_path = without_separator(setup_folder_);
    ui::services().message(word("setup.select folder").arg(folder_name()));
    const QString chosen = select_folder(install_dialog_title, start_at_program_files(), true);
    // Cancelling clears destination_path, which also drops the data folder that
    // copy_application_data set, so working_folder falls back to the setup folder.
    if (!folder_exists(chosen)) {
        destination_path.clear();
        return;
    }
    // For a setup folder /media/pkg/ and a chosen /opt, this gives /opt/pkg, and /opt/pkg/pkg
    // after the copy.
    destination_path = join(without_separator(chosen), folder_name());
    add_log(word("setup.copying from"));
    add_log(source_path);
    add_log(word("setup.to"));
    add_log(destination_path);
    add_log(QStringLiteral("..."));
    shell_copy_folder(source_path, destination_path);
    add_log(QString());
    add_log(word("setup.copying finished"));
    add_log(QString());
    // The copy of a folder into a folder it has just created lands inside it.
    destination_path = join(destination_path, folder_name());
}

void setup_page_model::update_action()
{
    const QString chosen = select_folder(QStringLiteral("Select the directory that contains new files"), QString(), true);
    if (!folder_exists(chosen))
        return;
    // The new files' Application_Data/<application name> goes into the user data folder first.
    copy_application_data(without_separator(chosen) + QStringLiteral("/Application_Data/") + application_name,
                          "setup.update appdata");
    // The parent of the installed folder, because the copy arrives as target/<chosen's name>. For
    // example, setup /opt/pkg/ and chosen /media/pkg give /opt, so the new files land in /opt/pkg.
    const QString target = parent_folder(without_separator(setup_folder_));
    add_log(word("setup.update copying").arg(chosen, target));
    shell_copy_folder(chosen, target);
    add_log(word("setup.update finished"));
}

// ---- Registration ----------------------------------------------------------------

void setup_page_model::register_action() { register_components(working_folder()); }

void setup_page_model::reregister_action()
{
    // Clearing it makes registration use the folder this setup runs from, even after a copy.
    destination_path.clear();
    register_components(setup_folder_);
}

void setup_page_model::register_components(const QString& folder)
{
    // A trailing separator lets the relative paths from the control files be appended directly.
    const QString f = with_separator(folder);
    add_log(word("setup.registration"));

    QStringList lines;
    if (read_control_lines(init_setup_file(QStringLiteral("extensions.txt")), lines)) {
        for (const extension_group& g : extension_groups(lines)) {
            if (!g.icon_valid)
                continue;
            // Defaults to yes, so a non-interactive service registers every group with a valid
            // icon.
            const ui::answer a = ui::services().question(
                word("setup.register question").arg(g.extension, g.type_name, g.description),
                word("setup.register caption"), ui::buttons::yes_no, ui::answer::yes);
            if (a == ui::answer::yes)
                InstallExt(g.extension, g.type_name, g.icon_index, g.arguments, f + relative_path(g.program),
                           g.description);
        }
    }

    if (read_control_lines(init_setup_file(QStringLiteral("ole_servers.txt")), lines)) {
        for (const QString& line : lines) {
            const QString server = f + relative_path(line);
            // Missing servers are skipped silently; an empty line names the folder itself, which
            // is no file, and is skipped as well.
            if (!QFileInfo(server).isFile())
                continue;
            add_log(word("setup.ole server") + server);
            // Started detached in f and not waited for, so the log line does not mean the
            // registration succeeded.
            platform::current().start_detached(server, {QStringLiteral("/regserver")}, f);
            add_log(QString());
        }
    }

    // Only .ocx files directly in the folder, not in subfolders, each handed to regsvr32.
    const QFileInfoList controls = QDir(f).entryInfoList({QStringLiteral("*.ocx")}, QDir::Files, QDir::Name);
    if (controls.isEmpty())
        add_log(word("setup.no activex"));
    for (const QFileInfo& c : controls)
        platform::current().start_detached(QStringLiteral("regsvr32"), {c.absoluteFilePath()}, f);
    if (QFileInfo(f + QStringLiteral("midas.dll")).isFile())
        platform::current().start_detached(QStringLiteral("regsvr32"), {f + QStringLiteral("midas.dll")}, f);

    // Cleared after every run, whatever was registered.
    register_enabled = false;
    add_log(QString());
    add_log(word("setup.registration finished"));
}

bool InstallExt(const QString& extension, const QString& file_type_name, int icon_index,
                const QString& argument_text, const QString& program_path, const QString& description)
{
    // The fields are copied into the platform's request; register_components ignores the result.
    platform::platform_services::file_type_registration r;
    r.extension = extension;
    r.type_name = file_type_name;
    r.description = description;
    r.program = program_path;
    r.arguments = argument_text;
    r.icon_index = icon_index;
    return platform::current().register_file_type(r);
}

// ---- Shortcuts ---------------------------------------------------------------------

QStringList shortcut_candidates(const QString& folder, bool help)
{
    QStringList out;
    // Files only, sorted by name.
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
        const QString suffix = fi.suffix();
        bool take = false;
        // fi.suffix is the text after the last point, so "a.b.CHM" counts as help.
        if (help)
            take = suffix.compare(QLatin1String("chm"), Qt::CaseInsensitive) == 0;
        else
            take = (suffix.compare(QLatin1String("exe"), Qt::CaseInsensitive) == 0 ||
                    (suffix.isEmpty() && fi.isExecutable())) &&
                   !own_program_names.contains(fi.fileName());
        if (take)
            out << with_separator(folder) + fi.fileName();
    }
    return out;
}

QString default_shortcut_name(const QString& path, bool help)
{
    QString name = QFileInfo(path).fileName();
    // Chops a four-character extension: "tool.exe" gives "tool", "a.chm" with help gives "a help";
    // "run.sh" and ".exe" stay as they are.
    if (name.size() > 4 && name[name.size() - 4] == QLatin1Char('.'))
        name.chop(4);
    return help ? name + QStringLiteral(" help") : name;
}

bool create_desktop_link(const QString& target_path, const QString& shortcut_name)
{
    // The platform returns the created shortcut's path, and an empty path means failure.
    return !platform::current().create_desktop_shortcut(target_path, shortcut_name).isEmpty();
}

void setup_page_model::create_shortcuts(bool help)
{
    const QStringList candidates = shortcut_candidates(with_separator(working_folder()), help);
    // The list being empty still disables the button below.
    if (candidates.isEmpty())
        add_log(word(help ? "setup.no helps" : "setup.no programs"));
    for (const QString& path : candidates) {
        const ui::answer a =
            ui::services().question(word(help ? "setup.help question" : "setup.program question").arg(path),
                                    word("setup.confirm"), ui::buttons::yes_no, ui::answer::yes);
        if (a != ui::answer::yes)
            continue;
        const QString preset = default_shortcut_name(path, help);
        const QString name = ui::services()
                                 .input_box(word("setup.shortcut caption"),
                                            word(help ? "setup.help prompt" : "setup.program prompt"), preset)
                                 .value_or(preset);
        if (!create_desktop_link(path, name))
            ui::services().message(word("setup.shortcut failed") + name);
    }
    // Cleared after one run, whether or not any shortcut was made.
    if (help)
        help_shortcut_enabled = false;
    else
        launch_enabled = false;
    add_log(QString());
    add_log(word(help ? "setup.helps finished" : "setup.programs finished"));
}

void setup_page_model::launch_program() { create_shortcuts(false); }

void setup_page_model::help_shortcuts() { create_shortcuts(true); }

// ---- Backup (English only) ---------------------------------------------------------

void setup_page_model::generate_backup()
{
    add_log(QStringLiteral("Backup started at ") + time_stamp());
    // Kept with its trailing separator here, unlike in copy_action.
    source_path = setup_folder_;
    const QString name = folder_name();
    ui::services().message(QStringLiteral("Select or create a new folder for the backup. The program folder name \"") +
                           name + QStringLiteral("\" will be added automatically.\n\r\n\rExample: If you select "
                                                 "\"c:\\my_backups\" the final folder will be \"c:\\my_backups\\") +
                           name + QStringLiteral("\"."));
    // The message below is shown even when this dialog was cancelled.
    const QString base = select_folder(install_dialog_title, start_at_program_files(), true);
    ui::services().message(QStringLiteral("Ready for generating the backup folder for your program. \n\rIf you are "
                                          "asked to overwrite files or integrate folders, please agree to do so."));
    // When cancelled, the program copy is skipped but the application-data step still runs.
    if (folder_exists(base)) {
        const QString source = without_separator(source_path);
        destination_path = join(without_separator(base), name);
        add_log(QStringLiteral("Copying files from"));
        add_log(source);
        add_log(QStringLiteral("to"));
        add_log(destination_path);
        add_log(QStringLiteral("..."));
        shell_copy_folder(source, destination_path);
        add_log(QString());
        add_log(QStringLiteral("Copying finished."));
        add_log(QString());
        // As in copy_action, the copy lands in a folder of the same name inside the destination.
        destination_path = join(destination_path, name);
    }
    // Without an application name the source would be the whole application-data folder.
    if (!application_name.isEmpty() &&
        folder_exists(setup_folder_ + QStringLiteral("Application_Data/") + application_name)) {
        // This copy runs the other way, from the user data folder into the setup folder: for the
        // name App the files arrive in <setup>/Application_Data/App.
        const QString source = user_data_folder() + QLatin1Char('/') + application_name;
        const QString destination = setup_folder_ + QStringLiteral("Application_Data");
        add_log(QString());
        add_log(QStringLiteral("Copying files from Windows application data"));
        add_log(source);
        add_log(QStringLiteral("to"));
        add_log(destination);
        shell_copy_folder(source, destination);
        add_log(QStringLiteral("Copying finished."));
        add_log(QString());
    }
    add_log(QStringLiteral("Backup finished ") + time_stamp());
}

}  // namespace setup
