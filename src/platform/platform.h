#pragma once
// The thin layer over operating-system services. The base class is the Linux
// (freedesktop) implementation; tests point its folders elsewhere through the XDG
// environment variables or by installing a subclass.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform {

class platform_services {
public:
    virtual ~platform_services() = default;

    // Folders. Every folder is returned without a trailing separator; empty when none.
    virtual QString program_file() const;          // full path of the running program
    virtual QString program_folder() const;        // folder of program_file()
    virtual QString user_data_folder() const;      // $XDG_DATA_HOME, else ~/.local/share
    virtual QString temp_folder() const;           // $TMPDIR, else /tmp
    virtual QString program_files_folder() const;  // $TRACTO_PROGRAM_FILES, else ~/.local/opt
    virtual QString desktop_folder() const;        // $XDG_DESKTOP_DIR, else ~/Desktop
    virtual QString windows_folder() const;        // $WINDIR, else the default Wine prefix's

    // Starts a program without waiting for it.
    virtual bool start_detached(const QString& program, const QStringList& arguments,
                                const QString& working_folder = QString());
    // Opens a help file at a context or topic number; false when it does not exist.
    // The Windows help files of the windows ("Tracto.hlp", "vekta3.chm") are pages of
    // the HTML manual here (help_page): the page opens in the browser.
    virtual bool open_help(const QString& file, int context);
    // The manual page that stands for a help file and topic; empty when none does.
    // The topics of the window classes:
    static constexpr int help_capture_window = 1;       // Tracto.hlp
    static constexpr int help_workbook = 2;             // Tracto.hlp
    static constexpr int help_object_windows = 1;       // vekta3.chm: object, field, spectrum
    static constexpr int help_formula_spectra = 2;      // vekta3.chm
    static constexpr int help_complex_fields = 3;       // vekta3.chm
    static constexpr int help_dielectric_function = 4;  // vekta3.chm
    static QString help_page(const QString& file, int context);
    // The installed manual's folder: share/doc/tracto/manual beside the program's bin
    // folder, else a folder "manual" beside the program (the build tree); empty when
    // neither exists.
    virtual QString manual_folder() const;
    // Opens a URL with the desktop's handler (the browser for web pages and HTML files).
    virtual bool open_url(const QUrl& url);

    // Clipboard.
    virtual QString clipboard_text() const;
    virtual void set_clipboard_text(const QString& text);
    virtual bool clipboard_has_image() const;
    virtual QImage clipboard_image() const;
    // Several representations at once (e.g. image/emf, image/svg+xml, image/png).
    virtual void set_clipboard_formats(const QList<QPair<QString, QByteArray>>& formats,
                                       const QImage& image = QImage());
    virtual QByteArray clipboard_format(const QString& mime) const;

    virtual int printer_count() const { return 0; }

    // Overrides the program file (tracto-cli reads Tracto's settings; tests use it too).
    void set_program_file(const QString& path) { program_file_override_ = path; }

    // ---- Installing applications (desktop_files.cpp) ----------------------------------

    // Shows how a folder copy advances (a progress window in the windowed programs).
    struct copy_progress {
        virtual ~copy_progress() = default;
        virtual void start(const QString& source, const QString& destination, int files) = 0;
        // Called before each file; false cancels the rest of the copy.
        virtual bool advance(const QString& file, int files_done) = 0;
        virtual void finish() = 0;
    };
    // Copies the folder source into destination, where it arrives as
    // destination/<name of source>. Asks through the UI services before it creates a
    // missing destination and before it replaces files; refuses to copy a folder into
    // itself. Links are copied only when they lead to a file inside the source tree
    // (then as a plain file); other links and special files are left out.
    // True when everything was copied.
    virtual bool copy_folder(const QString& source, const QString& destination,
                             copy_progress* progress = nullptr);
    // Copies one file, replacing the target as a whole (a link at the target is replaced,
    // never written through); keeps permissions and modification time.
    virtual bool copy_file_replacing(const QString& source, const QString& target);

    // A file type: a shared-mime-info package for the extension's glob and a .desktop
    // entry that opens such files with the program. False on any write failure.
    struct file_type_registration {
        QString extension;     // with its point, e.g. ".v98"
        QString type_name;     // e.g. "Tracto.Configuration"
        QString description;   // e.g. "Tracto configuration"
        QString program;       // full path of the program
        QString arguments;     // Windows command-line text; "%1" stands for the file
        int icon_index = 0;
    };
    virtual bool register_file_type(const file_type_registration& r);
    // A .desktop launcher named name in the desktop folder (separators in the name are
    // neutralised); an existing one of that name is replaced. Returns its path, empty on
    // failure.
    virtual QString create_desktop_shortcut(const QString& target, const QString& name);
    // Runs update-mime-database and update-desktop-database when they are installed.
    virtual void refresh_desktop_databases(const QString& mime_folder, const QString& applications_folder);

    // Desktop-entry forms: a value of type string (backslash, line ends escaped) and one
    // argument of an Exec line (always quoted, "%" doubled), before string escaping.
    static QString desktop_string(const QString& text);
    static QString desktop_exec_argument(const QString& argument);
    // Splits Windows command-line text into arguments as CommandLineToArgvW does: blanks
    // separate, double quotes group and are removed, 2n backslashes before a quote give n
    // and the quote acts, 2n + 1 give n and a literal quote, and a quote that follows the
    // closing quote of a group is a literal one.
    static QStringList windows_arguments(const QString& text);
    // The file name (without ".desktop") a shortcut named name gets; never a path.
    static QString shortcut_file_base(const QString& name, const QString& target);

protected:
    QString program_file_override_;
};

platform_services& current();
// Installs p (the caller keeps ownership); nullptr returns to the built-in instance.
platform_services* install(platform_services* p);

}  // namespace platform
