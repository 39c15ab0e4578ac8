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
    virtual bool open_help(const QString& file, int context);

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

protected:
    QString program_file_override_;
};

platform_services& current();
// Installs p (the caller keeps ownership); nullptr returns to the built-in instance.
platform_services* install(platform_services* p);

}  // namespace platform
