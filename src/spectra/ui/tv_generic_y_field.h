#pragma once
// The window of a real spectrum: the field window with import and export to files,
// the clipboard and the workbook, the plot-parameter button and automatic scaling.
// The import and export dialogs start with the file names and types the spectrum
// remembers, and a successful import or an export records them in the spectrum.

#include "spectra/ui/tv_generic_field.h"

class QToolButton;

namespace spectra {
class nv_generic_y_field;
}

namespace spectra {

class Tv_generic_y_field : public Tv_generic_field, public virtual spectra::spectrum_window {
    Q_OBJECT
public:
    explicit Tv_generic_y_field(QWidget* parent = nullptr);
    ~Tv_generic_y_field() override;

    static inline const QString import_failed_message =
        QStringLiteral("Importing data failed 5 times - I have given up!");
    // Attempts of an import whose file cannot be read, and the pause between two.
    static constexpr int import_attempts = 5;
    static constexpr int import_wait_steps = 5;
    static constexpr int import_wait_step_ms = 100;

    // Controls, by their designed names.
    QToolButton* graph_para_button = nullptr;
    QMenu* Import1 = nullptr;
    QAction *fromfile1 = nullptr, *fromclipboard1 = nullptr;
    QMenu* Export1 = nullptr;
    QAction *tofile2 = nullptr, *toclipboard2 = nullptr;
    QAction *N6 = nullptr, *Editgraphicsparameters1 = nullptr, *as_division = nullptr,
            *Automaticscaling1 = nullptr;
    QMenu* Workbook1 = nullptr;
    QAction *Import2 = nullptr, *Export2 = nullptr, *vgyf_N6 = nullptr, *Importxyfromlefttoright1 = nullptr,
            *Exportxyfromlefttoright1 = nullptr, *vgyf_N7 = nullptr, *Openworkbook1 = nullptr;
    ::ui::file_dialog_spec Importdialog;
    ::ui::file_dialog_spec Exportdialog;

    // The bound object when it is a real spectrum.
    spectra::nv_generic_y_field* spectrum() const;

    // spectra::spectrum_window
    void preload_file_dialogs(const QString& import_file, int import_filter_index, const QString& export_file,
                              int export_filter_index) override;

    // Window operations acting on the spectrum.
    void data_to_clipboard() override;
    void data_from_clipboard() override;
    void auto_scale_graphics() override;
    void restore_graphics_parameters() override;
    void edit_plotparameters() override;
    void translate_controls() override;

    // Handlers.
    void graph_para_buttonClick();
    void Import1Click();
    void fromclipboard1Click();
    void Export1Click();
    void toclipboard2Click();
    void Editgraphicsparameters1Click();
    void Automaticscaling1Click();
    void Import2Click();
    void Export2Click();
    void Importxyfromlefttoright1Click();
    void Exportxyfromlefttoright1Click();
    void Openworkbook1Click();

protected:
    void shown() override;

private:
    // The import with its retries; false when the window or its spectrum went away
    // while it waited.
    bool import_action(const QString& file_name, int type_index, bool& imported);
    // The workbook entries act only while there is a workbook.
    void update_workbook_entries();
};

}  // namespace spectra
