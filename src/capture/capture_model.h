#pragma once
// The logic of Tracto's capture window: picture, calibration, capture modes, the colour
// scan, clicked points, processing into memo lines and their export. The window only
// forwards its events here and shows what the view interface reports.

#include "basics/colours.h"
#include "basics/matrix.h"
#include "capture/calibration.h"
#include "capture/memo_buffer.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QUndoStack>

#include <array>
#include <optional>
#include <vector>

namespace capture {

// What the next mouse action on the picture does.
enum capture_mode_code : int {
    mode_idle = 0,
    mode_select_p1 = 1,
    mode_select_p2 = 2,
    mode_select_p3 = 3,
    mode_background_pick = 4,
    mode_scanning = 5,
    mode_curve_colour_pick = 6,  // like the background pick, for the curve colour
};

// The squared RGB distance above which a pixel differs from the background.
constexpr int background_distance_limit = 10000;

// The window's side: texts for its labels and the parts of the picture to repaint.
// Every operation is optional.
class capture_view {
public:
    virtual ~capture_view() = default;
    // Picture position of reference point 1-3 changed.
    virtual void reference_point_changed(int, const QString&, const QString&) {}
    // Live position: picture x, y and real x, y.
    virtual void position_changed(const QString&, const QString&, const QString&, const QString&) {}
    virtual void scan_count_changed(const QString&) {}
    virtual void background_changed(basics::colour_value) {}
    virtual void picture_changed(const QRect&) {}
    virtual void curve_colour_changed(basics::colour_value) {}
    // A line of guidance for the status line.
    virtual void status_changed(const QString&) {}
    // The reference points marked on the picture (see reference_marks) changed.
    virtual void reference_marks_changed() {}
};

// What the undo history restores: the memo, the collected points and the calibration
// with its reference points.
struct capture_state {
    QStringList memo;
    std::vector<float> x_values, y_values;
    int point_count = 0;
    calibration coefficients;
    std::array<double, 6> reference{};  // X1, Y1, X2, Y2, X3, Y3
    std::array<bool, 3> placed{};       // reference point i placed on this picture
};

class capture_command;

class capture_model {
public:
    capture_model();
    capture_model(const capture_model&) = delete;
    capture_model& operator=(const capture_model&) = delete;

    void set_view(capture_view* view) { view_ = view; }
    // Replaces the memo (the window's editable one); nullptr returns to the own list.
    void set_memo(memo_buffer* memo) { memo_ = memo ? memo : &own_memo_; }
    memo_buffer& memo() { return *memo_; }

    // Picture. Loading or pasting keeps calibration and collected points.
    void set_picture(const QImage& picture);
    const QImage& picture() const { return picture_; }

    // Mode buttons.
    void select_point(int point);  // 1-3
    void start_background_pick();
    void start_curve_colour_pick();

    // Mouse on the picture, in picture pixels.
    void mousedown(int X, int Y, bool scan_checked, const QString& width_text);
    void mousemove(int X, int Y);
    void mouseup();
    void take_point(int X, int Y);

    // Stores picture position (X, Y) as reference point 1-3.
    void set_reference_point(int point, int X, int Y);
    // `real_texts`: xr1, yr1, xr2, yr2, xr3, yr3.
    // A logarithmic axis is calibrated on log10 of its real values; points keep real values.
    calibration_outcome calibrate(const std::array<QString, 6>& real_texts, bool log_x = false,
                                  bool log_y = false);
    const calibration& coefficients() const { return calibration_; }
    // The automatic calibration: places P1-P3 at `pixels` and calibrates on `real_texts`,
    // one undoable step.
    calibration_outcome calibrate_automatically(const std::array<QPoint, 3>& pixels,
                                                const std::array<QString, 6>& real_texts, bool log_x, bool log_y);
    // Takes a found curve's points (sub-pixel picture positions) as a scan would, one
    // undoable step; the picture stays as it is.
    void take_curve(const std::vector<QPointF>& pixels, const QString& name);
    float real_x(int X, int Y) const;
    float real_y(int X, int Y) const;

    // "Process": sort, read N from `output_points_text`, average or list.
    void process(const QString& output_points_text);
    // "Clear": forgets the scanned points; the memo stays.
    void clear_points();
    // "&Clear data": empties the memo; the scanned points stay.
    void clear_memo();
    void set_digits_x(const QString& text);
    void set_digits_y(const QString& text);

    // Scans every pixel of `region` (inclusive; parts outside the picture are skipped),
    // column by column from the left, each column from the top, as a scan would.
    void scan_region(const QRect& region);

    // The hidden "Test": reports the picture size and paints black every pixel a scan
    // would collect.
    void test_pass();
    // The visible preview ("Show what a scan takes"): the same picture without the size
    // messages, undone as scan_preview_action.
    void scan_preview();
    static inline const QString scan_preview_action = QStringLiteral("Scan preview");

    // "&Export data": asks for a file and writes the memo lines; false when cancelled or
    // failed (after a message).
    bool export_data();
    bool write_memo(const QString& file_name);

    void set_background(basics::colour_value c);
    basics::colour_value background() const { return background_colour_; }

    // The curve colour scan: with `curve_colour_mode` on, a scan (and the "Test" preview)
    // takes the pixels whose RGB distance from the curve colour is at most `curve_distance`,
    // instead of those that differ from the background.
    void set_curve_colour(basics::colour_value c);
    basics::colour_value curve_colour() const { return curve_colour_; }
    bool curve_colour_mode = false;
    double curve_distance = 100.0;  // the background rule's threshold, sqrt(10000)

    // Reference points placed on the current picture, for marking them: (point 1-3, pixel).
    std::vector<std::pair<int, QPoint>> reference_marks() const;

    // Undo and redo of clicks, scans, "Process", the clears, reference points and
    // calibrations. Off until enabled (the window enables it); a new picture starts a
    // new history.
    void set_undo_enabled(bool on);
    QUndoStack& undo_stack() { return undo_stack_; }
    // Undo and redo that first close an action still open (a scan while the button is down).
    void undo();
    void redo();
    capture_state state() const;

    int capture_mode = mode_idle;
    basics::matrix10 calibration_matrix;
    int digits_x_value = 4;
    int digits_y_value = 4;
    int scan_width = 0;
    int point_count = 0;
    int output_point_count = 0;
    std::vector<float> x_values;
    std::vector<float> y_values;
    basics::colour_value pen_colour = basics::rgb(0, 0, 255);

private:
    friend class capture_command;
    struct pixel_change {
        int x, y;
        QRgb before, after;
    };
    struct patch_change {
        QPoint at;
        QImage before, after;
    };
    struct pending_action {
        QString text;
        capture_state before;
        std::vector<pixel_change> pixels;
        std::vector<patch_change> patches;
    };
    void begin_action(const QString& text);
    void paint_scan_preview(const QString& action);
    void end_action();
    void restore(const capture_state& s);
    void status(const QString& text);

    void scan_window(int X, int Y);
    void collect(int X, int Y);
    void draw_mark(int X, int Y);
    bool inside(long long X, long long Y) const;
    QString position_x_text(int X, int Y) const;
    QString position_y_text(int X, int Y) const;
    void report_position(int X, int Y);
    void list_raw_points();
    void process_points(const QString& output_points_text);

    QImage picture_;
    calibration calibration_;
    basics::colour_value background_colour_ = basics::rgb(255, 255, 255);
    string_list_memo own_memo_;
    memo_buffer* memo_ = &own_memo_;
    capture_view* view_ = nullptr;
    basics::colour_value curve_colour_ = basics::rgb(0, 0, 0);
    std::array<bool, 3> placed_{};
    bool undo_enabled_ = false;
    std::optional<pending_action> pending_;
    QUndoStack undo_stack_;
};

}  // namespace capture
