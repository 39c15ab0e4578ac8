#pragma once
// The window of a complex field: the field window with imports and exports of the
// complex formats, the two plots' parameters, automatic scaling and the workbook
// exchange of x, real part and imaginary part.

#include "spectra/ui/tv_generic_field.h"

namespace optics {
class nv_generic_complex_field;
}

namespace optics {

class Tv_generic_complex_field : public spectra::Tv_generic_field {
    Q_OBJECT
public:
    explicit Tv_generic_complex_field(QWidget* parent = nullptr);
    ~Tv_generic_complex_field() override;

    // Controls, by their designed names.
    QAction* Import1 = nullptr;
    QAction* Export1 = nullptr;
    QAction *vgcf_N1 = nullptr, *Realpartplotparameters1 = nullptr, *Imaginarypartplotparameters1 = nullptr,
            *vgcf_N2 = nullptr, *Automaticscaling1 = nullptr;
    QMenu* Workbook1 = nullptr;
    QAction *Importxrealpartimaginarypart1 = nullptr, *Exportxrealpartimaginarypart1 = nullptr,
            *vgcf_N3 = nullptr, *Openworkbook1 = nullptr;
    ::ui::file_dialog_spec importdialog;
    ::ui::file_dialog_spec exportdialog;

    // The bound object when it is a complex field.
    optics::nv_generic_complex_field* complex_field() const;

    // Window operations acting on the field.
    void auto_scale_graphics() override;
    void restore_graphics_parameters() override;
    void edit_plotparameters() override;
    void process_key_input(std::uint16_t& key, std::uint8_t shift) override;
    void translate_controls() override;
    int help_context() const override;

    // Handlers.
    virtual void Import1Click();
    void Export1Click();
    void Realpartplotparameters1Click();
    void Imaginarypartplotparameters1Click();
    void Automaticscaling1Click();
    virtual void Importxrealpartimaginarypart1Click();
    void Exportxrealpartimaginarypart1Click();
    void Openworkbook1Click();

protected:
    void shown() override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Keys keep reaching the window: no control keeps the focus.
    void clear_active_control();
    // The workbook entries act only while there is a workbook.
    virtual void update_workbook_entries();
};

}  // namespace optics
