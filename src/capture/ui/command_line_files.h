#pragma once
// The files named on Tracto's command line (a file manager's "Open with"): each opens in
// the window it belongs to. The objects made for them live as long as this keeper.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace objects {
class nv_generic_vekta_object;
}

namespace capture::ui {

class TForm1;

// Where a file ended.
enum class opened_as {
    nothing,              // not readable: the user was told why
    picture,              // the capture window's picture
    spectrum,             // a new spectrum window, through the import of its format
    formula_spectrum,     // a configuration of a formula spectrum, in its window
    spectrum_config,      // a configuration of a spectrum, in a spectrum window
    dielectric_function,  // a *.df / *.idf file or a configuration of one
    plot_parameters,      // a *.2d record, applied to the output spectrum's plot
};

// What kind of file this is: by content first, then by the file name's extension.
// Pictures, spectrum files, configurations and *.2d records; nothing otherwise.
opened_as classify_file(const QString& file_name);

class command_line_files {
public:
    explicit command_line_files(TForm1& main_window);
    ~command_line_files();
    command_line_files(const command_line_files&) = delete;
    command_line_files& operator=(const command_line_files&) = delete;

    // Opens one file; a file that cannot be read or shown gets a message.
    opened_as open(const QString& file_name);
    // Opens every file in turn.
    void open_all(const QStringList& files);

    // The objects made for the files, in the order they were opened.
    const std::vector<std::unique_ptr<objects::nv_generic_vekta_object>>& opened_objects() const { return objects_; }

private:
    opened_as open_spectrum(const QString& file_name);
    opened_as open_configuration(const QString& file_name, opened_as kind);
    opened_as open_plot_parameters(const QString& file_name);
    // Shows an object made for a file and keeps it; false when it has no window.
    bool show_and_keep(std::unique_ptr<objects::nv_generic_vekta_object> object);

    TForm1& main_window_;
    std::vector<std::unique_ptr<objects::nv_generic_vekta_object>> objects_;
};

}  // namespace capture::ui
