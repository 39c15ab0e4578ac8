#pragma once
// The logic of Instalo's main page: control files, the buttons' flows and the log. The
// window (Tsetup_main_page) shows its fields and forwards its buttons here; every
// question and message goes through the UI services.

#include <QString>
#include <QStringList>

#include <functional>

namespace setup {

// Names of the setup program itself, never offered for a desktop shortcut.
extern const QStringList own_program_names;

class setup_page_model {
public:
    // The controls whose captions captions.txt may set, in its line order.
    enum caption_index { heading_caption, copy_caption, register_caption, launch_caption, help_caption,
                         exit_caption, update_caption, caption_count };

    // setup_folder: the folder of the setup program (or the one given on the command line).
    explicit setup_page_model(const QString& setup_folder);

    // Applies title.txt, application_name.txt, infolines.txt, captions.txt, language.txt.
    void FormCreate();

    // The flows of the buttons.
    void copy_action();          // "Copy files"
    void update_action();        // "File update"
    void register_action();      // "Register components"
    void reregister_action();    // "Re-register components of current directory"
    void launch_program();       // "Create program shortcuts "
    void help_shortcuts();       // "Create help shortcuts"
    void generate_backup();      // "Generate backup folder"

    // Registration of extensions, OLE servers and ActiveX controls in folder.
    void register_components(const QString& folder);

    QString setup_folder() const { return setup_folder_; }  // with a trailing "/"
    QString folder_name() const;
    QString init_setup_file(const QString& name) const;
    // Where registration and shortcuts work: the installation folder, else the setup folder.
    QString working_folder() const;
    void set_language(int l);

    // Page fields.
    QString caption = QStringLiteral("Veltrik Hard- and Software quick setup");
    QString application_name;
    QStringList info_lines{QStringLiteral("This setup routine will install an application from "),
                           QStringLiteral("Veltrik Hard- and Software. "),
                           QStringLiteral("For a complete installation, please click the buttons"),
                           QStringLiteral("below one after the other.")};
    QStringList captions{QStringLiteral("Please read this:"), QStringLiteral("Copy files"),
                         QStringLiteral("Register components"), QStringLiteral("Create program shortcuts "),
                         QStringLiteral("Create help shortcuts"), QStringLiteral("Exit"),
                         QStringLiteral("File update")};
    int language = 1;              // 1 English, 2 German
    QString source_path;           // of the current copy
    QString destination_path;      // also the installation folder once a copy has finished
    bool register_enabled = true;
    bool launch_enabled = true;
    bool help_shortcut_enabled = true;

    // The log ("info"); on_log sees every line as it is appended.
    QStringList log;
    std::function<void(const QString&)> on_log;
    void add_log(const QString& line);

private:
    void copy_application_data(const QString& source, const char* log_nickname);
    void copy_windows_files();
    void create_shortcuts(bool help);

    QString setup_folder_;
};

// Candidates for desktop shortcuts in folder (with a trailing "/"), in name order:
// programs are *.exe files and executable files without extension, the setup program's
// own names excluded; help files are *.chm files.
QStringList shortcut_candidates(const QString& folder, bool help);
// The proposed shortcut name: the file name without its extension, for help files
// followed by " help".
QString default_shortcut_name(const QString& path, bool help);

// Registers one extension; false when anything could not be written.
bool InstallExt(const QString& extension, const QString& file_type_name, int icon_index,
                const QString& argument_text, const QString& program_path, const QString& description);
// A desktop shortcut for target named shortcut_name; false when it could not be written.
bool create_desktop_link(const QString& target_path, const QString& shortcut_name);

}  // namespace setup
