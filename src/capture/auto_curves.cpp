#include "capture/auto_curves.h"

#include "capture/ocr.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <unordered_map>

namespace capture {

namespace {

// Pictures beyond this many pixels, frames beyond this many, are not searched (bounded
// time and memory: about 14 bytes per pixel of the frame).
constexpr long long largest_picture = 40LL * 1000 * 1000;
constexpr long long largest_frame = 16LL * 1000 * 1000;
// A pixel whose RGB distance from the background is at most this is background.
constexpr int candidate_distance = 60;

struct lab {
    double l = 0, a = 0, b = 0;
};

double linear_channel(int v)
{
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

lab to_lab(QRgb p)
{
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[std::size_t(i)] = linear_channel(i);
        return t;
    }();
    const double r = table[std::size_t(qRed(p))], g = table[std::size_t(qGreen(p))], b = table[std::size_t(qBlue(p))];
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    const double fx = f(x), fy = f(y), fz = f(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double delta_e(const lab& p, const lab& q) { return std::hypot(p.l - q.l, p.a - q.a, p.b - q.b); }

struct rgb {
    double r = 0, g = 0, b = 0;
};

rgb to_rgb(QRgb p) { return {double(qRed(p)), double(qGreen(p)), double(qBlue(p))}; }

double rgb_distance(const rgb& p, const rgb& q) { return std::hypot(p.r - q.r, p.g - q.g, p.b - q.b); }

// p as a blend t * c + (1 - t) * from (anti-aliasing): t and the distance of p from the blend line.
std::pair<double, double> blend_of(const rgb& p, const rgb& from, const rgb& c)
{
    const double dr = c.r - from.r, dg = c.g - from.g, db = c.b - from.b;
    const double n = dr * dr + dg * dg + db * db;
    if (n < 1)
        return {0, 1e9};
    const double t = ((p.r - from.r) * dr + (p.g - from.g) * dg + (p.b - from.b) * db) / n;
    const rgb on{from.r + t * dr, from.g + t * dg, from.b + t * db};
    return {t, rgb_distance(p, on)};
}

bool low_chroma(QRgb p)
{
    const int hi = std::max({qRed(p), qGreen(p), qBlue(p)}), lo = std::min({qRed(p), qGreen(p), qBlue(p)});
    return hi - lo < 40;
}

struct centre {
    lab colour_lab;
    rgb colour;
    double count = 0;
    // sums for the mean
    double sl = 0, sa = 0, sb = 0, sr = 0, sg = 0, sbl = 0;
    std::vector<QPoint> samples;  // a few places of a histogram bin's pixels
    void add(const lab& c, const rgb& p, double n)
    {
        sl += c.l * n;
        sa += c.a * n;
        sb += c.b * n;
        sr += p.r * n;
        sg += p.g * n;
        sbl += p.b * n;
        count += n;
    }
    void settle()
    {
        if (count <= 0)
            return;
        colour_lab = {sl / count, sa / count, sb / count};
        colour = {sr / count, sg / count, sbl / count};
    }
    void reset() { count = sl = sa = sb = sr = sg = sbl = 0; }
};

struct legend_entry {
    QRect text;    // the words of the entry
    QRect sample;  // the line or marker beside it
    QString name;
    int centre = -1;
    bool right = false;  // the sample is right of the text
};

// The frame's pixels as candidates of curves.
class searcher {
public:
    searcher(const QImage& image, const curve_search& search) : search_(search)
    {
        image_ = image.convertToFormat(QImage::Format_RGB32);
        frame_ = search.frame & image_.rect();
        bg_ = to_rgb(search.background.rgb());
        // OCR also reads line samples, markers and pieces of curves as "words" (dashes, ©):
        // only boxes with a letter or digit of about the common text height are text.
        std::vector<int> heights;
        for (const text_box& w : search.words)
            if (w.box.isValid())
                heights.push_back(w.box.height());
        if (heights.empty())
            return;
        std::nth_element(heights.begin(), heights.begin() + std::ptrdiff_t(heights.size() / 2), heights.end());
        const int common = heights[heights.size() / 2];
        // Inside the frame a lone short word is rather a marker read as a letter (x, +, o) or
        // a curve's peak read as one (n, V).
        const auto alone = [&](const text_box& w) {
            const QRect around = w.box.adjusted(-w.box.height(), 0, w.box.height(), 0);
            return std::none_of(search.words.begin(), search.words.end(), [&](const text_box& o) {
                return &o != &w && o.box.isValid() && around.intersects(o.box);
            });
        };
        for (const text_box& w : search.words)
            if (w.box.isValid() && w.box.height() >= 0.7 * common && w.box.height() <= 2.5 * common
                && std::any_of(w.text.begin(), w.text.end(), [](QChar c) { return c.isLetterOrNumber(); })
                && !(search.frame.contains(w.box) && alone(w)
                     && std::count_if(w.text.begin(), w.text.end(), [](QChar c) { return c.isLetterOrNumber(); }) <= 2))
                words_.push_back(w);
    }

    std::vector<found_curve> run();

private:
    QRgb pixel(int x, int y) const { return reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x]; }
    std::size_t index(int x, int y) const
    {
        return std::size_t(y - frame_.top()) * std::size_t(frame_.width()) + std::size_t(x - frame_.left());
    }
    bool candidate(QRgb p) const { return rgb_distance(to_rgb(p), bg_) > candidate_distance; }
    void mask_words();
    void mask_lines();
    void find_centres();
    void find_legend();
    void reread_names();
    int best_centre(QRgb p, double& weight) const;
    found_curve extract(int c, const std::vector<float>& weight) const;
    void drop_fringes(std::vector<std::int8_t>& owner) const;
    bool faint_under_legend(int c) const;

    QImage image_;
    const curve_search& search_;
    QRect frame_;
    rgb bg_;
    std::vector<std::uint8_t> masked_;
    std::vector<centre> centres_;
    std::vector<legend_entry> legend_;
    std::vector<text_box> words_;  // the words that are text
    QRectF legend_box_;  // masked legend box inside the frame
    mutable std::unordered_map<QRgb, lab> lab_cache_;
    lab lab_of(QRgb p) const
    {
        p |= 0xFF000000u;
        auto it = lab_cache_.find(p);
        if (it != lab_cache_.end())
            return it->second;
        if (lab_cache_.size() > 200000)
            lab_cache_.clear();
        return lab_cache_[p] = to_lab(p);
    }
};

void searcher::mask_words()
{
    // Text is black or grey: a coloured curve through a word's box stays.
    for (const text_box& w : words_) {
        const QRect r = w.box.adjusted(-2, -2, 2, 2) & frame_;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (low_chroma(pixel(x, y)))
                    masked_[index(x, y)] = 1;
    }
}

// Axis lines, frame and grid lines: long grey or black rows and columns. Near a known tick
// position a dotted grid line is masked too.
void searcher::mask_lines()
{
    const int w = frame_.width(), h = frame_.height();
    auto near_tick = [](const std::vector<double>& ticks, int p) {
        return std::any_of(ticks.begin(), ticks.end(), [p](double t) { return std::fabs(t - p) <= 2.0; });
    };
    auto grey_dark = [&](QRgb p) { return low_chroma(p) && candidate(p); };
    // Rows (horizontal lines, at y ticks) or columns (vertical lines, at x ticks).
    auto mask = [&](bool rows) {
        const int first_line = rows ? frame_.top() : frame_.left(), last_line = rows ? frame_.bottom() : frame_.right();
        const int begin = rows ? frame_.left() : frame_.top(), end = rows ? frame_.right() : frame_.bottom();
        const int span = rows ? w : h;
        const std::vector<double>& ticks = rows ? search_.y_ticks : search_.x_ticks;
        auto dark_at = [&](int line, int along) { return rows ? grey_dark(pixel(along, line)) : grey_dark(pixel(line, along)); };
        for (int line = first_line; line <= last_line; ++line) {
            int n = 0, first = -1, last = -1;
            for (int along = begin; along <= end; ++along)
                if (dark_at(line, along)) {
                    ++n;
                    last = along;
                    if (first < 0)
                        first = along;
                }
            const bool edge = line - first_line < 3 || last_line - line < 3;
            // A dashed or dotted grid line spans the frame.
            const bool across = last - first >= 0.9 * span;
            // Grid lines stand at the ticks: elsewhere only a line across the whole frame (a
            // flat stretch of a greyish curve is no grid line).
            const double need = near_tick(ticks, line) || edge ? 0.25 : ticks.empty() ? (across ? 0.25 : 0.5) : 0.9;
            if (n >= need * span)
                for (int along = begin; along <= end; ++along)
                    if (dark_at(line, along))
                        masked_[rows ? index(along, line) : index(line, along)] = 1;
        }
    };
    mask(true);
    mask(false);
}

// The colours of the curves: peaks of the colour histogram of the strongest pixels (the
// middle of a line), without the blends of anti-aliased edges with the background or
// with another curve.
void searcher::find_centres()
{
    struct bin {
        centre c;
        double n = 0;
    };
    std::unordered_map<int, bin> bins;
    for (int y = frame_.top(); y <= frame_.bottom(); ++y)
        for (int x = frame_.left(); x <= frame_.right(); ++x) {
            if (masked_[index(x, y)])
                continue;
            const QRgb p = pixel(x, y);
            const double d = rgb_distance(to_rgb(p), bg_);
            if (d <= candidate_distance)
                continue;
            // A core pixel is at least nearly as far from the background as its neighbours.
            double most = d;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if ((dx || dy) && frame_.contains(xx, yy))
                        most = std::max(most, rgb_distance(to_rgb(pixel(xx, yy)), bg_));
                }
            if (d < 0.9 * most)
                continue;
            const lab c = lab_of(p);
            const int key = (int(c.l / 5) << 16) | (int((c.a + 128) / 7) << 8) | int((c.b + 128) / 7);
            centre& b = bins[key].c;
            b.add(c, to_rgb(p), 1);
            if (b.samples.size() < 24)
                b.samples.emplace_back(x, y);
        }
    // A bin's support counts its neighbour bins too: JPEG spreads a thin line's colour
    // over several bins, none of them large alone.
    std::vector<std::pair<double, centre>> sorted;
    sorted.reserve(bins.size());
    for (auto& [k, b] : bins) {
        b.c.settle();
        double support = 0;
        for (int dl = -1; dl <= 1; ++dl)
            for (int da = -1; da <= 1; ++da)
                for (int db = -1; db <= 1; ++db) {
                    const auto it = bins.find(k + (dl << 16) + (da << 8) + db);
                    if (it != bins.end())
                        support += it->second.c.count;
                }
        sorted.emplace_back(support, b.c);
    }
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const double least = std::max(20.0, std::min(frame_.width(), frame_.height()) / 8.0);
    for (const auto& [support, b] : sorted) {
        if (support < 3)
            break;
        auto near = std::find_if(centres_.begin(), centres_.end(),
                                 [&](const centre& c) { return delta_e(c.colour_lab, b.colour_lab) < 14; });
        if (near != centres_.end()) {
            near->add(b.colour_lab, b.colour, b.count);
            continue;
        }
        if (support < least)
            continue;
        // An anti-aliased edge lies beside its line: a thin pale line of its own does not.
        const auto beside = [&](std::size_t i) {
            int near = 0;
            for (const QPoint& q : b.samples) {
                bool found = false;
                for (int dy = -2; dy <= 2 && !found; ++dy)
                    for (int dx = -2; dx <= 2 && !found; ++dx)
                        found = frame_.contains(q.x() + dx, q.y() + dy)
                                && delta_e(lab_of(pixel(q.x() + dx, q.y() + dy)), centres_[i].colour_lab) < 20;
                near += found;
            }
            return near >= 0.5 * double(b.samples.size());
        };
        // A grey between the background and black stays a blend: as its own colour it
        // would take the edges of every black line.
        const bool greyish = std::max({b.colour.r, b.colour.g, b.colour.b}) - std::min({b.colour.r, b.colour.g, b.colour.b}) < 40;
        bool blend = false;
        for (std::size_t i = 0; i < centres_.size() && !blend; ++i) {
            const auto [t, off] = blend_of(b.colour, bg_, centres_[i].colour);
            blend = t > 0.05 && t < 0.93 && off < 14 && support < 0.5 * centres_[i].count && (greyish || beside(i));
            for (std::size_t j = i + 1; j < centres_.size() && !blend; ++j) {
                const auto [u, off2] = blend_of(b.colour, centres_[i].colour, centres_[j].colour);
                blend = u > 0.1 && u < 0.9 && off2 < 14 && support < 0.5 * std::min(centres_[i].count, centres_[j].count)
                        && (beside(i) || beside(j));
            }
        }
        // Pale grey is the ringing of JPEG around black lines and text, or a frame.
        const bool pale_grey = std::max({b.colour.r, b.colour.g, b.colour.b}) - std::min({b.colour.r, b.colour.g, b.colour.b}) < 40
                               && rgb_distance(b.colour, bg_) < 110;
        if (!blend && !pale_grey && centres_.size() < 12) {
            centres_.push_back(b);
            centres_.back().colour_lab = b.colour_lab;
            centres_.back().colour = b.colour;
        }
    }
    for (centre& c : centres_)
        c.settle();
    // JPEG shifts a thin line's colour with its direction: close centres are one curve.
    for (std::size_t i = 0; i < centres_.size(); ++i)
        for (std::size_t j = i + 1; j < centres_.size();) {
            if (delta_e(centres_[i].colour_lab, centres_[j].colour_lab) < 20) {
                const centre other = centres_[j];
                centres_[i].sl += other.sl;
                centres_[i].sa += other.sa;
                centres_[i].sb += other.sb;
                centres_[i].sr += other.sr;
                centres_[i].sg += other.sg;
                centres_[i].sbl += other.sbl;
                centres_[i].count += other.count;
                centres_[i].settle();
                centres_.erase(centres_.begin() + std::ptrdiff_t(j));
            } else {
                ++j;
            }
        }
}

// Which curve colour a pixel belongs to (-1: none) and its weight (1, or the share of the
// curve colour in an anti-aliased edge).
int searcher::best_centre(QRgb p, double& weight) const
{
    const lab c = lab_of(p);
    const rgb q = to_rgb(p);
    int best = -1;
    double best_cost = 1e9;
    weight = 0;
    double second = 1e9;
    for (std::size_t i = 0; i < centres_.size(); ++i) {
        const double d = delta_e(c, centres_[i].colour_lab);
        if (d < best_cost) {
            second = best_cost;
            best = int(i);
            best_cost = d;
        } else {
            second = std::min(second, d);
        }
    }
    // Near one colour, or (JPEG) somewhat near it and much nearer than to any other.
    if (best >= 0 && (best_cost < 20 || (best_cost < 30 && best_cost < 0.5 * second))) {
        weight = 1;
        return best;
    }
    best = -1;
    best_cost = 1e9;
    for (std::size_t i = 0; i < centres_.size(); ++i) {
        const auto [t, off] = blend_of(q, bg_, centres_[i].colour);
        if (t >= 0.4 && t <= 1.1 && off < 16 && 20 + off < best_cost) {
            best = int(i);
            best_cost = 20 + off;
            weight = std::min(1.0, t);
        }
    }
    return best;
}

// Legend entries: text lines with a short sample of a curve colour just left of them.
void searcher::find_legend()
{
    // Words into lines.
    std::vector<QRect> boxes;
    std::vector<QString> texts;
    std::vector<std::size_t> order(words_.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const QRect &p = words_[a].box, &q = words_[b].box;
        return p.center().y() != q.center().y() ? p.center().y() < q.center().y() : p.left() < q.left();
    });
    std::vector<bool> used(order.size(), false);
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (used[i])
            continue;
        QRect box = words_[order[i]].box;
        QString text = words_[order[i]].text.trimmed();
        if (!box.isValid() || box.height() < 3 || box.height() > 200)
            continue;
        used[i] = true;
        for (bool grown = true; grown;) {
            grown = false;
            for (std::size_t j = 0; j < order.size(); ++j) {
                if (used[j])
                    continue;
                const QRect& w = words_[order[j]].box;
                const int overlap = std::min(box.bottom(), w.bottom()) - std::max(box.top(), w.top());
                const bool after = w.left() > box.center().x();
                const int gap = after ? w.left() - box.right() : box.left() - w.right();
                if (overlap > 0.5 * std::min(box.height(), w.height()) && gap >= -2 && gap < box.height()) {
                    box |= w;
                    const QString word = words_[order[j]].text.trimmed();
                    text = after ? text + QLatin1Char(' ') + word : word + QLatin1Char(' ') + text;
                    used[j] = true;
                    grown = true;
                }
            }
        }
        boxes.push_back(box);
        texts.push_back(text);
    }
    auto in_word = [&](int x, int y) {
        return std::any_of(words_.begin(), words_.end(),
                           [&](const text_box& w) { return w.box.adjusted(-1, -1, 1, 1).contains(x, y); });
    };
    // The sample stands left of the text (matplotlib) or right of it (gnuplot).
    auto sample_beside = [&](const QRect& b, bool right, QRect& sample) {
        const int h = b.height();
        const QRect wide = right ? QRect(QPoint(b.right() + 2, b.top() - h / 3), QPoint(b.right() + 4 * h, b.bottom() + h / 3))
                                 : QRect(QPoint(b.left() - 4 * h, b.top() - h / 3), QPoint(b.left() - 2, b.bottom() + h / 3));
        const QRect area = wide & image_.rect();
        if (area.isEmpty())
            return -1;
        std::vector<QRect> extent(centres_.size());
        std::vector<int> count(centres_.size(), 0);
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = pixel(x, y);
                if (!candidate(p) || in_word(x, y))
                    continue;
                if (frame_.contains(x, y) && masked_[index(x, y)])
                    continue;
                double weight = 0;
                const int c = best_centre(p, weight);
                if (c < 0 || weight < 1)
                    continue;
                ++count[std::size_t(c)];
                extent[std::size_t(c)] |= QRect(x, y, 1, 1);
            }
        int best = -1;
        for (std::size_t c = 0; c < centres_.size(); ++c)
            // A line across the whole area is a curve or the frame, no sample.
            if (count[c] >= std::max(4, h / 2) && extent[c].width() >= 0.7 * extent[c].height()
                && extent[c].height() <= 1.2 * h && (best < 0 || count[c] > count[std::size_t(best)])
                && extent[c].width() < wide.width() - 2)
                best = int(c);
        if (best < 0)
            return -1;
        sample = extent[std::size_t(best)];
        const bool near = right ? sample.left() <= b.right() + 3 * h : sample.right() >= b.left() - 3 * h;
        return near ? best : -1;
    };
    static const QRegularExpression number(QStringLiteral("^[-+\u2212]?[0-9.,]*[0-9][0-9.,]*([eE][-+\u2212]?[0-9]+)?[*?]?$"));
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        // Tick labels are no series names.
        if (number.match(QString(texts[k]).remove(QLatin1Char(' '))).hasMatch())
            continue;
        // Text is dark: OCR also reads rows of coloured markers as words.
        int dark = 0, coloured = 0;
        const QRect inner = boxes[k] & image_.rect();
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            for (int x = inner.left(); x <= inner.right(); ++x) {
                const QRgb p = pixel(x, y);
                if (candidate(p))
                    ++(low_chroma(p) ? dark : coloured);
            }
        if (coloured > dark)
            continue;
        QRect sample;
        for (const bool right : {false, true}) {
            // Samples right of the text only in a key inside the frame.
            if (right && !frame_.contains(boxes[k]))
                continue;
            const int c = sample_beside(boxes[k], right, sample);
            if (c >= 0) {
                legend_.push_back({boxes[k], sample, texts[k], c, right});
                if (std::getenv("TRACTO_CURVES_DEBUG"))
                    std::fprintf(stderr, "legend entry '%s' text %d,%d %dx%d sample %d,%d %dx%d centre %d right %d\n",
                                 qPrintable(texts[k]), boxes[k].x(), boxes[k].y(), boxes[k].width(), boxes[k].height(),
                                 sample.x(), sample.y(), sample.width(), sample.height(), c, int(right));
                // Both sides are kept: the entries' alignment below tells the legend's side
                // (a curve may pass beside a key's text on the other side).
            }
        }
    }
    // A legend's entries stand one below the other with their texts aligned on the side
    // of the samples; a word that merely happens to lie beside a curve does not.
    std::vector<legend_entry> best_group;
    for (const legend_entry& e : legend_) {
        std::vector<legend_entry> group;
        for (const legend_entry& f : legend_) {
            const int offset = e.right ? f.text.right() - e.text.right() : f.text.left() - e.text.left();
            if (f.right == e.right && std::abs(offset) <= 4
                && std::abs(f.text.center().y() - e.text.center().y()) <= 3 * int(legend_.size()) * e.text.height())
                group.push_back(f);
        }
        if (group.size() > best_group.size())
            best_group = group;
    }
    legend_ = best_group;
    reread_names();
    // The legend box around the entries inside the frame is no curve.
    QRect box;
    for (const legend_entry& e : legend_)
        if (frame_.intersects(e.text))
            box |= e.text | e.sample;
    if (box.isValid()) {
        const int h = legend_.front().text.height();
        const int pad = h + 2;
        const QRect r = box.adjusted(-pad, -pad, pad, pad) & frame_;
        legend_box_ = QRectF(r);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                masked_[index(x, y)] = 1;
    }
}

// The sparse OCR of the whole picture cuts and garbles short legend texts: each entry's text
// line is read again alone, as far as its dark glyphs reach on the side away from its sample,
// with coloured pixels (curves) whitened.
void searcher::reread_names()
{
    if (!ocr::available())
        return;
    // Bounded time: a few entries, each read at most 300 ms, all within a second.
    QElapsedTimer clock;
    clock.start();
    for (legend_entry& e : legend_) {
        if (clock.elapsed() > 1000)
            break;
        const int h = e.text.height();
        const int top = std::max(0, e.text.top() - h / 4), bottom = std::min(image_.height() - 1, e.text.bottom() + h / 4);
        const auto dark_column = [&](int x) {
            for (int y = top; y <= bottom; ++y)
                if (low_chroma(pixel(x, y)) && candidate(pixel(x, y)))
                    return true;
            return false;
        };
        // Away from the sample: right of the text for a sample on its left, and so on.
        const int step = e.right ? -1 : 1;
        int end = e.right ? e.text.left() : e.text.right();
        for (int x = end + step, gap = 0; x >= 0 && x < image_.width() && std::abs(x - end) <= 6 * h && gap <= (2 * h) / 3; x += step) {
            if (dark_column(x)) {
                end = x;
                gap = 0;
            } else {
                ++gap;
            }
        }
        QRect area(QPoint(e.right ? end : e.text.left(), top), QPoint(e.right ? e.text.right() : end, bottom));
        area = area.adjusted(-2, 0, 2, 0) & image_.rect();
        if (area.isEmpty())
            continue;
        QImage crop(area.size(), QImage::Format_Grayscale8);
        for (int y = 0; y < area.height(); ++y) {
            uchar* line = crop.scanLine(y);
            for (int x = 0; x < area.width(); ++x) {
                const QRgb p = pixel(area.left() + x, area.top() + y);
                line[x] = low_chroma(p) ? uchar(qGray(p)) : uchar(255);
            }
        }
        float confidence = 0;
        QString text = ocr::read_line(crop, QString(), std::clamp(40.0 / std::max(1, h), 1.0, 6.0), &confidence, 300);
        // The legend's frame and the sample's end read as bars.
        static const QRegularExpression edges(QStringLiteral("^[\\s|\\[\\]]+|[\\s|\\[\\]:]+$"));
        text = text.remove(edges);
        if (std::getenv("TRACTO_CURVES_DEBUG"))
            std::fprintf(stderr, "reread '%s' -> '%s' (%.0f)\n", qPrintable(e.name), qPrintable(text), double(confidence));
        if (!text.isEmpty() && confidence >= 50)
            e.name = text;
    }
}

struct component {
    int area = 0;
    double weight = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    QRect box;
    // Longest over shortest axis of the piece's spread: about 1 for a marker, large for a dash.
    double elongation() const
    {
        if (weight <= 0)
            return 1e9;
        const double mx = sx / weight, my = sy / weight;
        const double a = sxx / weight - mx * mx, b = syy / weight - my * my, c = sxy / weight - mx * my;
        const double root = std::sqrt(std::max(0.0, (a - b) * (a - b) / 4 + c * c));
        const double big = (a + b) / 2 + root, small = (a + b) / 2 - root;
        return small > 1e-9 ? std::sqrt(big / small) : 1e9;
    }
    bool touches_edge = false;
};

found_curve searcher::extract(int c, const std::vector<float>& weight) const
{
    found_curve curve;
    const int w = frame_.width(), h = frame_.height();
    // Connected pieces (8 neighbours).
    std::vector<int> label(weight.size(), -1);
    std::vector<component> parts;
    std::vector<std::size_t> stack;
    for (std::size_t start = 0; start < weight.size(); ++start) {
        if (weight[start] <= 0 || label[start] >= 0)
            continue;
        const int id = int(parts.size());
        parts.emplace_back();
        component& part = parts.back();
        label[start] = id;
        stack.push_back(start);
        while (!stack.empty()) {
            const std::size_t i = stack.back();
            stack.pop_back();
            const int x = int(i % std::size_t(w)), y = int(i / std::size_t(w));
            ++part.area;
            part.weight += weight[i];
            part.sx += weight[i] * x;
            part.sy += weight[i] * y;
            part.sxx += weight[i] * x * double(x);
            part.syy += weight[i] * y * double(y);
            part.sxy += weight[i] * x * double(y);
            part.box |= QRect(x, y, 1, 1);
            part.touches_edge = part.touches_edge || x == 0 || y == 0 || x == w - 1 || y == h - 1;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if (xx < 0 || yy < 0 || xx >= w || yy >= h)
                        continue;
                    const std::size_t j = std::size_t(yy) * std::size_t(w) + std::size_t(xx);
                    if (weight[j] > 0 && label[j] < 0) {
                        label[j] = id;
                        stack.push_back(j);
                    }
                }
        }
    }
    // Drop specks, and for grey and black the ticks standing on the frame.
    const centre& colour = centres_[std::size_t(c)];
    const bool grey = std::max({colour.colour.r, colour.colour.g, colour.colour.b})
                          - std::min({colour.colour.r, colour.colour.g, colour.colour.b})
                      < 40;
    const int band = std::max(3, std::min(w, h) / 25);
    std::vector<bool> keep(parts.size(), false);
    std::vector<int> kept;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const component& p = parts[i];
        if (p.area < 3)
            continue;
        if (grey && (p.box.width() <= band || p.box.height() <= band)
            && (p.box.left() >= w - band || p.box.right() < band || p.box.top() >= h - band || p.box.bottom() < band))
            continue;
        keep[i] = true;
        kept.push_back(int(i));
    }
    int total = 0;
    int x_first = w, x_last = -1;
    for (int i : kept) {
        total += parts[std::size_t(i)].area;
        x_first = std::min(x_first, parts[std::size_t(i)].box.left());
        x_last = std::max(x_last, parts[std::size_t(i)].box.right());
    }
    if (total < std::max(15, w / 20) || x_last - x_first < w / 20)
        return curve;

    std::vector<char> covered(std::size_t(w), 0);
    for (std::size_t i = 0; i < weight.size(); ++i)
        if (label[i] >= 0 && keep[std::size_t(label[i])])
            covered[i % std::size_t(w)] = 1;
    const int span = x_last - x_first + 1;
    const double coverage = double(std::count(covered.begin(), covered.end(), 1)) / span;

    // Markers: many compact blobs of one size.
    std::vector<int> areas;
    int compact = 0;
    for (int i : kept) {
        const component& p = parts[std::size_t(i)];
        areas.push_back(p.area);
        const int lo = std::min(p.box.width(), p.box.height()), hi = std::max(p.box.width(), p.box.height());
        // Dots of a dotted line are as thin as the line; markers are wider.
        if (hi <= 2 * lo && hi <= w / 12 && lo >= 4 && p.elongation() < 1.8)
            ++compact;
    }
    std::nth_element(areas.begin(), areas.begin() + std::ptrdiff_t(areas.size() / 2), areas.end());
    const double median_area = areas[areas.size() / 2];
    curve.colour = QColor(int(std::lround(colour.colour.r)), int(std::lround(colour.colour.g)),
                          int(std::lround(colour.colour.b)));
    const double ox = frame_.left(), oy = frame_.top();
    if (kept.size() >= 3 && compact >= 0.7 * kept.size() && coverage < 0.85) {
        curve.kind = found_curve::style::markers;
        // A marker cut in two by a curve drawn over it is one marker: pieces close together
        // that fit in one marker's box are joined.
        std::vector<int> widths, heights;
        for (int i : kept)
            if (parts[std::size_t(i)].area >= median_area * 0.7) {
                widths.push_back(parts[std::size_t(i)].box.width());
                heights.push_back(parts[std::size_t(i)].box.height());
            }
        if (widths.empty())
            return {};
        std::nth_element(widths.begin(), widths.begin() + std::ptrdiff_t(widths.size() / 2), widths.end());
        std::nth_element(heights.begin(), heights.begin() + std::ptrdiff_t(heights.size() / 2), heights.end());
        const int marker_w = widths[widths.size() / 2], marker_h = heights[heights.size() / 2];
        std::vector<component> markers;
        for (int i : kept) {
            const component& p = parts[std::size_t(i)];
            bool joined = false;
            for (component& m : markers) {
                const QRect both = m.box | p.box;
                if (m.box.adjusted(-3, -3, 3, 3).intersects(p.box) && both.width() <= 1.25 * marker_w + 1
                    && both.height() <= 1.25 * marker_h + 1) {
                    m.area += p.area;
                    m.weight += p.weight;
                    m.sx += p.sx;
                    m.sy += p.sy;
                    m.box = both;
                    joined = true;
                    break;
                }
            }
            if (!joined)
                markers.push_back(p);
        }
        for (const component& p : markers) {
            if (p.area < 0.4 * median_area || p.weight <= 0)
                continue;
            // A marker's place is the middle of its box: a triangle's centroid is not; a
            // marker of the usual size whose centroid is far from its box's middle is.
            const bool whole = p.box.width() >= marker_w - 1 && p.box.height() >= marker_h - 1
                               && p.box.width() <= marker_w + 2 && p.box.height() <= marker_h + 2;
            if (whole)
                curve.pixels.emplace_back(ox + (p.box.left() + p.box.right()) / 2.0, oy + (p.box.top() + p.box.bottom()) / 2.0);
            else
                curve.pixels.emplace_back(ox + p.sx / p.weight, oy + p.sy / p.weight);
        }
        std::sort(curve.pixels.begin(), curve.pixels.end(),
                  [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
        return curve;
    }
    curve.kind = coverage < 0.9 && kept.size() >= 4 ? found_curve::style::dashed : found_curve::style::line;

    // One point per column: the run of the curve's pixels nearest the previous column's.
    struct run {
        double weight = 0, sy = 0;
        int first = 0, last = 0;
    };
    std::vector<std::pair<int, run>> chosen_runs;  // column, run
    bool under_legend = false;
    double previous = -1;
    int crowded = 0;  // columns with several runs: text, hatching or a texture
    for (int x = x_first; x <= x_last; ++x) {
        std::vector<run> runs;
        int gap = 99;
        for (int y = 0; y < h; ++y) {
            const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
            if (label[i] < 0 || !keep[std::size_t(label[i])])
                continue;
            if (runs.empty() || y - runs.back().last > 2 || gap > 2)
                runs.push_back({0, 0, y, y});
            runs.back().weight += weight[i];
            runs.back().sy += weight[i] * y;
            runs.back().last = y;
            gap = 0;
        }
        // A run cut by the legend box is the visible end of a curve running under it:
        // its middle is not the curve's.
        const auto cut = [&](const run& r) {
            const bool inside = legend_box_.contains(QPointF(ox + x, oy + r.first)) && legend_box_.contains(QPointF(ox + x, oy + r.last));
            return !inside && (legend_box_.contains(QPointF(ox + x, oy + r.first - 1)) || legend_box_.contains(QPointF(ox + x, oy + r.last + 1)));
        };
        const std::size_t before = runs.size();
        runs.erase(std::remove_if(runs.begin(), runs.end(), cut), runs.end());
        under_legend = under_legend || runs.size() < before;
        if (runs.empty())
            continue;
        crowded += runs.size() > 2;  // a steep dashed line gives two
        const run* chosen = &runs.front();
        for (const run& r : runs) {
            const double yc = r.sy / r.weight, best = chosen->sy / chosen->weight;
            if (previous >= 0 ? std::fabs(yc - previous) < std::fabs(best - previous) : r.weight > chosen->weight)
                chosen = &r;
        }
        previous = chosen->sy / chosen->weight;
        chosen_runs.emplace_back(x, *chosen);
    }
    if (crowded > 0.3 * double(chosen_runs.size()))
        return {};
    // Where the curve is steep a column's run is long and its middle is off wherever the
    // run is cut (a dash's end, a crossing): there the middle of each row is the curve's.
    std::vector<int> lengths;
    for (const auto& [x, r] : chosen_runs)
        lengths.push_back(r.last - r.first + 1);
    int thickness = 1;
    if (!lengths.empty()) {
        std::nth_element(lengths.begin(), lengths.begin() + std::ptrdiff_t(lengths.size() / 4), lengths.end());
        thickness = lengths[lengths.size() / 4];
    }
    const int steep_run = std::max(5, 2 * thickness + 2);
    std::vector<std::pair<double, double>> points;  // x, y in frame pixels
    std::map<int, std::vector<std::pair<int, float>>> rows;  // row: column, weight
    // Each row's runs of pixels (a row may cross both flanks of a peak); a run much
    // narrower than the others is cut (a crossing curve, a dash's end): the gap is bridged.
    auto flush_rows = [&] {
        std::vector<std::array<double, 3>> found;  // x, y, width
        for (auto& [y, row] : rows) {
            std::sort(row.begin(), row.end());
            double sw = 0, sx = 0;
            int first = 0;
            for (std::size_t k = 0; k <= row.size(); ++k) {
                if (k == row.size() || (k > 0 && row[k].first - row[k - 1].first > 2)) {
                    if (sw > 0)
                        found.push_back({sx / sw, double(y), double(row[k - 1].first - first + 1)});
                    sw = sx = 0;
                    if (k == row.size())
                        break;
                }
                if (sw == 0)
                    first = row[k].first;
                sw += row[k].second;
                sx += row[k].second * row[k].first;
            }
        }
        rows.clear();
        if (found.empty())
            return;
        std::vector<double> widths;
        for (const auto& f : found)
            widths.push_back(f[2]);
        std::nth_element(widths.begin(), widths.begin() + std::ptrdiff_t(widths.size() / 2), widths.end());
        const double usual = widths[widths.size() / 2];
        for (const auto& f : found)
            if (f[2] >= 0.7 * usual)
                points.emplace_back(f[0], f[1]);
    };
    // Steep columns a little apart (a dash's gap, its cut ends) are one steep stretch.
    std::vector<char> steep(chosen_runs.size(), 0);
    for (std::size_t k = 0; k < chosen_runs.size(); ++k)
        steep[k] = chosen_runs[k].second.last - chosen_runs[k].second.first + 1 >= steep_run;
    for (std::size_t k = 0, last = std::size_t(-1); k < chosen_runs.size(); ++k) {
        if (!steep[k])
            continue;
        if (last != std::size_t(-1) && k > last + 1 && chosen_runs[k].first - chosen_runs[last].first <= 2 * steep_run)
            std::fill(steep.begin() + std::ptrdiff_t(last + 1), steep.begin() + std::ptrdiff_t(k), 1);
        last = k;
    }
    int last_steep = -99;
    for (std::size_t k = 0; k < chosen_runs.size(); ++k) {
        const auto& [x, r] = chosen_runs[k];
        if (steep[k]) {
            if (x - last_steep > 2 * steep_run)
                flush_rows();
            last_steep = x;
            // With the pieces just above and below: the chosen run may be a flank and the
            // top of a peak lie beside it.
            for (int y = std::max(0, r.first - steep_run); y <= std::min(h - 1, r.last + steep_run); ++y) {
                const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
                if (label[i] >= 0 && keep[std::size_t(label[i])])
                    rows[y].emplace_back(x, weight[i]);
            }
            continue;
        }
        flush_rows();
        points.emplace_back(double(x), r.sy / r.weight);
    }
    flush_rows();
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Bridge the gaps of dashes, and short ones where another curve crosses; not where
    // the curve may run under the legend.
    const int widest_gap = curve.kind == found_curve::style::dashed ? w / 5 : std::max(4, w / 12);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) {
            const auto [x0, y0] = points[i - 1];
            const auto [x1, y1] = points[i];
            const QRectF gap(QPointF(ox + x0, oy + std::min(y0, y1)), QPointF(ox + x1, oy + std::max(y0, y1)));
            const bool legend = gap.adjusted(-1, -0.1 * h, 1, 0.1 * h).intersects(legend_box_);
            under_legend = under_legend || (legend && x1 - x0 > 2);
            if (x1 - x0 > 1 && x1 - x0 <= widest_gap && !legend)
                // The columns whose middles neither point stands on.
                for (int x = int(std::floor(x0 + 0.5)) + 1; x < int(std::floor(x1 + 0.5)); ++x)
                    curve.pixels.emplace_back(ox + x, oy + y0 + (y1 - y0) * (x - x0) / (x1 - x0));
        }
        curve.pixels.emplace_back(ox + points[i].first, oy + points[i].second);
    }
    if (under_legend)
        curve.doubt = QStringLiteral("it may run under the legend");
    return curve;
}

// A colour whose pixels nearly all lie along another, stronger colour's is that colour's
// fringe (anti-aliased or JPEG-smeared edges, a marker's outline), not a curve of its own;
// around a thin black line the fringe may have more pixels than the line.
void searcher::drop_fringes(std::vector<std::int8_t>& owner) const
{
    const int w = frame_.width(), h = frame_.height();
    const std::size_t n = centres_.size();
    std::vector<double> count(n, 0);
    std::vector<double> beside(n * n, 0);
    std::vector<char> seen(n);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int c = owner[std::size_t(y) * std::size_t(w) + std::size_t(x)];
            if (c < 0)
                continue;
            ++count[std::size_t(c)];
            std::fill(seen.begin(), seen.end(), 0);
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if (xx < 0 || yy < 0 || xx >= w || yy >= h)
                        continue;
                    const int d = owner[std::size_t(yy) * std::size_t(w) + std::size_t(xx)];
                    if (d >= 0 && d != c && !seen[std::size_t(d)]) {
                        seen[std::size_t(d)] = 1;
                        ++beside[std::size_t(c) * n + std::size_t(d)];
                    }
                }
        }
    // d lies between the background and c: c's pale halo.
    const auto is_halo = [&](std::size_t d, std::size_t c) {
        const auto [t, off] = blend_of(centres_[d].colour, bg_, centres_[c].colour);
        return t > 0 && t < 1 && off < 40;
    };
    std::vector<char> fringe(n, 0);
    for (std::size_t c = 0; c < n; ++c)
        for (std::size_t d = 0; d < n; ++d)
            if (d != c && !fringe[d] && beside[c * n + d] >= 0.6 * count[c]
                && (rgb_distance(centres_[c].colour, bg_) < rgb_distance(centres_[d].colour, bg_)
                    || (count[d] >= count[c] && !is_halo(d, c))))
                fringe[c] = 1;
    if (std::getenv("TRACTO_CURVES_DEBUG"))
        for (std::size_t c = 0; c < n; ++c)
            std::fprintf(stderr, "centre %zu rgb %.0f,%.0f,%.0f pixels %.0f fringe %d\n", c, centres_[c].colour.r,
                         centres_[c].colour.g, centres_[c].colour.b, count[c], int(fringe[c]));
    for (std::int8_t& o : owner)
        if (o >= 0 && fringe[std::size_t(o)])
            o = -1;
}

// A legend drawn half-transparent over a curve leaves it faint: pixels in the legend's box
// (beside its texts and samples) that are a pale blend of the curve's colour.
bool searcher::faint_under_legend(int c) const
{
    if (legend_box_.isEmpty())
        return false;
    const QRect box = legend_box_.toRect() & frame_;
    const rgb colour = centres_[std::size_t(c)].colour;
    int faint = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            if (std::any_of(legend_.begin(), legend_.end(), [&](const legend_entry& e) {
                    return e.sample.adjusted(-3, -3, 3, 3).contains(x, y) || e.text.adjusted(-2, -2, 2, 2).contains(x, y);
                }))
                continue;
            const auto [t, off] = blend_of(to_rgb(pixel(x, y)), bg_, colour);
            faint += t > 0.08 && t < 0.6 && off < 10;
        }
    return faint >= 8;
}

std::vector<found_curve> searcher::run()
{
    if (image_.isNull() || frame_.width() < 16 || frame_.height() < 16
        || (long long)frame_.width() * frame_.height() > largest_frame)
        return {};
    masked_.assign(std::size_t(frame_.width()) * std::size_t(frame_.height()), 0);
    mask_words();
    mask_lines();
    find_centres();
    if (centres_.empty())
        return {};
    find_legend();

    // Each pixel goes to one curve colour at most: its owner and weight.
    std::vector<std::int8_t> owner(masked_.size(), -1);
    std::vector<float> strength(masked_.size(), 0.0f);
    bool any = false;
    for (int y = frame_.top(); y <= frame_.bottom(); ++y)
        for (int x = frame_.left(); x <= frame_.right(); ++x) {
            const std::size_t i = index(x, y);
            const QRgb p = pixel(x, y);
            if (masked_[i] || !candidate(p))
                continue;
            double weight = 0;
            const int c = best_centre(p, weight);
            if (c >= 0) {
                owner[i] = std::int8_t(c);
                strength[i] = float(weight);
                any = true;
            }
        }
    if (!any)
        return {};
    drop_fringes(owner);
    // Under a half-transparent legend a coloured curve shows faint: its pale blend with the
    // background there (beside the legend's texts and samples) is the curve's.
    if (!legend_box_.isEmpty()) {
        const QRect box = legend_box_.toRect() & frame_;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                if (std::any_of(legend_.begin(), legend_.end(), [&](const legend_entry& e) {
                        return e.sample.adjusted(-3, -3, 3, 3).contains(x, y) || e.text.adjusted(-2, -2, 2, 2).contains(x, y);
                    }))
                    continue;
                const rgb p = to_rgb(pixel(x, y));
                int best = -1;
                double best_off = 10;
                for (std::size_t c = 0; c < centres_.size(); ++c) {
                    const rgb& k = centres_[c].colour;
                    if (std::max({k.r, k.g, k.b}) - std::min({k.r, k.g, k.b}) < 40)
                        continue;  // a grey curve's blend is the legend's frame
                    const auto [t, off] = blend_of(p, bg_, k);
                    if (t > 0.1 && t < 1.1 && off < best_off) {
                        best = int(c);
                        best_off = off;
                    }
                }
                if (best >= 0) {
                    owner[index(x, y)] = std::int8_t(best);
                    strength[index(x, y)] = 1.0f;
                }
            }
    }
    std::vector<std::pair<int, found_curve>> curves;  // rank, curve
    std::vector<float> weight(masked_.size());
    for (std::size_t c = 0; c < centres_.size(); ++c) {
        for (std::size_t i = 0; i < weight.size(); ++i)
            weight[i] = owner[i] == int(c) ? strength[i] : 0.0f;
        found_curve curve = extract(int(c), weight);
        if (curve.pixels.size() < 2)
            continue;
        if (curve.doubt.isEmpty() && faint_under_legend(int(c)))
            curve.doubt = QStringLiteral("it may run under the legend");
        for (std::size_t d = 0; d < centres_.size() && curve.doubt.isEmpty(); ++d)
            if (d != c && delta_e(centres_[c].colour_lab, centres_[d].colour_lab) < 30)
                curve.doubt = QStringLiteral("its colour is close to another curve's");
        int rank = 1000 + int(c);
        for (std::size_t e = 0; e < legend_.size(); ++e)
            if (legend_[e].centre == int(c)) {
                curve.name = legend_[e].name;
                rank = int(e);
                break;
            }
        curves.emplace_back(rank, std::move(curve));
    }
    std::stable_sort(curves.begin(), curves.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<found_curve> result;
    for (auto& [rank, curve] : curves)
        result.push_back(std::move(curve));
    return result;
}

}  // namespace

std::vector<found_curve> find_curves(const QImage& image, const curve_search& search)
{
    const QRect frame = search.frame & image.rect();
    if (image.isNull() || (long long)image.width() * image.height() > largest_picture
        || (long long)frame.width() * frame.height() > largest_frame)
        return {};
    searcher s(image, search);
    return s.run();
}

}  // namespace capture
