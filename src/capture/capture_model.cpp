/*
 * Keeps a picture, three reference points, the calibration derived from them, the collected points
 * and a memo of output lines, and drives them from mouse events and commands. The reference points
 * live in rows 1 to 3 of calibration_matrix, with pixel X in column 2 and Y in column 3.
 * capture_mode decides what a mouse event does: place a point, pick a colour, scan, or take a
 * single click. Collected pixels are repainted in the background colour so a later scan skips
 * them. Each change is bracketed by begin_action and end_action: begin snapshots the state, the
 * change records its painted pixels and patches in pending_, and end pushes a capture_command when
 * anything differs. An attached view, when present, is told of every visible change.
 */
#include "capture/capture_model.h"

#include "basics/number_text.h"
#include "basics/text_file.h"
#include "capture/picture_files.h"
#include "capture/point_processing.h"
#include "platform/ui_services.h"

#include <QPainter>
#include <QUndoCommand>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace capture {

namespace {

// A pixel counts as curve when its squared RGB distance from the background exceeds this.
constexpr int distance_limit = background_distance_limit;

// Holds the channels as ints so differences can go negative and their squares cannot wrap.
struct background_rgb {
    int r, g, b;
    explicit background_rgb(basics::colour_value c)
    {
        std::uint8_t r8, g8, b8;
        basics::split_rgb(c, r8, g8, b8);
        r = r8;
        g = g8;
        b = b8;
    }
    bool differs(QRgb p) const
    {
        const int dr = qRed(p) - r, dg = qGreen(p) - g, db = qBlue(p) - b;
        // The largest squared distance is 3 × 255² = 195075, which fits an int.
        return dr * dr + dg * dg + db * db > distance_limit;
    }
};

// Which pixels a scan takes: those that differ from the background or, in the curve
// colour mode, those near the curve colour. A pixel of exactly the background colour is
// never taken, so that a collected (repainted) pixel is not taken twice.
struct pixel_rule {
    background_rgb background;
    background_rgb curve;
    bool curve_mode;
    // Holds the squared distance. A negative distance gives -1, which no squared distance reaches,
    // so curve mode then takes no pixel.
    double limit;
    // qRgb makes this opaque, which is why takes forces p's alpha to 0xFF before comparing.
    QRgb background_pixel;
    pixel_rule(basics::colour_value bg, basics::colour_value c, bool mode, double distance)
        : background(bg), curve(c), curve_mode(mode), limit(distance >= 0 ? distance * distance : -1.0),
          background_pixel(qRgb(background.r, background.g, background.b))
    {
    }
    bool takes(QRgb p) const
    {
        if (!curve_mode)
            return background.differs(p);
        if ((p | 0xFF000000u) == background_pixel)
            return false;
        const int dr = qRed(p) - curve.r, dg = qGreen(p) - curve.g, db = qBlue(p) - curve.b;
        // For example, curve colour (200, 0, 0) and distance 30 give limit 900. Pixel (180, 10, 0)
        // has 400 + 100 = 500, so it is taken.
        return double(dr * dr + dg * dg + db * db) <= limit;
    }
};

QRgb to_qrgb(basics::colour_value c)
{
    std::uint8_t r, g, b;
    basics::split_rgb(c, r, g, b);
    return qRgb(r, g, b);
}

basics::colour_value from_qrgb(QRgb p) { return basics::rgb(qRed(p), qGreen(p), qBlue(p)); }

}  // namespace

// One undoable action: the states before and after it and the pixels it painted. The
// action has been done when the command is pushed, so its first redo does nothing.
class capture_command : public QUndoCommand {
public:
    // The action's text becomes the entry's text in the undo stack.
    capture_command(capture_model& model, capture_model::pending_action&& action, capture_state after)
        : QUndoCommand(action.text), model_(model), action_(std::move(action)), after_(std::move(after))
    {
    }
    // The pixels are put back first, then the state from before the action is restored.
    void undo() override
    {
        paint(true);
        model_.restore(action_.before);
    }
    void redo() override
    {
        // QUndoStack::push calls redo at once. The action has already been done, so only later
        // redos replay it.
        if (first_) {
            first_ = false;
            return;
        }
        paint(false);
        model_.restore(after_);
    }

private:
    // Undo writes the before values in reverse order, so a pixel changed twice ends at its
    // earliest value. Redo writes the after values in their original order.
    void paint(bool back)
    {
        QImage& picture = model_.picture_;
        if (picture.isNull())
            return;
        const auto& pixels = action_.pixels;
        auto put = [&](const capture_model::pixel_change& c) {
            // Recorded pixels beyond the current picture's width or height are skipped.
            if (c.x < picture.width() && c.y < picture.height())
                reinterpret_cast<QRgb*>(picture.scanLine(c.y))[c.x] = back ? c.before : c.after;
        };
        if (back)
            std::for_each(pixels.rbegin(), pixels.rend(), put);
        else
            std::for_each(pixels.begin(), pixels.end(), put);
        auto patch = [&](const capture_model::patch_change& c) {
            QPainter p(&picture);
            // Source mode copies the saved patch exactly, alpha included, instead of blending it
            // over what is there.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(c.at, back ? c.before : c.after);
        };
        if (back)
            std::for_each(action_.patches.rbegin(), action_.patches.rend(), patch);
        else
            std::for_each(action_.patches.begin(), action_.patches.end(), patch);
        if (model_.view_)
            model_.view_->picture_changed(picture.rect());
    }

    capture_model& model_;
    capture_model::pending_action action_;
    capture_state after_;
    bool first_ = true;
};

capture_model::capture_model()
{
    // Each step keeps the memo and the points before and after it: bound the history.
    undo_stack_.setUndoLimit(100);
    // All three reference points start at pixel (1, 1), which counts as collinear until they are
    // placed.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            calibration_matrix(r, c) = 1.0;
}

void capture_model::set_picture(const QImage& picture)
{
    // The painted pixels of the history belong to the old picture.
    pending_.reset();
    undo_stack_.clear();
    picture_ = capture_form(picture);
    // Only the placed flags are cleared. The marks are redrawn only when some had been shown.
    const bool marked = placed_ != std::array<bool, 3>{};
    placed_ = {};
    if (view_) {
        view_->picture_changed(picture_.rect());
        if (marked)
            view_->reference_marks_changed();
    }
}

void capture_model::select_point(int point)
{
    // The mode number is the point number: mousedown passes capture_mode straight to
    // set_reference_point.
    if (point >= 1 && point <= 3) {
        capture_mode = point;
        status(QStringLiteral("Click the picture to place P%1").arg(point));
    }
}

void capture_model::start_background_pick()
{
    capture_mode = mode_background_pick;
    status(QStringLiteral("Move over the background, then click to keep its colour"));
}

void capture_model::start_curve_colour_pick()
{
    capture_mode = mode_curve_colour_pick;
    status(QStringLiteral("Move over the curve, then click to keep its colour"));
}

void capture_model::status(const QString& text)
{
    if (view_)
        view_->status_changed(text);
}

std::vector<std::pair<int, QPoint>> capture_model::reference_marks() const
{
    std::vector<std::pair<int, QPoint>> marks;
    for (int i = 1; i <= 3; ++i)
        if (placed_[std::size_t(i - 1)])
            marks.emplace_back(i, QPoint(int(calibration_matrix(i, 2)), int(calibration_matrix(i, 3))));
    return marks;
}

// ---- undo history -----------------------------------------------------------------

void capture_model::set_undo_enabled(bool on)
{
    undo_enabled_ = on;
    // Turning undo off drops both the open action and the whole history.
    if (!on) {
        pending_.reset();
        undo_stack_.clear();
    }
}

void capture_model::undo()
{
    // An open action, such as a scan still in progress, is pushed first, so undo then reverts it.
    end_action();
    undo_stack_.undo();
}

void capture_model::redo()
{
    end_action();
    undo_stack_.redo();
}

capture_state capture_model::state() const
{
    capture_state s;
    s.memo = memo_->lines();
    s.x_values = x_values;
    s.y_values = y_values;
    s.point_count = point_count;
    s.coefficients = calibration_;
    for (int i = 1; i <= 3; ++i) {
        // Reference holds X1, Y1, X2, Y2, X3, Y3. For example, point 2 goes to indices 2 and 3.
        s.reference[std::size_t(2 * i - 2)] = calibration_matrix(i, 2);
        s.reference[std::size_t(2 * i - 1)] = calibration_matrix(i, 3);
    }
    s.placed = placed_;
    return s;
}

void capture_model::restore(const capture_state& s)
{
    memo_->clear();
    memo_->append(s.memo);
    x_values = s.x_values;
    y_values = s.y_values;
    point_count = s.point_count;
    calibration_ = s.coefficients;
    for (int i = 1; i <= 3; ++i) {
        calibration_matrix(i, 2) = s.reference[std::size_t(2 * i - 2)];
        calibration_matrix(i, 3) = s.reference[std::size_t(2 * i - 1)];
    }
    placed_ = s.placed;
    // An interrupted pick or scan ends here, so restored state is never mixed with a half-done
    // mode.
    capture_mode = mode_idle;
    if (!view_)
        return;
    view_->scan_count_changed(QString::number(point_count));
    for (int i = 1; i <= 3; ++i) {
        if (placed_[std::size_t(i - 1)])
            view_->reference_point_changed(i, basics::format_int(int(calibration_matrix(i, 2)), 5),
                                           basics::format_int(int(calibration_matrix(i, 3)), 5));
        else
            view_->reference_point_changed(i, QStringLiteral("x"), QStringLiteral("y"));
    }
    view_->reference_marks_changed();
}

void capture_model::begin_action(const QString& text)
{
    // With undo off, actions record nothing and pending_ stays empty, so collect and draw_mark
    // keep no copies.
    if (!undo_enabled_)
        return;
    // Any open action is closed first, so actions never nest.
    end_action();
    pending_.emplace();
    pending_->text = text;
    pending_->before = state();
}

void capture_model::end_action()
{
    if (!pending_)
        return;
    pending_action action = std::move(*pending_);
    pending_.reset();
    capture_state after = state();
    const capture_state& b = action.before;
    // An action that painted nothing and left the compared state equal (for example, a failed
    // Calibrate) leaves no history entry.
    const bool changed = action.pixels.size() + action.patches.size() > 0 || b.memo != after.memo
                         || b.x_values != after.x_values || b.point_count != after.point_count
                         || !(b.coefficients == after.coefficients) || b.reference != after.reference
                         || b.placed != after.placed;
    if (changed)
        undo_stack_.push(new capture_command(*this, std::move(action), std::move(after)));
}

// -----------------------------------------------------------------------------------

bool capture_model::inside(long long X, long long Y) const
{
    return X >= 0 && Y >= 0 && X < picture_.width() && Y < picture_.height();
}

// The map is evaluated in long double and rounded to float here.
float capture_model::real_x(int X, int Y) const { return float(calibration_.real_x(X, Y)); }
float capture_model::real_y(int X, int Y) const { return float(calibration_.real_y(X, Y)); }

QString capture_model::position_x_text(int X, int Y) const
{
    // The first format_real argument is digits + 4 wrapped to 0–255, so 3 digits give 7.
    return basics::format_real(int((unsigned(digits_x_value) + 4u) & 0xFFu), digits_x_value, real_x(X, Y));
}

QString capture_model::position_y_text(int X, int Y) const
{
    return basics::format_real(int((unsigned(digits_y_value) + 4u) & 0xFFu), digits_y_value, real_y(X, Y));
}

void capture_model::report_position(int X, int Y)
{
    if (view_)
        view_->position_changed(basics::format_int(X, 5), basics::format_int(Y, 5),
                                position_x_text(X, Y), position_y_text(X, Y));
}

void capture_model::set_reference_point(int point, int X, int Y)
{
    // Point numbers outside 1 to 3 are ignored.
    if (point < 1 || point > 3)
        return;
    // compute_calibration reads the placed pixel from these matrix cells. The coefficients
    // themselves change only when Calibrate is run.
    calibration_matrix(point, 2) = X;
    calibration_matrix(point, 3) = Y;
    placed_[std::size_t(point - 1)] = true;
    if (view_) {
        view_->reference_point_changed(point, basics::format_int(X, 5), basics::format_int(Y, 5));
        view_->reference_marks_changed();
    }
    status(QStringLiteral("P%1 placed at (%2, %3): type its real x and y; with P1, P2 and P3 placed, "
                          "press Calibrate")
               .arg(point)
               .arg(X)
               .arg(Y));
}

calibration_outcome capture_model::calibrate(const std::array<QString, 6>& real_texts, bool log_x, bool log_y)
{
    begin_action(QStringLiteral("Calibrate"));
    // A failed outcome keeps the coefficients and the matrix's reference cells, so end_action
    // records nothing.
    const calibration_outcome outcome =
        compute_calibration(calibration_matrix, real_texts, calibration_, log_x, log_y);
    end_action();
    switch (outcome) {
    case calibration_outcome::done: {
        // For example, only log_x gives "Calibrated, x logarithmic: ...".
        const QString logs = log_x && log_y ? QStringLiteral(", x and y logarithmic")
                             : log_x        ? QStringLiteral(", x logarithmic")
                             : log_y        ? QStringLiteral(", y logarithmic")
                                            : QString();
        status(QStringLiteral("Calibrated%1: positions now read in real coordinates").arg(logs));
        break;
    }
    case calibration_outcome::not_a_number:
        status(QStringLiteral("Not calibrated: a real coordinate of P1, P2 or P3 is not a number"));
        break;
    case calibration_outcome::collinear:
        status(QStringLiteral("Not calibrated: P1, P2 and P3 lie on a line"));
        break;
    case calibration_outcome::not_positive:
        status(QStringLiteral("Not calibrated: a logarithmic axis needs real values above 0"));
        break;
    }
    return outcome;
}

calibration_outcome capture_model::calibrate_automatically(const std::array<QPoint, 3>& pixels,
                                                           const std::array<QString, 6>& real_texts, bool log_x,
                                                           bool log_y)
{
    begin_action(QStringLiteral("Automatic calibration"));
    const calibration before = calibration_;
    const auto matrix_before = calibration_matrix;
    const std::array<bool, 3> placed_before = placed_;
    // This moves P1 to P3 through the same path as clicks, updating the view and the status on the
    // way.
    for (int i = 0; i < 3; ++i)
        set_reference_point(i + 1, pixels[std::size_t(i)].x(), pixels[std::size_t(i)].y());
    const calibration_outcome outcome = compute_calibration(calibration_matrix, real_texts, calibration_, log_x, log_y);
    // Restoring all three pieces means end_action sees no change, so a failed attempt leaves no
    // history entry.
    if (outcome != calibration_outcome::done) {
        // Nothing changes when the automatic values do not calibrate.
        calibration_ = before;
        calibration_matrix = matrix_before;
        placed_ = placed_before;
        if (view_)
            view_->reference_marks_changed();
    }
    end_action();
    if (outcome == calibration_outcome::done)
        status(QStringLiteral("Calibrated from the picture: check P1, P2 and P3 and their values; move them and "
                              "press Calibrate when one is off"));
    return outcome;
}

void capture_model::take_curve(const std::vector<QPointF>& pixels, const QString& name)
{
    begin_action(QStringLiteral("Take curve"));
    x_values.reserve(x_values.size() + pixels.size());
    y_values.reserve(y_values.size() + pixels.size());
    for (const QPointF& p : pixels) {
        // Curve pixels are mapped with the current calibration but not repainted, unlike scanned
        // pixels.
        x_values.push_back(float(calibration_.real_x(p.x(), p.y())));
        y_values.push_back(float(calibration_.real_y(p.x(), p.y())));
        ++point_count;
    }
    end_action();
    if (view_)
        view_->scan_count_changed(QString::number(point_count));
    status(QStringLiteral("Curve %1 taken: %2 points; press Process for the data").arg(name).arg(pixels.size()));
}

void capture_model::mousedown(int X, int Y, bool scan_checked, const QString& width_text)
{
    switch (capture_mode) {
    case mode_select_p1:
    case mode_select_p2:
    case mode_select_p3:
        // Placing a point is a complete action of its own, and the mode returns to idle after one
        // click.
        begin_action(QStringLiteral("Place P%1").arg(capture_mode));
        set_reference_point(capture_mode, X, Y);
        capture_mode = mode_idle;
        end_action();
        return;
    case mode_background_pick:
    case mode_curve_colour_pick:
        // The colour was already set while the mouse moved. The click only ends the pick.
        status(capture_mode == mode_background_pick ? QStringLiteral("Background colour kept")
                                                    : QStringLiteral("Curve colour kept: check \"Curve colour\" "
                                                                     "to scan for it"));
        capture_mode = mode_idle;
        return;
    default:
        break;
    }
    if (scan_checked) {
        // The Scan action stays open until mouseup or the next action, so all pixels collected
        // during a drag undo together.
        begin_action(QStringLiteral("Scan"));
        capture_mode = mode_scanning;
        int status = 0;
        scan_width = basics::text_to_int(width_text, status);
        if (status != 0)
            ui::show_message(QStringLiteral("Scan width error!"));
        return;
    }
    // A plain click reports the position and takes one point, which draws a mark and adds a memo
    // line.
    begin_action(QStringLiteral("Click"));
    capture_mode = mode_idle;
    report_position(X, Y);
    take_point(X, Y);
    end_action();
}

void capture_model::mouseup()
{
    // This closes the Scan action opened in mousedown.
    capture_mode = mode_idle;
    end_action();
}

void capture_model::mousemove(int X, int Y)
{
    report_position(X, Y);
    // During a pick the colour follows the pointer live, so the final click keeps the last pixel
    // hovered.
    if (capture_mode == mode_background_pick) {
        if (inside(X, Y))
            set_background(from_qrgb(picture_.pixel(X, Y)));
    } else if (capture_mode == mode_curve_colour_pick) {
        if (inside(X, Y))
            set_curve_colour(from_qrgb(picture_.pixel(X, Y)));
    } else if (capture_mode == mode_scanning) {
        scan_window(X, Y);
    }
}

void capture_model::set_background(basics::colour_value c)
{
    background_colour_ = basics::resolve_colour(c);
    if (view_)
        view_->background_changed(background_colour_);
}

void capture_model::set_curve_colour(basics::colour_value c)
{
    curve_colour_ = basics::resolve_colour(c);
    if (view_)
        view_->curve_colour_changed(curve_colour_);
}

void capture_model::scan_window(int X, int Y)
{
    // The width is held in long long so X ± w cannot overflow int for a huge width. A negative
    // width disables scanning.
    const long long w = scan_width;
    if (w < 0 || picture_.isNull())
        return;
    // Pixels beyond the border are skipped, so the window is clipped to the picture;
    // this also bounds the work of a huge width.
    const int x_first = int(std::max(0LL, X - w));
    // For example, X = 5, w = 10 and a picture 100 wide give columns 0 to 15.
    const int x_last = int(std::min<long long>(picture_.width() - 1, X + w));
    const int y_first = int(std::max(0LL, Y - w));
    const int y_last = int(std::min<long long>(picture_.height() - 1, Y + w));
    if (x_first > x_last || y_first > y_last)
        return;
    const pixel_rule rule(background_colour_, curve_colour_, curve_colour_mode, curve_distance);
    const int before = point_count;
    for (int x = x_first; x <= x_last; ++x)
        for (int y = y_first; y <= y_last; ++y)
            if (rule.takes(reinterpret_cast<const QRgb*>(picture_.constScanLine(y))[x]))
                collect(x, y);
    // The view is told only when something was collected.
    if (point_count != before && view_) {
        view_->scan_count_changed(QString::number(point_count));
        view_->picture_changed(QRect(QPoint(x_first, y_first), QPoint(x_last, y_last)));
    }
}

void capture_model::collect(int X, int Y)
{
    // Painted in the background colour, a collected pixel is never collected again.
    if (inside(X, Y)) {
        QRgb& pixel = reinterpret_cast<QRgb*>(picture_.scanLine(Y))[X];
        const QRgb after = to_qrgb(background_colour_);
        // Before and after colours are recorded only inside an open action, for undo.
        if (pending_)
            pending_->pixels.push_back({X, Y, pixel, after});
        pixel = after;
    }
    // The point is counted and mapped even outside the picture; only the repaint is skipped.
    ++point_count;
    x_values.push_back(real_x(X, Y));
    y_values.push_back(real_y(X, Y));
}

void capture_model::draw_mark(int X, int Y)
{
    if (picture_.isNull())
        return;
    // The 7 by 7 box covers the 4 by 4 ellipse together with its pen, clipped to the picture.
    const QRect around = QRect(X - 3, Y - 3, 7, 7) & picture_.rect();
    QImage before;
    // The area is copied only when an action is open, so undo can put it back.
    if (pending_ && !around.isEmpty())
        before = picture_.copy(around);
    {
        QPainter p(&picture_);
        p.setPen(QColor(to_qrgb(pen_colour)));
        p.setBrush(Qt::white);
        p.drawEllipse(QRect(X - 2, Y - 2, 4, 4));
    }
    // The patch keeps the area both before and after drawing.
    if (!before.isNull())
        pending_->patches.push_back({around.topLeft(), before, picture_.copy(around)});
    if (view_)
        view_->picture_changed(QRect(X - 3, Y - 3, 7, 7));
}

void capture_model::take_point(int X, int Y)
{
    // In scanning mode a single pixel is collected instead of drawing a mark.
    if (capture_mode == mode_scanning) {
        collect(X, Y);
        if (view_) {
            view_->scan_count_changed(QString::number(point_count));
            view_->picture_changed(QRect(X, Y, 1, 1));
        }
        return;
    }
    draw_mark(X, Y);
    // A clicked point goes only to the memo, not to x_values or y_values.
    memo_->append({memo_line(real_x(X, Y), real_y(X, Y), digits_x_value, digits_y_value)});
}

void capture_model::scan_region(const QRect& region)
{
    const QRect area = region & picture_.rect();
    if (area.isEmpty())
        return;
    // No pixel is repainted between the two passes, so takes gives the same answers both times.
    const pixel_rule bg(background_colour_, curve_colour_, curve_colour_mode, curve_distance);
    const int left = area.left(), width = area.width();
    auto row = [&](int y) { return reinterpret_cast<const QRgb*>(picture_.constScanLine(y)) + left; };

    // Found row by row (the picture's memory order), then taken column by column:
    // a counting sort by column keeps each column's pixels top to bottom.
    std::vector<std::size_t> column_start(std::size_t(width) + 1, 0);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* line = row(y);
        for (int i = 0; i < width; ++i)
            if (bg.takes(line[i]))
                ++column_start[std::size_t(i) + 1];
    }
    for (std::size_t i = 1; i < column_start.size(); ++i)
        column_start[i] += column_start[i - 1];
    const std::size_t hits = column_start.back();
    if (hits == 0)
        return;
    std::vector<int> hit_rows(hits);
    // Each column's write cursor starts at its begin offset. Rows arrive in increasing y, so each
    // column stays top to bottom.
    std::vector<std::size_t> next(column_start.begin(), column_start.end() - 1);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* line = row(y);
        for (int i = 0; i < width; ++i)
            if (bg.takes(line[i]))
                hit_rows[next[std::size_t(i)]++] = y;
    }
    x_values.reserve(x_values.size() + hits);
    y_values.reserve(y_values.size() + hits);
    // Points enter x_values column by column, left to right.
    for (int i = 0; i < width; ++i)
        for (std::size_t h = column_start[std::size_t(i)]; h < column_start[std::size_t(i) + 1]; ++h)
            collect(left + i, hit_rows[h]);
    if (view_) {
        view_->scan_count_changed(QString::number(point_count));
        view_->picture_changed(area);
    }
}

void capture_model::list_raw_points()
{
    QStringList lines;
    lines.reserve(qsizetype(x_values.size()));
    for (std::size_t i = 0; i < x_values.size(); ++i)
        lines << memo_line(x_values[i], y_values[i], digits_x_value, digits_y_value);
    memo_->append(lines);
}

void capture_model::process(const QString& output_points_text)
{
    // The memo lines appended by processing are what the history records.
    begin_action(QStringLiteral("Process"));
    process_points(output_points_text);
    end_action();
}

void capture_model::process_points(const QString& output_points_text)
{
    // The points are sorted before averaging or listing.
    sort_points(x_values, y_values);
    int status = 0;
    output_point_count = basics::text_to_int(output_points_text, status);
    const bool read = status == 0;
    if (!read)
        ui::show_message(QStringLiteral("Number of points for averaging undefined!"));
    // Averaging happens only when the count parses and is below point_count. For example, 500
    // points with "50" give 50 lines, while "1000" lists all 500. Any count up to 2 (or 2 or fewer
    // points) appends nothing.
    if (read && output_point_count < point_count) {
        if (output_point_count <= 2 || point_count <= 2)
            return;
        // A logarithmic axis is averaged and spaced evenly in its calibrated (log) space;
        // the lines carry real values. log10 keeps the order of the sorted x.
        const bool log_x = calibration_.log_x, log_y = calibration_.log_y;
        // Points taken before a logarithmic calibration may lie at or below 0: they have
        // no place in log space, so the points are listed as they are.
        auto not_positive = [](const std::vector<float>& v) {
            return std::any_of(v.begin(), v.end(), [](float a) { return !(a > 0.0f); });
        };
        if ((log_x && not_positive(x_values)) || (log_y && not_positive(y_values))) {
            ui::show_message(QStringLiteral("Some points lie at or below 0 on a logarithmic axis and cannot be "
                                            "averaged; the points are listed as they are. \"Clear\" forgets them."));
            list_raw_points();
            return;
        }
        auto to_log = [](const std::vector<float>& v) {
            std::vector<float> l(v.size());
            std::transform(v.begin(), v.end(), l.begin(), [](float a) { return float(std::log10(double(a))); });
            return l;
        };
        std::vector<float> grid, means;
        // A log axis is averaged on log10 values and mapped back. For example, y values 10 and
        // 1000 average to log 2 and are written as 100.
        const bool averaged = log_x || log_y
                                  ? average_points(log_x ? to_log(x_values) : x_values,
                                                   log_y ? to_log(y_values) : y_values, output_point_count, grid,
                                                   means)
                                  : average_points(x_values, y_values, output_point_count, grid, means);
        if (!averaged) {
            list_raw_points();  // all x equal: no bins to average into
            return;
        }
        QStringList lines;
        lines.reserve(qsizetype(grid.size()));
        for (std::size_t i = 0; i < grid.size(); ++i)
            lines << memo_line(float(calibration::unmap(log_x, grid[i])), float(calibration::unmap(log_y, means[i])),
                               digits_x_value, digits_y_value);
        memo_->append(lines);
        return;
    }
    list_raw_points();
}

void capture_model::clear_points()
{
    begin_action(QStringLiteral("Clear"));
    x_values.clear();
    y_values.clear();
    point_count = 0;
    if (view_)
        view_->scan_count_changed(QStringLiteral("0"));
    end_action();
}

void capture_model::clear_memo()
{
    begin_action(QStringLiteral("Clear data"));
    memo_->clear();
    end_action();
}

void capture_model::set_digits_x(const QString& text)
{
    int status = 0;
    digits_x_value = basics::text_to_int(text, status);
}

void capture_model::set_digits_y(const QString& text)
{
    int status = 0;
    digits_y_value = basics::text_to_int(text, status);
}

void capture_model::test_pass()
{
    // Shows the picture size, then paints a preview recorded as the "Test" action.
    ui::show_message(QStringLiteral("Width ") + QString::number(picture_.width()));
    ui::show_message(QStringLiteral("Height ") + QString::number(picture_.height()));
    paint_scan_preview(QStringLiteral("Test"));
}

void capture_model::scan_preview() { paint_scan_preview(scan_preview_action); }

void capture_model::paint_scan_preview(const QString& action)
{
    if (picture_.isNull())
        return;
    begin_action(action);
    // The whole picture is copied before painting only when an action is open.
    const QImage before = pending_ ? picture_.copy() : QImage();
    const pixel_rule rule(background_colour_, curve_colour_, curve_colour_mode, curve_distance);
    const QRgb black = qRgb(0, 0, 0);
    // The curve colour preview also whitens the rest, so a dark curve shows as well.
    const QRgb white = qRgb(255, 255, 255);
    for (int y = 0; y < picture_.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(picture_.scanLine(y));
        for (int x = 0; x < picture_.width(); ++x) {
            // Taken pixels turn black. In curve colour mode every other pixel turns white.
            if (rule.takes(line[x]))
                line[x] = black;
            else if (curve_colour_mode)
                line[x] = white;
        }
    }
    if (pending_)
        pending_->patches.push_back({QPoint(0, 0), before, picture_.copy()});
    end_action();
    if (view_)
        view_->picture_changed(picture_.rect());
}

bool capture_model::export_data()
{
    ui::file_dialog_spec spec;
    spec.filter = QStringLiteral("xy-format (spreadsheet)|*.xy");
    spec.default_extension = QStringLiteral("xy");
    spec.overwrite_prompt = true;
    const auto choice = ui::choose_save_file(spec);
    // A cancelled dialog or an empty name returns false without writing.
    if (!choice || choice->file_name.isEmpty())
        return false;
    return write_memo(choice->file_name);
}

bool capture_model::write_memo(const QString& file_name)
{
    // The memo's lines are written as they are. On failure the user is told and false is returned.
    if (basics::write_text_lines(file_name, memo_->lines()))
        return true;
    ui::show_message(QStringLiteral("The file \"%1\" cannot be written.").arg(file_name));
    return false;
}

}  // namespace capture
