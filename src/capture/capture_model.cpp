#include "capture/capture_model.h"

#include "basics/number_text.h"
#include "basics/text_file.h"
#include "capture/picture_files.h"
#include "capture/point_processing.h"
#include "platform/ui_services.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>

namespace capture {

namespace {

// A pixel counts as curve when its squared RGB distance from the background exceeds this.
constexpr int distance_limit = 10000;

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
        return dr * dr + dg * dg + db * db > distance_limit;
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

capture_model::capture_model()
{
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            calibration_matrix(r, c) = 1.0;
}

void capture_model::set_picture(const QImage& picture)
{
    picture_ = capture_form(picture);
    if (view_)
        view_->picture_changed(picture_.rect());
}

void capture_model::select_point(int point)
{
    if (point >= 1 && point <= 3)
        capture_mode = point;
}

void capture_model::start_background_pick() { capture_mode = mode_background_pick; }

bool capture_model::inside(long long X, long long Y) const
{
    return X >= 0 && Y >= 0 && X < picture_.width() && Y < picture_.height();
}

float capture_model::real_x(int X, int Y) const { return float(calibration_.real_x(X, Y)); }
float capture_model::real_y(int X, int Y) const { return float(calibration_.real_y(X, Y)); }

QString capture_model::position_x_text(int X, int Y) const
{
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
    if (point < 1 || point > 3)
        return;
    calibration_matrix(point, 2) = X;
    calibration_matrix(point, 3) = Y;
    if (view_)
        view_->reference_point_changed(point, basics::format_int(X, 5), basics::format_int(Y, 5));
}

calibration_outcome capture_model::calibrate(const std::array<QString, 6>& real_texts)
{
    return compute_calibration(calibration_matrix, real_texts, calibration_);
}

void capture_model::mousedown(int X, int Y, bool scan_checked, const QString& width_text)
{
    switch (capture_mode) {
    case mode_select_p1:
    case mode_select_p2:
    case mode_select_p3:
        set_reference_point(capture_mode, X, Y);
        capture_mode = mode_idle;
        return;
    case mode_background_pick:
        capture_mode = mode_idle;
        return;
    default:
        break;
    }
    if (scan_checked) {
        capture_mode = mode_scanning;
        int status = 0;
        scan_width = basics::text_to_int(width_text, status);
        if (status != 0)
            ui::show_message(QStringLiteral("Scan width error!"));
        return;
    }
    capture_mode = mode_idle;
    report_position(X, Y);
    take_point(X, Y);
}

void capture_model::mousemove(int X, int Y)
{
    report_position(X, Y);
    if (capture_mode == mode_background_pick) {
        if (inside(X, Y))
            set_background(from_qrgb(picture_.pixel(X, Y)));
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

void capture_model::scan_window(int X, int Y)
{
    const long long w = scan_width;
    if (w < 0 || picture_.isNull())
        return;
    // Pixels beyond the border are skipped, so the window is clipped to the picture;
    // this also bounds the work of a huge width.
    const int x_first = int(std::max(0LL, X - w));
    const int x_last = int(std::min<long long>(picture_.width() - 1, X + w));
    const int y_first = int(std::max(0LL, Y - w));
    const int y_last = int(std::min<long long>(picture_.height() - 1, Y + w));
    if (x_first > x_last || y_first > y_last)
        return;
    const background_rgb bg(background_colour_);
    const int before = point_count;
    for (int x = x_first; x <= x_last; ++x)
        for (int y = y_first; y <= y_last; ++y)
            if (bg.differs(reinterpret_cast<const QRgb*>(picture_.constScanLine(y))[x]))
                collect(x, y);
    if (point_count != before && view_) {
        view_->scan_count_changed(QString::number(point_count));
        view_->picture_changed(QRect(QPoint(x_first, y_first), QPoint(x_last, y_last)));
    }
}

void capture_model::collect(int X, int Y)
{
    // Painted in the background colour, a collected pixel is never collected again.
    if (inside(X, Y))
        reinterpret_cast<QRgb*>(picture_.scanLine(Y))[X] = to_qrgb(background_colour_);
    ++point_count;
    x_values.push_back(real_x(X, Y));
    y_values.push_back(real_y(X, Y));
}

void capture_model::draw_mark(int X, int Y)
{
    if (picture_.isNull())
        return;
    {
        QPainter p(&picture_);
        p.setPen(QColor(to_qrgb(pen_colour)));
        p.setBrush(Qt::white);
        p.drawEllipse(QRect(X - 2, Y - 2, 4, 4));
    }
    if (view_)
        view_->picture_changed(QRect(X - 3, Y - 3, 7, 7));
}

void capture_model::take_point(int X, int Y)
{
    if (capture_mode == mode_scanning) {
        collect(X, Y);
        if (view_) {
            view_->scan_count_changed(QString::number(point_count));
            view_->picture_changed(QRect(X, Y, 1, 1));
        }
        return;
    }
    draw_mark(X, Y);
    memo_->append({memo_line(real_x(X, Y), real_y(X, Y), digits_x_value, digits_y_value)});
}

void capture_model::scan_region(const QRect& region)
{
    const QRect area = region & picture_.rect();
    if (area.isEmpty())
        return;
    const background_rgb bg(background_colour_);
    const int left = area.left(), width = area.width();
    auto row = [&](int y) { return reinterpret_cast<const QRgb*>(picture_.constScanLine(y)) + left; };

    // Found row by row (the picture's memory order), then taken column by column:
    // a counting sort by column keeps each column's pixels top to bottom.
    std::vector<std::size_t> column_start(std::size_t(width) + 1, 0);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* line = row(y);
        for (int i = 0; i < width; ++i)
            if (bg.differs(line[i]))
                ++column_start[std::size_t(i) + 1];
    }
    for (std::size_t i = 1; i < column_start.size(); ++i)
        column_start[i] += column_start[i - 1];
    const std::size_t hits = column_start.back();
    if (hits == 0)
        return;
    std::vector<int> hit_rows(hits);
    std::vector<std::size_t> next(column_start.begin(), column_start.end() - 1);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* line = row(y);
        for (int i = 0; i < width; ++i)
            if (bg.differs(line[i]))
                hit_rows[next[std::size_t(i)]++] = y;
    }
    x_values.reserve(x_values.size() + hits);
    y_values.reserve(y_values.size() + hits);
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
    sort_points(x_values, y_values);
    int status = 0;
    output_point_count = basics::text_to_int(output_points_text, status);
    const bool read = status == 0;
    if (!read)
        ui::show_message(QStringLiteral("Number of points for averaging undefined!"));
    if (read && output_point_count < point_count) {
        if (output_point_count <= 2 || point_count <= 2)
            return;
        std::vector<float> grid, means;
        if (!average_points(x_values, y_values, output_point_count, grid, means)) {
            list_raw_points();  // all x equal: no bins to average into
            return;
        }
        QStringList lines;
        lines.reserve(qsizetype(grid.size()));
        for (std::size_t i = 0; i < grid.size(); ++i)
            lines << memo_line(grid[i], means[i], digits_x_value, digits_y_value);
        memo_->append(lines);
        return;
    }
    list_raw_points();
}

void capture_model::clear_points()
{
    x_values.clear();
    y_values.clear();
    point_count = 0;
    if (view_)
        view_->scan_count_changed(QStringLiteral("0"));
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
    ui::show_message(QStringLiteral("Width ") + QString::number(picture_.width()));
    ui::show_message(QStringLiteral("Height ") + QString::number(picture_.height()));
    if (picture_.isNull())
        return;
    const background_rgb bg(background_colour_);
    const QRgb black = qRgb(0, 0, 0);
    for (int y = 0; y < picture_.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(picture_.scanLine(y));
        for (int x = 0; x < picture_.width(); ++x)
            if (bg.differs(line[x]))
                line[x] = black;
    }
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
    if (!choice || choice->file_name.isEmpty())
        return false;
    return write_memo(choice->file_name);
}

bool capture_model::write_memo(const QString& file_name)
{
    if (basics::write_text_lines(file_name, memo_->lines()))
        return true;
    ui::show_message(QStringLiteral("The file \"%1\" cannot be written.").arg(file_name));
    return false;
}

}  // namespace capture
