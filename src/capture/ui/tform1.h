#pragma once
// Tracto's main window: the picture of a graph, the reference points, live coordinates,
// the capture controls and "The data". All logic lives in capture::capture_model; the
// window forwards its events and shows what the model reports.

#include "capture/auto_curves.h"
#include "capture/capture_model.h"
#include "spectra/nv_y_field.h"
#include "capture/ui/memo_control.h"

#include <QMainWindow>

#include <memory>
#include <optional>

namespace workbook {
class Treport_window;
}

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolBar;

namespace optics {
class nv_dielectric_function;
}

namespace capture::ui {

class picture_view;

class TForm1 : public QMainWindow, private capture_view {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    capture_model& model() { return model_; }
    // Loads a picture file as "Load from file" does after its dialog.
    bool load_picture_file(const QString& file_name);

    static QString designed_caption() { return QStringLiteral("Veltrik Hard and Software - Tracto"); }

    // Controls, by their designed names.
    QFrame* left_panel = nullptr;
    QFrame* bottom_panel = nullptr;
    QFrame* right_panel = nullptr;
    QLabel *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    QPushButton *select1 = nullptr, *Select2 = nullptr, *Select3 = nullptr;
    QLabel *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr;
    QLabel *p_xb1 = nullptr, *p_yb1 = nullptr, *p_xb2 = nullptr, *p_yb2 = nullptr, *p_xb3 = nullptr,
           *p_yb3 = nullptr;
    QLabel *Label9 = nullptr, *Label10 = nullptr, *Label11 = nullptr;
    QLineEdit *p_xr1 = nullptr, *p_yr1 = nullptr, *p_xr2 = nullptr, *p_yr2 = nullptr, *p_xr3 = nullptr,
              *p_yr3 = nullptr;
    QLabel *Label1 = nullptr, *x_bitmap = nullptr, *y_bitmap = nullptr;
    QLabel *Label2 = nullptr, *x_reality = nullptr, *y_reality = nullptr;
    QCheckBox* scan = nullptr;
    QLabel* Label13 = nullptr;
    QLineEdit* width = nullptr;
    QPushButton* set_background = nullptr;
    QFrame* background_color = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLineEdit* output_points = nullptr;
    QLabel* scan_count = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    picture_view* Image1 = nullptr;
    QLabel* Label12 = nullptr;
    QPlainTextEdit* thedata = nullptr;
    QLabel* Digits = nullptr;
    QLineEdit *digits_x = nullptr, *digits_y = nullptr;
    QPushButton *Button3 = nullptr, *Button4 = nullptr, *Button5 = nullptr, *Button6 = nullptr,
                *Button7 = nullptr, *Button8 = nullptr, *Button9 = nullptr, *Button10 = nullptr;
    QMenu* File1 = nullptr;
    QAction *Pastebitmap1 = nullptr, *Pastefromclipboard1 = nullptr, *Calibrate = nullptr,
            *Exportdata2 = nullptr, *Cleardata1 = nullptr, *N1 = nullptr, *est1 = nullptr;

    // Capture of real figures: curve colour scan, logarithmic axes, loupe, undo.
    QCheckBox* curve_colour_scan = nullptr;
    QPushButton* set_curve_colour = nullptr;
    QFrame* curve_color = nullptr;
    QLabel* curve_distance_label = nullptr;
    QSpinBox* curve_distance = nullptr;
    QCheckBox *log_x = nullptr, *log_y = nullptr;
    QCheckBox* magnifier = nullptr;
    QMenu* Edit1 = nullptr;
    QAction *Undo1 = nullptr, *Redo1 = nullptr, *Preview1 = nullptr;

    // Zero-click digitizing: "Automatic" calibrates from the picture and lists the curves
    // it finds; choosing one takes its points.
    QPushButton* automatic = nullptr;
    QComboBox* found_curves = nullptr;

    // Zoom of the picture: menu "View", tool bar, Ctrl+wheel and Ctrl++, Ctrl+-, Ctrl+0.
    QMenu* View1 = nullptr;
    QAction *ZoomIn1 = nullptr, *ZoomOut1 = nullptr, *FitToWindow1 = nullptr, *ActualSize1 = nullptr;
    QToolBar* zoom_bar = nullptr;
    QLabel* zoom_label = nullptr;
    // The zoom steps: each a factor of the previous one, 100 % among them.
    static double next_zoom(double zoom, int steps);
    // Sets the zoom and keeps the picture point under `anchor` (a viewport position)
    // where it is; without an anchor, the middle of the view.
    void set_zoom(double zoom, std::optional<QPoint> anchor = std::nullopt);
    void zoom_to_fit();

public slots:
    void select_p1();
    void Select2Click();
    void Select3Click();
    void set_backgroundClick();
    void mousedown(int X, int Y);
    void mousemove(int X, int Y);
    void Image1MouseUp();
    void take_point(int X, int Y);
    void CalibrateClick();
    void Open1Click();
    void Pastefromclipboard1Click();
    void N1Click();
    void Button1Click();
    void Button2Click();
    void Cleardata();
    void change_digits_x();
    void digits_yChange();
    void Exportdata2Click();
    void est1Click();
    // Hand-off of the memo to the spectra.
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    // The optical constants from the two fields.
    void Button8Click();
    void Button9Click();
    void Button10Click();
    void set_curve_colourClick();
    void AutomaticClick();
    void take_found_curve(int index);

public:
    // The spectra the window owns ("Tracto output", "Field 1", "Field 2").
    spectra::nv_y_field* output_field = nullptr;
    spectra::nv_y_field* field_1 = nullptr;
    spectra::nv_y_field* field_2 = nullptr;
    // The dielectric function the window owns ("Optical constants").
    optics::nv_dielectric_function* optical_constants = nullptr;

protected:
    // Closing the main window ends the program, whatever spectrum windows are open.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void oncreate();
    void FormDestroy();
    void build_left_panel();
    void build_bottom_panel();
    void build_right_panel();
    void build_menu();
    // The controls for real figures, beside the designed ones.
    void build_figure_controls();
    void build_zoom_controls();
    QImage read_pdf_picture(const QString& file_name, QString& error);
    void update_loupe();

    // capture_view
    void reference_point_changed(int point, const QString& x, const QString& y) override;
    void position_changed(const QString& xb, const QString& yb, const QString& xr,
                          const QString& yr) override;
    void scan_count_changed(const QString& text) override;
    void background_changed(basics::colour_value c) override;
    void picture_changed(const QRect& area) override;
    void curve_colour_changed(basics::colour_value c) override;
    void status_changed(const QString& text) override;
    void reference_marks_changed() override;

    // Copies the output spectrum's grid, unit and values into target.
    void data_to_field(spectra::nv_y_field& target);

    capture_model model_;
    std::unique_ptr<memo_control> memo_;
    // Fills optical_constants from field_1 and field_2, read as n and k or taken as they
    // are.
    void make_optical_constants(bool n_and_k);

    std::unique_ptr<spectra::nv_y_field> output_field_, field_1_, field_2_;
    std::unique_ptr<optics::nv_dielectric_function> optical_constants_;
    // The workbook window when this window created it.
    ::workbook::Treport_window* report_window_ = nullptr;
    QString help_file_;
    std::vector<found_curve> auto_curves_;
};

}  // namespace capture::ui
