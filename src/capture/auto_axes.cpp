#include "capture/auto_axes.h"

#include "capture/ocr.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>
#include <random>

namespace capture {
namespace {

constexpr qint64 max_pixels = 25'000'000;
constexpr int min_side = 40;
constexpr size_t max_ticks = 40;  // more marks than any labelled axis has: each label costs a reading

// Darkness 0..255 of a pixel: 255 - the brightest channel, so coloured curves stay light and
// black axes, ticks and text stay dark.
struct ink_map {
    int w = 0, h = 0;
    std::vector<uint8_t> v;
    int at(int x, int y) const { return v[size_t(y) * w + x]; }
};

ink_map ink_of(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    ink_map m;
    m.w = rgb.width();
    m.h = rgb.height();
    m.v.resize(size_t(m.w) * m.h);
    for (int y = 0; y < m.h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < m.w; ++x) {
            const QRgb p = line[x];
            m.v[size_t(y) * m.w + x] = uint8_t(255 - std::max({qRed(p), qGreen(p), qBlue(p)}));
        }
    }
    return m;
}

constexpr int line_ink = 140;  // an axis line pixel (black, anti-aliased or JPEG'd)
constexpr int tick_ink = 100;
constexpr int dark_tick_ink = 170;  // darker than the grey of a grid line
constexpr int text_ink = 128;  // fainter edges would join a minus bar to its digit

// A view of the ink along an axis: "along" runs with the axis, "across" away from it. The
// y axis is the transposed picture.
struct view {
    const ink_map& m;
    bool transposed;
    int along_size() const { return transposed ? m.h : m.w; }
    int across_size() const { return transposed ? m.w : m.h; }
    int at(int along, int across) const {
        return transposed ? m.at(across, along) : m.at(along, across);
    }
};

struct line_found {
    double pos = 0;  // across: centre of the line
    int first = 0, last = 0;  // across extent of its thickness
    int start = 0, end = 0;   // along extent
};

// Long runs of dark pixels parallel to "along" (gaps of one pixel bridged).
std::vector<line_found> long_lines(const view& v, double min_fraction) {
    std::vector<line_found> out;
    const int n = v.along_size(), m = v.across_size();
    const int min_len = std::max(20, int(min_fraction * n));
    struct run { int s, e; };
    std::vector<std::optional<run>> best(m);
    for (int c = 0; c < m; ++c) {
        int s = -1, gap = 0, bs = 0, be = -1;
        for (int a = 0; a <= n; ++a) {
            const bool dark = a < n && v.at(a, c) >= line_ink;
            if (dark) {
                if (s < 0) s = a;
                gap = 0;
            } else if (s >= 0) {
                if (++gap > 1 || a == n) {
                    const int e = a - gap;
                    if (e - s > be - bs) bs = s, be = e;
                    s = -1;
                    gap = 0;
                }
            }
        }
        if (be - bs + 1 >= min_len) best[c] = run{bs, be};
    }
    for (int c = 0; c < m;) {
        if (!best[c]) {
            ++c;
            continue;
        }
        int c2 = c;
        while (c2 + 1 < m && best[c2 + 1] && std::abs(best[c2 + 1]->s - best[c]->s) < 6 &&
               std::abs(best[c2 + 1]->e - best[c]->e) < 6)
            ++c2;
        if (c2 - c <= 12) {  // a filled area is no line
            line_found l;
            l.first = c;
            l.last = c2;
            double sw = 0, sc = 0;
            l.start = best[c]->s;
            l.end = best[c]->e;
            for (int k = c; k <= c2; ++k) {
                const int mid = (best[k]->s + best[k]->e) / 2;
                double w = 0;
                for (int a = std::max(0, mid - 20); a < std::min(n, mid + 20); ++a) w += v.at(a, k);
                sw += w;
                sc += w * k;
                l.start = std::min(l.start, best[k]->s);
                l.end = std::max(l.end, best[k]->e);
            }
            l.pos = sw > 0 ? sc / sw : (c + c2) / 2.0;
            out.push_back(l);
        }
        c = c2 + 1;
    }
    return out;
}

struct tick {
    double pos;  // along, sub-pixel
    int length;
};

// Marks perpendicular to an axis line on one side (dir = +1 away from smaller across).
std::vector<tick> ticks_on_side(const view& v, const line_found& axis, int dir, int lo, int hi,
                                int max_len, int min_len = 2) {
    const int m = v.across_size();
    const int edge = dir > 0 ? axis.last + 1 : axis.first - 1;
    std::vector<int> len(size_t(std::max(0, hi - lo + 1)), 0);
    for (int a = lo; a <= hi; ++a) {
        int l = 0;
        for (int c = edge; c >= 0 && c < m && l <= max_len && v.at(a, c) >= tick_ink; c += dir) ++l;
        // A black mark that runs on into a grey grid line (or a legend's frame): its black
        // part is the mark.
        int ld = 0;
        for (int c = edge; c >= 0 && c < m && ld <= max_len && v.at(a, c) >= dark_tick_ink; c += dir) ++ld;
        if (ld >= 2) l = ld;
        len[size_t(a - lo)] = l;
    }
    std::vector<tick> out;
    for (int a = lo; a <= hi;) {
        if (len[size_t(a - lo)] < min_len) {
            ++a;
            continue;
        }
        int a2 = a, L = 0;
        while (a2 + 1 <= hi && len[size_t(a2 + 1 - lo)] >= min_len) ++a2;
        for (int k = a; k <= a2; ++k) L = std::max(L, len[size_t(k - lo)]);
        const int width = a2 - a + 1;
        if (L <= max_len && width <= std::max(6, 3 * (axis.last - axis.first + 1))) {
            // Centre from the ink across the tick's middle rows, anti-aliased edges included.
            double sw = 0, sa = 0;
            // Only the outer part of the mark: a minor tick beside it is shorter.
            const int c0 = edge + dir * int(0.6 * L), c1 = edge + dir * std::max(0, L - 1);
            for (int k = std::max(0, a - 1); k <= std::min(v.along_size() - 1, a2 + 1); ++k)
                for (int c = std::min(c0, c1); c <= std::max(c0, c1); ++c) {
                    if (c < 0 || c >= m) continue;
                    const double w = v.at(k, c);
                    sw += w;
                    sa += w * k;
                }
            out.push_back({sw > 0 ? sa / sw : (a + a2) / 2.0, L});
        }
        a = a2 + 1;
    }
    return out;
}

// The major ticks: the longest length class that occurs at least twice.
std::vector<tick> major_ticks(std::vector<tick> t) {
    if (t.size() < 2) return {};
    std::vector<int> lens;
    for (const auto& k : t) lens.push_back(k.length);
    std::sort(lens.begin(), lens.end(), std::greater<>());
    int big = 0;
    for (size_t i = 0; i + 1 < lens.size(); ++i)
        if (lens[i] - lens[i + 1] <= 1) {
            big = lens[i + 1];
            break;
        }
    if (big < 2) return {};
    std::vector<tick> out;
    for (const auto& k : t)
        if (k.length >= 0.8 * big && k.length <= big + 2) out.push_back(k);
    return out;
}

// Connected components of text ink inside a rectangle (8-connected).
struct comp {
    QRect box;
    int area = 0;
};

std::vector<comp> components(const ink_map& m, QRect r, std::vector<QRect>* cut = nullptr) {
    r = r.intersected(QRect(0, 0, m.w, m.h));
    std::vector<comp> out;
    if (r.isEmpty()) return out;
    const int W = r.width(), H = r.height();
    std::vector<uint8_t> seen(size_t(W) * H, 0);
    std::vector<QPoint> stack;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (seen[size_t(y) * W + x] || m.at(r.left() + x, r.top() + y) < text_ink) continue;
            comp c;
            int x0 = x, x1 = x, y0 = y, y1 = y;
            stack.push_back({x, y});
            seen[size_t(y) * W + x] = 1;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                ++c.area;
                x0 = std::min(x0, p.x()), x1 = std::max(x1, p.x());
                y0 = std::min(y0, p.y()), y1 = std::max(y1, p.y());
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = p.x() + dx, ny = p.y() + dy;
                        if (nx < 0 || ny < 0 || nx >= W || ny >= H) continue;
                        if (seen[size_t(ny) * W + nx]) continue;
                        if (m.at(r.left() + nx, r.top() + ny) < text_ink) continue;
                        seen[size_t(ny) * W + nx] = 1;
                        stack.push_back({nx, ny});
                    }
            }
            // Components touching the border of the search area belong to something else.
            if (x0 == 0 || y0 == 0 || x1 == W - 1 || y1 == H - 1) {
                if (cut) cut->push_back(QRect(r.left() + x0, r.top() + y0, x1 - x0 + 1, y1 - y0 + 1));
                continue;
            }
            c.box = QRect(r.left() + x0, r.top() + y0, x1 - x0 + 1, y1 - y0 + 1);
            if (c.area >= 2) out.push_back(c);
        }
    return out;
}

QRect bounds(const std::vector<comp>& cs) {
    QRect b;
    for (const auto& c : cs) b = b.united(c.box);
    return b;
}

// A label value from its text; nullopt when it is no number.
std::optional<double> parse_number(QString s) {
    s.replace(QChar(0x2212), '-').replace(QChar(0x2013), '-').replace(QChar(0x00D7), 'x');
    s.remove(' ');
    if (s.isEmpty()) return std::nullopt;
    static const QRegularExpression plain(R"(^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$)");
    if (!plain.match(s).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

struct label {
    double pos;  // the tick's position
    double value;
    bool repaired = false;
    QString text;
    bool short_read = false;  // fewer characters read than glyphs drawn
};

// The glyphs of a label: minus bars and decimal points are told by their shape, since the
// engine drops them often at small sizes; the rest is read as a line.
struct glyphs {
    std::vector<comp> marks;  // all, left to right
    std::vector<char> kind;   // '-' bar, '.' dot, 'g' glyph for the engine
};

glyphs classify(std::vector<comp> cs, int main_h, int baseline) {
    std::sort(cs.begin(), cs.end(), [](const comp& p, const comp& q) { return p.box.left() < q.box.left(); });
    glyphs g;
    for (const auto& c : cs) {
        const int w = c.box.width(), h = c.box.height();
        char k = 'g';
        const bool low = c.box.bottom() >= baseline - std::max(1.0, 0.2 * main_h);
        if (low && w <= std::max(3.0, 0.35 * main_h) && h <= std::max(3.0, 0.35 * main_h))
            k = '.';
        else if (!low && w >= std::max(3.0, 2.0 * h) && h <= std::max(2.0, 0.3 * main_h) &&
                 w <= 1.2 * main_h)
            k = '-';
        g.marks.push_back(c);
        g.kind.push_back(k);
    }
    return g;
}

// One part of a label (the base or the raised exponent) as text.
// A minus sign joined to the digit after it: the leftmost glyph starts with a short bar at
// mid-height. Splits it off as a glyph of its own.
void split_joined_minus(const QImage& image, std::vector<comp>& cs, int main_h) {
    if (cs.empty() || main_h < 5) return;
    auto first = std::min_element(cs.begin(), cs.end(), [](const comp& p, const comp& q) { return p.box.left() < q.box.left(); });
    const QRect b = first->box;
    if (b.height() < 0.7 * main_h || b.width() < 0.9 * main_h) return;
    int bar = 0;
    for (int x = b.left(); x <= b.right(); ++x) {
        int top = -1, bottom = -1;
        for (int y = b.top(); y <= b.bottom(); ++y) {
            const QRgb p = image.pixel(x, y);
            if (255 - std::max({qRed(p), qGreen(p), qBlue(p)}) >= text_ink) {
                if (top < 0) top = y;
                bottom = y;
            }
        }
        const double mid = b.top() + 0.5 * b.height();
        if (top < 0 || bottom - top + 1 > std::max(2.0, 0.25 * main_h) || top > mid + 0.25 * main_h ||
            bottom < mid - 0.3 * main_h)
            break;
        ++bar;
    }
    // The bar and then a digit at least half as wide as tall.
    if (bar < std::max(2.0, 0.3 * main_h) || b.width() - bar < 0.4 * main_h) return;
    comp minus = *first, rest = *first;
    minus.box = QRect(b.left(), b.top() + b.height() / 2, bar, 1);
    rest.box = QRect(b.left() + bar, b.top(), b.width() - bar, b.height());
    *first = rest;
    cs.push_back(minus);
}

QString read_part(const QImage& image, std::vector<comp> cs, const QString& whitelist,
                  bool* short_read = nullptr) {
    if (cs.empty()) return {};
    int main_h = 0;
    for (const auto& c : cs) main_h = std::max(main_h, c.box.height());
    split_joined_minus(image, cs, main_h);
    const QRect all = bounds(cs);
    const glyphs g = classify(cs, main_h, all.bottom());
    // The crop holds only the glyphs for the engine, on white.
    QRect gb;
    for (size_t i = 0; i < g.marks.size(); ++i)
        if (g.kind[i] == 'g') gb = gb.united(g.marks[i].box);
    QString t;
    if (!gb.isEmpty()) {
        const QRect rr = gb.adjusted(-2, -2, 2, 2).intersected(image.rect());
        QImage crop(rr.size(), QImage::Format_Grayscale8);
        crop.fill(255);
        const QImage grey = image.copy(rr).convertToFormat(QImage::Format_Grayscale8);
        for (size_t i = 0; i < g.marks.size(); ++i) {
            if (g.kind[i] != 'g') continue;
            const QRect b = g.marks[i].box.adjusted(-1, -1, 1, 1).intersected(rr).translated(-rr.topLeft());
            for (int y = b.top(); y <= b.bottom(); ++y)
                std::copy_n(grey.constScanLine(y) + b.left(), b.width(), crop.scanLine(y) + b.left());
        }
        const auto n_g = std::count(g.kind.begin(), g.kind.end(), 'g');
        const auto bare_size = [](QString x) {
            x.remove(' ').remove('-').remove('.').remove(QChar(0x2212)).remove(QChar(0x2014));
            return x.size();
        };
        const double scale = std::clamp(36.0 / std::max(1, main_h), 1.0, 8.0);
        if (n_g == 1) {
            // The engine misreads lone glyphs now and then (a small raised "3" as "2") and
            // reads nothing of some: a vote of several readings, alone and in company (the
            // glyph twice, read as a line, counts when both agree).
            const int sep = std::max(2, crop.width() / 3);
            QImage twice(2 * crop.width() + sep, crop.height(), QImage::Format_Grayscale8);
            twice.fill(255);
            for (int y = 0; y < crop.height(); ++y) {
                std::copy_n(crop.constScanLine(y), crop.width(), twice.scanLine(y));
                std::copy_n(crop.constScanLine(y), crop.width(), twice.scanLine(y) + crop.width() + sep);
            }
            std::vector<QString> votes;
            for (double sc : {scale, scale * 1.6, scale * 0.6}) {
                sc = std::clamp(sc, 1.0, 12.0);
                const QString one = ocr::read_char(crop, whitelist, sc).remove(' ');
                if (one.size() == 1) votes.push_back(one);
                const QString two = ocr::read_line(twice, whitelist, sc).remove(' ');
                if (two.size() == 2 && two[0] == two[1]) votes.push_back(two.left(1));
                // Two readings that agree and none against: enough.
                if (votes.size() >= 2 && std::all_of(votes.begin(), votes.end(), [&](const QString& v) { return v == votes[0]; }))
                    break;
            }
            int best = 0;
            for (const auto& v : votes) {
                const int n = int(std::count(votes.begin(), votes.end(), v));
                if (n > best) best = n, t = v;
            }
            // No reading in the majority: the glyph is unread.
            if (2 * best <= int(votes.size()) && votes.size() > 1) t.clear();
        } else {
            // Readings at three sizes: the first with one character per glyph that another
            // confirms; a glyph lost or gained in one is often read whole in another, and a
            // digit misread at one size rarely is at two.
            std::vector<QString> reads;
            for (double sc : {scale, scale * 1.6, scale * 0.6}) {
                reads.push_back(ocr::read_line(crop, whitelist, std::clamp(sc, 1.0, 12.0)).remove(' '));
                if (reads.size() >= 2 && bare_size(reads[0]) == n_g && reads[1] == reads[0]) break;
            }
            t = reads[0];
            if (reads.size() == 3) {
                const auto whole = [&](const QString& r) { return bare_size(r) == n_g; };
                const auto agreed = [&](size_t i) {
                    return whole(reads[i]) && std::count(reads.begin(), reads.end(), reads[i]) >= 2;
                };
                if (agreed(0)) t = reads[0];
                else if (agreed(1)) t = reads[1];
                else if (whole(reads[0]) && !whole(reads[1]) && !whole(reads[2])) t = reads[0];
                else if (!whole(reads[0]) && whole(reads[1]) != whole(reads[2]))
                    t = whole(reads[1]) ? reads[1] : reads[2];
                else if (whole(reads[0]) || whole(reads[1]))
                    t.clear();  // whole readings that disagree: unread
                // else none whole: the first, for the repairs below
            }
        }
    }
    t.remove(' ');
    QString bare = t;
    bare.remove('-').remove('.').remove(QChar(0x2212)).remove(QChar(0x2014));
    const auto n_glyphs = std::count(g.kind.begin(), g.kind.end(), 'g');
    if (bare.size() + 1 == n_glyphs) {
        // The engine drops a thin "1" now and then: when exactly one glyph is a narrow
        // upright stroke and no "1" was read, that glyph is the lost one.
        int narrow = -1, count = 0;
        for (size_t i = 0; i < g.marks.size(); ++i) {
            const QRect& b = g.marks[i].box;
            if (g.kind[i] == 'g' && b.width() <= 0.45 * b.height() && b.height() >= 0.7 * main_h) {
                narrow = int(i);
                ++count;
            }
        }
        if (count == 1 && !bare.contains('1')) {
            int k = 0;
            for (int i = 0; i < narrow; ++i) k += g.kind[size_t(i)] == 'g';
            bare.insert(k, '1');
        }
    }
    if (bare.size() == n_glyphs) {
        // One character per glyph: put the bars and dots back where they are drawn.
        QString out;
        int k = 0;
        // A point too faint to be seen leaves a wide gap between two digits (beside no
        // narrow "1", whose own margins are wide).
        const bool has_point = std::count(g.kind.begin(), g.kind.end(), '.') > 0;
        std::vector<int> gaps;
        for (size_t i = 1; i < g.kind.size(); ++i) gaps.push_back(g.marks[i].box.left() - g.marks[i - 1].box.right() - 1);
        std::vector<int> sorted_gaps = gaps;
        std::sort(sorted_gaps.begin(), sorted_gaps.end());
        for (size_t i = 0; i < g.kind.size(); ++i) {
            if (i > 0 && !has_point && g.kind[i] == 'g' && g.kind[i - 1] == 'g' && k > 0 && bare[k - 1].isDigit() &&
                bare[k].isDigit()) {
                const QRect& p = g.marks[i - 1].box;
                const QRect& q = g.marks[i].box;
                const int gap = gaps[i - 1];
                const int usual = sorted_gaps.size() >= 3 ? sorted_gaps[sorted_gaps.size() / 2] : std::max(1, int(0.12 * main_h));
                if (p.width() > 0.5 * p.height() && q.width() > 0.5 * q.height() &&
                    gap >= std::max(2.0, 0.28 * main_h) && gap >= usual + std::max(2.0, 0.2 * main_h))
                    out += '.';
            }
            out += g.kind[i] == 'g' ? bare[k++] : QChar(g.kind[i]);
        }
        // A minus sign joined to its digit (by JPEG or a tight font) is no glyph of its own
        // but the engine reads it.
        if ((t.startsWith('-') || t.startsWith(QChar(0x2212))) && !out.startsWith('-')) out.prepend('-');
        return out;
    }
    // "1e+01" read as "e01": the thin one and the plus lost. Put back when the first glyph
    // is narrower than tall and the glyphs left over are the plus (a minus is a bar).
    static const QRegularExpression lost_one(R"(^e(\d+)$)");
    if (const auto m = lost_one.match(t); m.hasMatch() && g.kind.size() >= 3 && g.kind.front() == 'g') {
        const QRect& b = g.marks.front().box;
        const bool narrow = b.width() <= 0.7 * b.height() && b.height() >= 0.7 * main_h;
        const bool minus = std::count(g.kind.begin(), g.kind.end(), '-') == 1;
        const auto n_g = std::count(g.kind.begin(), g.kind.end(), 'g');
        const qsizetype expected = 2 + m.captured(1).size() + (minus ? 0 : 1);  // 1, e, (+), digits
        if (narrow && n_g == expected) return QStringLiteral("1e") + (minus ? "-" : "") + m.captured(1);
    }
    if (!g.kind.empty() && g.kind.front() == '-' && !t.startsWith('-')) t.prepend('-');
    // Fewer characters than glyphs: one was lost (a sign or a point perhaps).
    if (short_read && t.size() < qsizetype(g.kind.size())) *short_read = true;
    return t;
}

// A mantissa of scientific notation has one digit before its point: "100" of "100e+04" is
// "1.00" whose point was lost.
QString normalized_mantissa(QString m) {
    const int sign = m.startsWith('-') || m.startsWith('+') ? 1 : 0;
    if (!m.contains('.') && m.size() - sign >= 2 &&
        std::all_of(m.begin() + sign, m.end(), [](QChar c) { return c.isDigit(); }))
        m.insert(sign + 1, '.');
    return m;
}

// Reads one label: plain numbers, 1e3, and 10 or m×10 with a raised exponent.
// Pieces of one glyph broken apart (by JPEG) stand one above the other: one glyph again.
std::vector<comp> join_broken(std::vector<comp> cs) {
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < cs.size() && !joined; ++i)
            for (size_t j = i + 1; j < cs.size() && !joined; ++j) {
                const QRect &p = cs[i].box, &q = cs[j].box;
                const int overlap = std::min(p.right(), q.right()) - std::max(p.left(), q.left()) + 1;
                const int vgap = std::max(p.top(), q.top()) - std::min(p.bottom(), q.bottom()) - 1;
                if (overlap >= 0.7 * std::min(p.width(), q.width()) && overlap >= 2 && vgap >= 0 && vgap <= 1) {
                    cs[i].box = p.united(q);
                    cs[i].area += cs[j].area;
                    cs.erase(cs.begin() + long(j));
                    joined = true;
                }
            }
    }
    return cs;
}

std::optional<double> read_label(const QImage& image, std::vector<comp> cs, QString* text,
                                 bool* short_read = nullptr) {
    if (cs.empty()) return std::nullopt;
    cs = join_broken(std::move(cs));
    const QRect all = bounds(cs);
    // The main glyphs stand on the baseline; raised ones end above their middle.
    const int baseline = all.bottom();
    int main_h = 0, main_top = baseline;
    for (const auto& c : cs)
        if (c.box.bottom() >= baseline - std::max(1.0, 0.15 * all.height())) {
            main_h = std::max(main_h, c.box.height());
            main_top = std::min(main_top, c.box.top());
        }
    std::vector<comp> base, raised;
    for (const auto& c : cs) {
        const double centre = c.box.top() + c.box.height() / 2.0;
        if (centre < main_top + 0.3 * main_h && c.box.bottom() < main_top + 0.65 * main_h)
            raised.push_back(c);
        else
            base.push_back(c);
    }
    const QString digits = QStringLiteral("0123456789.-+e");
    if (!raised.empty() && !base.empty()) {
        const QRect rb = bounds(raised), bb = bounds(base);
        if (rb.left() >= bb.center().x()) {
            QString bt = read_part(image, base, digits + QStringLiteral("x"));
            // Two glyphs under an exponent are "10" (the engine often misreads them when small).
            if (base.size() == 2 && bt.size() == 2 && !bt.contains('-') && !bt.contains('.'))
                bt = QStringLiteral("10");
            QString et = read_part(image, raised, digits);
            // An exponent is whole: a leading "point" is a minus too small to look like one.
            if (et.startsWith('.') && et.size() > 1 && et[1].isDigit()) et[0] = '-';
            if (text) *text = bt + "^" + et;
            const auto e = parse_number(et);
            if (!e || std::abs(*e) > 300 || *e != std::round(*e)) return std::nullopt;
            if (!bt.endsWith("10")) return std::nullopt;
            QString m = bt.left(bt.size() - 2);
            double mant = 1;
            if (m == "-")
                mant = -1;
            else if (m.endsWith('x')) {
                m.chop(1);
                m = normalized_mantissa(m);
                if (!m.isEmpty()) {
                    const auto mv = parse_number(m);
                    if (!mv) return std::nullopt;
                    mant = *mv;
                }
            } else if (!m.isEmpty())
                return std::nullopt;
            return mant * std::pow(10.0, *e);
        }
    }
    QString t = read_part(image, cs, digits, short_read);
    static const QRegularExpression sci(R"(^([-+]?\d+)(e[-+]?\d+)$)");
    if (const auto m = sci.match(t); m.hasMatch()) t = normalized_mantissa(m.captured(1)) + m.captured(2);
    if (text) *text = t;
    return parse_number(t);
}

// Fits t = a + b * px to the labels; log10 values when log. RANSAC over pairs.
struct fit_result {
    double a = 0, b = 0;
    std::vector<int> inliers;
    double worst = 1e9;  // RMS miss of the inliers, px
};

fit_result ransac(const std::vector<double>& px, const std::vector<double>& t) {
    fit_result best;
    const int n = int(px.size());
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            if (std::abs(px[i] - px[j]) < 2 || t[i] == t[j]) continue;
            const double b = (t[j] - t[i]) / (px[j] - px[i]);
            const double a = t[i] - b * px[i];
            std::vector<int> in;
            for (int k = 0; k < n; ++k)
                if (std::abs((t[k] - a) / b - px[k]) <= 1.0) in.push_back(k);
            if (in.size() < best.inliers.size()) continue;
            // Least squares of px on t over the inliers (the pixels carry the error).
            double st = 0, sp = 0, stt = 0, stp = 0;
            for (int k : in) st += t[k], sp += px[k], stt += t[k] * t[k], stp += t[k] * px[k];
            const double m = double(in.size());
            const double den = m * stt - st * st;
            if (den == 0) continue;
            const double q = (m * stp - st * sp) / den;  // px = p + q t
            const double p = (sp - q * st) / m;
            if (q == 0) continue;
            // RMS of the misses: marks drawn at whole pixels miss any line by up to half a
            // pixel each, so the largest miss says less than the mean.
            double ss = 0;
            for (int k : in) ss += std::pow(p + q * t[k] - px[k], 2);
            const double worst = std::sqrt(ss / m);
            if (in.size() > best.inliers.size() || worst < best.worst) {
                best.inliers = in;
                best.b = 1 / q;
                best.a = -p / q;
                best.worst = worst;
            }
        }
    return best;
}

// Whether sorted values step by 1, 2, 2.5 or 5 x 10^k (whole decades on a log axis).
bool nice_steps(std::vector<double> t, bool log) {
    std::sort(t.begin(), t.end());
    for (size_t i = 1; i < t.size(); ++i) {
        const double d = t[i] - t[i - 1];
        if (d <= 0) return false;
        if (log) {
            if (std::abs(d - std::round(d)) > 1e-6) return false;
            continue;
        }
        const double e = std::pow(10.0, std::floor(std::log10(d)));
        const double m = d / e;
        bool ok = false;
        for (double s : {1.0, 2.0, 2.5, 5.0, 10.0})
            if (std::abs(m - s) < 1e-6 * s) ok = true;
        if (!ok) return false;
    }
    return true;
}

// Lost decimal points: a leading "05" is "0.5"; and the labels of one axis share their number
// of decimals, so when some show a point, the others get theirs back.
void repair_points(std::vector<label>& labels) {
    static const QRegularExpression lead0(R"(^(-?)0(\d))");
    static const QRegularExpression plain(R"(^-?\d+(\.\d+)?$)");
    static const QRegularExpression zeros(R"(^-?0+$)");
    int decimals = 0, pointed = 0;
    for (auto& l : labels) {
        if (!plain.match(l.text).hasMatch()) continue;
        // Only zeros ("00" of a "500" that lost its 5) say nothing of a point.
        if (!l.text.contains('.') && lead0.match(l.text).hasMatch() && !zeros.match(l.text).hasMatch() &&
            !l.short_read) {
            l.text.insert(l.text.indexOf('0') + 1, '.');
            l.repaired = true;
        }
        const int dot = int(l.text.indexOf('.'));
        if (dot >= 0 && !l.short_read) {
            decimals = std::max(decimals, int(l.text.size()) - dot - 1);
            ++pointed;
        }
    }
    // One label with a point among many without is rather a misreading.
    if (pointed * 2 < int(labels.size())) decimals = 0;
    for (auto& l : labels) {
        if (!plain.match(l.text).hasMatch()) continue;
        if (decimals > 0 && !l.text.contains('.')) {
            const int digits = int(l.text.size()) - (l.text.startsWith('-') ? 1 : 0);
            if (digits > decimals) {
                l.text.insert(l.text.size() - decimals, '.');
                l.repaired = true;
            }
        }
        if (l.repaired) l.value = l.text.toDouble();
    }
}

// The marks' pixels are whole pixels, each up to half a pixel off: a line through a few of
// them can miss the far ones by more. The minor marks between the labelled ones (2..9 of each
// decade on a log axis, even steps on a linear one) are many more witnesses of the same line.
// Refits t = a + b px with them when they are there, clearly.
// With majors_only, the marks are the major ones: the unlabelled among them (their labels
// unread) extend the fit to the axis's far ends.
bool refine_with_marks(axis_fit& f, const std::vector<tick>& all, bool majors_only) {
    if (f.ticks.size() < 2 || all.size() < 2 || f.b == 0) return false;
    const auto px_of = [&](double t) { return (t - f.a) / f.b; };
    const auto t_of = [&](double v) { return f.log ? std::log10(v) : v; };
    std::vector<double> major_t;
    for (const auto& [px, v] : f.ticks) major_t.push_back(t_of(v));
    std::sort(major_t.begin(), major_t.end());
    const double lo_px = std::min_element(all.begin(), all.end(), [](auto& p, auto& q) { return p.pos < q.pos; })->pos;
    const double hi_px = std::max_element(all.begin(), all.end(), [](auto& p, auto& q) { return p.pos < q.pos; })->pos;
    // Candidate value sets of the marks.
    std::vector<std::vector<double>> sets;
    double step = 0;  // between labelled marks
    for (size_t i = 1; i < major_t.size(); ++i)
        if (major_t[i] - major_t[i - 1] > 1e-12 * std::abs(major_t[i]) &&
            (step == 0 || major_t[i] - major_t[i - 1] < step))
            step = major_t[i] - major_t[i - 1];
    if (!(step > 0)) return false;
    if (majors_only) {
        std::vector<double> v;
        const int n_steps = int(std::lround((major_t.back() - major_t.front()) / step));
        if (n_steps > 200) return false;
        for (int k = -40; k <= n_steps + 40; ++k) v.push_back(major_t.front() + k * step);
        sets.push_back(v);
    } else if (f.log) {
        std::vector<double> v;
        for (double d = std::floor(major_t.front()) - 2; d <= std::ceil(major_t.back()) + 2; d += 1)
            for (int k = 1; k <= 9; ++k) v.push_back(d + std::log10(double(k)));
        sets.push_back(v);
    } else {
        for (int n : {2, 4, 5, 10}) {
            std::vector<double> v;
            const double s = step / n;
            for (int k = -3 * n; k <= int(major_t.size() - 1 + 3) * n; ++k) v.push_back(major_t.front() + k * s);
            sets.push_back(v);
        }
    }
    std::vector<std::pair<double, double>> best;  // px, t
    for (const auto& set : sets) {
        std::vector<double> pred;
        for (double t : set) {
            const double p = px_of(t);
            if (p >= lo_px - 1 && p <= hi_px + 1) pred.push_back(t);
        }
        if (pred.size() < (majors_only ? f.ticks.size() + 1 : 2 * f.ticks.size()) || pred.size() > 200) continue;
        std::sort(pred.begin(), pred.end(), [&](double p, double q) { return px_of(p) < px_of(q); });
        std::vector<std::pair<double, double>> match;
        std::vector<bool> used(all.size(), false);
        bool clear = true;
        for (size_t i = 0; i < pred.size() && clear; ++i) {
            const double p = px_of(pred[i]);
            double room = 1e9;  // half the distance to the neighbouring predictions
            if (i > 0) room = std::min(room, 0.5 * std::abs(p - px_of(pred[i - 1])));
            if (i + 1 < pred.size()) room = std::min(room, 0.5 * std::abs(px_of(pred[i + 1]) - p));
            if (room < 2.5) clear = false;  // marks too close to tell apart
            const double tol = std::min(1.5, 0.4 * room);
            int hit = -1;
            for (size_t k = 0; k < all.size(); ++k)
                if (std::abs(all[k].pos - p) <= tol && (hit < 0 || std::abs(all[k].pos - p) < std::abs(all[size_t(hit)].pos - p)))
                    hit = int(k);
            if (hit >= 0 && !used[size_t(hit)]) {
                used[size_t(hit)] = true;
                match.emplace_back(all[size_t(hit)].pos, pred[i]);
            }
        }
        if (!clear) continue;
        // Most of the predicted marks must be there, and few other marks besides.
        const size_t n_used = size_t(std::count(used.begin(), used.end(), true));
        if (match.size() < 0.8 * pred.size() || n_used < 0.8 * all.size()) continue;
        if (match.size() > best.size()) best = match;
    }
    if (best.size() < f.ticks.size() + (majors_only ? 1 : 3)) return false;
    // Least squares of px = p0 + q t + d [minor] (the pixels carry the error): a minor mark
    // of another width is snapped half a pixel apart from the major ones.
    const auto is_major = [&](double t) {
        return majors_only || std::any_of(major_t.begin(), major_t.end(), [&](double u) { return std::abs(u - t) < 1e-9 * std::max(1.0, std::abs(u)); });
    };
    double sums[3][3] = {}, rhs[3] = {};
    int n_major = 0;
    for (const auto& [p, t] : best) {
        const double x[3] = {1, t, is_major(t) ? 0.0 : 1.0};
        n_major += x[2] == 0;
        for (int i = 0; i < 3; ++i) {
            rhs[i] += x[i] * p;
            for (int j = 0; j < 3; ++j) sums[i][j] += x[i] * x[j];
        }
    }
    if (n_major < 2) return false;
    if (size_t(n_major) == best.size()) sums[2][2] = 1;  // no minor marks: d stays 0
    // Cramer's rule on the 3x3 normal equations.
    const auto det3 = [](const double (&a)[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double den = det3(sums);
    if (!(std::abs(den) > 1e-12)) return false;
    double sol[3];
    for (int k = 0; k < 3; ++k) {
        double a[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) a[i][j] = j == k ? rhs[i] : sums[i][j];
        sol[k] = det3(a) / den;
    }
    const double p0 = sol[0], q = sol[1], d = sol[2];
    if (q == 0 || !(std::abs(d) <= 1.0)) return false;
    double ss = 0;
    for (const auto& [p, t] : best) ss += std::pow(p0 + q * t + (is_major(t) ? 0 : d) - p, 2);
    if (std::sqrt(ss / double(best.size())) > 0.5) return false;
    // The labelled marks must stay where they are.
    for (double t : major_t)
        if (std::abs(p0 + q * t - px_of(t)) > 1.0) return false;
    f.b = 1 / q;
    f.a = -p0 / q;
    return true;
}

axis_fit fit_axis(std::vector<label> labels, const QString& axis, double factor, double offset,
                  const std::vector<tick>& major_marks, const std::vector<tick>& all_marks) {
    const size_t marks = major_marks.size();
    repair_points(labels);
    for (auto& l : labels) l.value = l.value * factor + offset;
    axis_fit f;
    // Two labels a whole number of decades apart, with the minor marks of a logarithmic
    // axis between and beside them in their places: the marks fix the scale.
    if (labels.size() == 2 && labels[0].value > 0 && labels[1].value > 0 && !labels[0].short_read &&
        !labels[1].short_read && std::abs(labels[0].pos - labels[1].pos) > 10) {
        const double t0 = std::log10(labels[0].value), t1 = std::log10(labels[1].value);
        const double steps = t1 - t0;
        if (std::abs(steps - std::round(steps)) < 1e-9 && std::round(steps) != 0) {
            axis_fit f;
            f.log = true;
            f.b = (t1 - t0) / (labels[1].pos - labels[0].pos);
            f.a = t0 - f.b * labels[0].pos;
            f.ticks = {{labels[0].pos, labels[0].value}, {labels[1].pos, labels[1].value}};
            std::sort(f.ticks.begin(), f.ticks.end());
            f.inliers = 2;
            // Minor marks: at least 6 of them, most of the marks seen.
            if (all_marks.size() >= 8 && refine_with_marks(f, all_marks, false)) {
                f.ok = true;
                return f;
            }
        }
    }
    if (labels.size() < 3) {
        f.reason = axis + QStringLiteral(" axis: fewer than 3 tick labels could be read");
        return f;
    }
    struct cand {
        bool log = false;
        fit_result r;
        bool nice = false;
        std::vector<std::pair<double, double>> ticks;
    };
    std::vector<cand> cands;
    std::vector<const label*> used[2];
    for (bool log : {false, true}) {
        std::vector<double> px, t;
        for (const auto& l : labels) {
            if (log && !(l.value > 0)) continue;
            used[size_t(log)].push_back(&l);
            px.push_back(l.pos);
            t.push_back(log ? std::log10(l.value) : l.value);
        }
        if (px.size() < 3) continue;
        cand c;
        c.log = log;
        c.r = ransac(px, t);
        if (c.r.inliers.size() < 3) continue;
        std::vector<double> ti;
        for (int k : c.r.inliers) {
            ti.push_back(t[size_t(k)]);
            c.ticks.emplace_back(px[size_t(k)], log ? std::pow(10.0, t[size_t(k)]) : t[size_t(k)]);
        }
        c.nice = nice_steps(ti, log);
        cands.push_back(std::move(c));
    }
    if (cands.empty()) {
        f.reason = axis + QStringLiteral(" axis: the tick labels fit no linear or logarithmic scale");
        return f;
    }
    // More inliers first, then a nice progression, then the smaller residual.
    std::sort(cands.begin(), cands.end(), [](const cand& p, const cand& q) {
        if (p.r.inliers.size() != q.r.inliers.size()) return p.r.inliers.size() > q.r.inliers.size();
        if (p.nice != q.nice) return p.nice;
        return p.r.worst < q.r.worst;
    });
    const cand& c = cands.front();
    f.log = c.log;
    f.a = c.r.a;
    f.b = c.r.b;
    f.inliers = int(c.r.inliers.size());
    f.residual_px = c.r.worst;
    f.ticks = c.ticks;
    // Every label read must agree, or be a single slip away (a lost minus sign or decimal
    // point). One misread label among at least four that agree is a slip of the engine;
    // more mean the reading cannot be trusted.
    const label* odd = nullptr;
    int n_odd = 0;
    for (const auto& l : labels) {
        const auto on_fit = [&](double v) {
            if (c.log && !(v > 0)) return false;
            const double t = c.log ? std::log10(v) : v;
            return std::abs((t - c.r.a) / c.r.b - l.pos) <= 1.5;
        };
        if (on_fit(l.value)) continue;
        bool mended = false;
        if (l.short_read)
        for (double v : {-l.value, l.value / 10, l.value / 100, l.value / 1000, -l.value / 10,
                         -l.value / 100, -l.value / 1000})
            if (on_fit(v)) {
                mended = true;
                f.ticks.emplace_back(l.pos, v);
                break;
            }
        if (!mended) {
            odd = &l;
            ++n_odd;
        }
    }
    if (odd && (n_odd > 1 || f.inliers < 4)) {
        f.reason = axis + QStringLiteral(" axis: the tick label \"%1\" disagrees with the others").arg(odd->text);
        return f;
    }
    std::sort(f.ticks.begin(), f.ticks.end());
    // A label read with fewer characters than glyphs may have lost a point or a sign on
    // every label alike, which no fit would notice.
    for (int k : c.r.inliers)
        if (used[size_t(c.log)][size_t(k)]->short_read && !used[size_t(c.log)][size_t(k)]->repaired) {
            f.reason = axis + QStringLiteral(" axis: the tick label \"%1\" was read incompletely")
                                  .arg(used[size_t(c.log)][size_t(k)]->text);
            return f;
        }
    // Values that fall to the right (or up) on an axis that ends at zero are rather minus
    // signs lost than a reversed axis.
    const bool reversed = axis == QLatin1String("x") ? f.b < 0 : f.b > 0;
    if (reversed && !c.log &&
        std::any_of(f.ticks.begin(), f.ticks.end(), [](const auto& t) { return t.second == 0; })) {
        f.reason = axis + QStringLiteral(" axis: the values run backwards from zero (minus signs lost?)");
        return f;
    }
    if (cands.size() > 1 && cands[1].r.inliers.size() == c.r.inliers.size() &&
        cands[1].nice == c.nice && cands[1].r.worst <= 0.5) {
        f.reason = axis + QStringLiteral(" axis: the labels fit a linear and a logarithmic scale alike");
        return f;
    }
    if (f.inliers < 3) {
        f.reason = axis + QStringLiteral(" axis: fewer than 3 tick labels agree");
        return f;
    }
    // A fit from a few labels at one end misses the far marks by more than it shows.
    if (size_t(f.inliers) * 2 < marks) {
        f.reason = axis + QStringLiteral(" axis: only %1 of %2 tick labels could be used").arg(f.inliers).arg(marks);
        return f;
    }
    if (!(f.residual_px <= 0.5)) {
        f.reason = axis + QStringLiteral(" axis: the tick labels are off their ticks by %1 px")
                              .arg(f.residual_px, 0, 'f', 2);
        return f;
    }
    if (!c.nice) {
        f.reason = axis + QStringLiteral(" axis: the tick labels do not step evenly");
        return f;
    }
    refine_with_marks(f, major_marks, true);
    refine_with_marks(f, all_marks, false);
    f.ok = true;
    return f;
}

// Components of a label beside a y tick at row r: the chain nearest the axis.
std::vector<comp> y_label_at(const std::vector<comp>& all, double r) {
    std::vector<comp> row;
    for (const auto& c : all)
        if (c.box.top() <= r + 2 && c.box.bottom() >= r - 2) row.push_back(c);
    if (row.empty()) return {};
    int h = 0;
    for (const auto& c : row) h = std::max(h, c.box.height());
    // Minus signs and raised exponents stand beside the glyphs that cross the tick's row.
    for (const auto& c : all)
        if (c.box.top() >= r - 1.2 * h && c.box.bottom() <= r + 1.2 * h &&
            std::none_of(row.begin(), row.end(), [&](const comp& k) { return k.box == c.box; }))
            row.push_back(c);
    std::sort(row.begin(), row.end(), [](const comp& p, const comp& q) {
        return p.box.right() > q.box.right();
    });
    // The chain nearest the axis; an axis title further left is no part of it.
    std::vector<comp> chain{row.front()};
    int left = row.front().box.left();
    for (size_t i = 1; i < row.size(); ++i) {
        if (left - row[i].box.right() > std::max(6, int(0.9 * h))) break;
        chain.push_back(row[i]);
        left = std::min(left, row[i].box.left());
    }
    return chain;
}

// The first row of components below the x axis, split into labels at wide gaps.
std::vector<std::vector<comp>> x_label_groups(std::vector<comp> all, QRect* band_out) {
    std::vector<std::vector<comp>> out;
    if (all.empty()) return out;
    std::sort(all.begin(), all.end(), [](const comp& p, const comp& q) {
        return p.box.top() < q.box.top();
    });
    int top = all.front().box.top(), bottom = all.front().box.bottom();
    std::vector<comp> band;
    for (const auto& c : all)
        if (c.box.top() <= bottom + 1) {
            band.push_back(c);
            bottom = std::max(bottom, c.box.bottom());
        }
    if (band_out) *band_out = QRect(0, top, 1, bottom - top + 1);
    std::sort(band.begin(), band.end(), [](const comp& p, const comp& q) {
        return p.box.left() < q.box.left();
    });
    const int h = bottom - top + 1;
    std::vector<comp> cur;
    int right = -1000000;
    for (const auto& c : band) {
        if (!cur.empty() && c.box.left() - right > std::max(4, int(0.45 * h))) {
            out.push_back(cur);
            cur.clear();
        }
        cur.push_back(c);
        right = cur.size() == 1 ? c.box.right() : std::max(right, c.box.right());
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

double median_gap(std::vector<tick> t) {
    if (t.size() < 2) return 0;
    std::sort(t.begin(), t.end(), [](const tick& p, const tick& q) { return p.pos < q.pos; });
    std::vector<double> g;
    for (size_t i = 1; i < t.size(); ++i) g.push_back(t[i].pos - t[i - 1].pos);
    std::nth_element(g.begin(), g.begin() + g.size() / 2, g.end());
    return g[g.size() / 2];
}

struct side_ticks {
    std::vector<tick> major;
    std::vector<tick> all;  // minor marks too, on the same side
    int out_len = 0;  // length of the ticks outside the frame (0 for inside ticks)
};

side_ticks axis_ticks(const view& v, const line_found& axis, int outward, int lo, int hi,
                      int frame_size) {
    const int max_len = std::clamp(int(0.08 * frame_size), 4, 60);
    const auto out_all = ticks_on_side(v, axis, outward, lo, hi, max_len);
    const auto in_all = ticks_on_side(v, axis, -outward, lo, hi, max_len);
    auto out = major_ticks(out_all);
    auto in = major_ticks(in_all);
    side_ticks s;
    // Minor marks may be a single pixel long at low resolution.
    if (out.size() >= in.size()) {
        s.major = out;
        s.all = ticks_on_side(v, axis, outward, lo, hi, max_len, 1);
        for (const auto& t : out) s.out_len = std::max(s.out_len, t.length);
    } else {
        s.major = in;
        s.all = ticks_on_side(v, axis, -outward, lo, hi, max_len, 1);
    }
    return s;
}

// A multiplier or offset printed at an axis end ("1e3", "x10^3", "+1.5e3"); nullopt when
// nothing is there, an empty pair when something is there that cannot be read.
bool at_edge(const QRect& r, const ink_map& m) {
    return r.left() <= 0 || r.top() <= 0 || r.right() >= m.w - 1 || r.bottom() >= m.h - 1;
}

// Whether a label has a glyph cut off beside it (by the picture's edge or the search area's).
bool clipped(const std::vector<comp>& g, const std::vector<QRect>& cut) {
    const QRect b = bounds(g);
    const int h = b.height();
    const QRect near = b.adjusted(-h, -1, h, 1);
    return std::any_of(cut.begin(), cut.end(), [&](const QRect& c) {
        return near.intersects(c) && c.height() <= 2 * h;
    });
}

struct axis_scale {
    double factor = 1, offset = 0;
    bool unreadable = false;
};

axis_scale read_axis_end(const QImage& image, const std::vector<comp>& cs) {
    axis_scale s;
    if (cs.empty()) return s;
    QString text;
    bool short_read = false;
    const auto v = read_label(image, cs, &text, &short_read);
    // A lost sign or digit in a multiplier scales the whole axis: better no reading.
    if (short_read) {
        s.unreadable = true;
        return s;
    }
    QString t = text;
    t.replace(QChar(0x2212), '-').replace(QChar(0x00D7), 'x').remove(' ');
    if (!v && t.startsWith('e')) {
        // "1e3" whose thin leading one was lost.
        t.prepend('1');
        if (const auto w = parse_number(t)) {
            s.factor = *w;
            return s;
        }
    }
    if (!v) {
        s.unreadable = true;
        return s;
    }
    if (t.startsWith('+') || (t.startsWith('-') && !t.startsWith("-1e") && !t.contains('^')))
        s.offset = *v;
    else
        s.factor = *v;
    return s;
}

}  // namespace

axes_result find_axes(const QImage& image) {
    axes_result res;
    auto abstain = [&](const QString& why) {
        res.x.reason = QStringLiteral("x axis: ") + why;
        res.y.reason = QStringLiteral("y axis: ") + why;
        return res;
    };
    if (image.isNull()) return abstain(QStringLiteral("the picture is empty"));
    if (image.width() < min_side || image.height() < min_side)
        return abstain(QStringLiteral("the picture is too small for a plot"));
    if (qint64(image.width()) * image.height() > max_pixels)
        return abstain(QStringLiteral("the picture is too large (over 25 million pixels)"));
    if (!ocr::available())
        return abstain(QStringLiteral("the text recognition (Tesseract, English) is not available"));
    const ink_map m = ink_of(image);
    const view hv{m, false}, vv{m, true};
    const auto hlines = long_lines(hv, 0.3);
    const auto vlines = long_lines(vv, 0.3);
    // The axes: the lowest horizontal and leftmost vertical line that meet in a corner.
    const line_found* best_h = nullptr;
    const line_found* best_v = nullptr;
    double best_area = 0;
    for (const auto& h : hlines)
        for (const auto& v : vlines) {
            // Tick marks at the corner may lengthen either line a little beyond it.
            const double tol = 4 + (h.last - h.first) + (v.last - v.first);
            const double hl = h.end - h.start, vl = v.end - v.start;
            if (v.pos < h.start - tol || v.pos > h.start + tol + 0.1 * hl) continue;
            if (h.pos > v.end + tol || h.pos < v.end - tol - 0.1 * vl) continue;
            const double area = double(h.end - h.start) * (v.end - v.start);
            if (area > best_area) best_area = area, best_h = &h, best_v = &v;
        }
    if (!best_h) return abstain(QStringLiteral("no plot frame (axis lines meeting in a corner) was found"));
    const line_found& xa = *best_h;
    const line_found& ya = *best_v;
    const int left = int(std::lround(ya.pos)), bottom = int(std::lround(xa.pos));
    // The far ends: a frame line there, else where the axis line ends.
    int right = xa.end, top = ya.start;
    for (const auto& v : vlines)
        if (v.pos > left + 0.5 * (right - left) && std::abs(v.pos - xa.end) <= 12 &&
            std::abs(v.end - ya.end) <= 12)
            right = int(std::lround(v.pos));
    for (const auto& h : hlines)
        if (h.pos < bottom - 0.5 * (bottom - top) && std::abs(h.pos - ya.start) <= 12 &&
            std::abs(h.start - xa.start) <= 12)
            top = int(std::lround(h.pos));
    res.frame = QRect(QPoint(left, top), QPoint(right, bottom));
    if (res.frame.width() < 20 || res.frame.height() < 20)
        return abstain(QStringLiteral("the plot frame is too small"));
    res.words = {};
    for (auto& w : ocr::find_words(image)) res.words.push_back({w.box, w.text});

    // x axis: ticks below (outside) or above it, labels below.
    {
        const auto st = axis_ticks(hv, xa, +1, left - 3, right + 3, res.frame.height());
        const double gap = st.major.size() >= 2 ? median_gap(st.major) : 0;
        std::vector<label> labels;
        double factor = 1, offset = 0;
        QRect band;
        if ((st.major.size() >= 3 || (st.major.size() == 2 && st.all.size() >= 8)) && st.major.size() <= max_ticks && gap > 4) {
            const int z0 = xa.last + 1 + st.out_len + 1;
            const QRect zone(QPoint(int(left - 0.7 * gap), z0),
                             QPoint(int(right + 0.7 * gap), std::min(m.h - 1, z0 + int(0.3 * m.h))));
            std::vector<QRect> cut;
            const auto cs = components(m, zone, &cut);
            // Labels set close together run into one group: split such a group between the
            // marks it spans, each glyph to its nearest mark.
            std::vector<std::vector<comp>> groups;
            for (auto& g : x_label_groups(cs, &band)) {
                const QRect b = bounds(g);
                std::vector<double> inside;
                for (const auto& t : st.major)
                    if (t.pos > b.left() && t.pos < b.right()) inside.push_back(t.pos);
                if (inside.size() < 2) {
                    groups.push_back(std::move(g));
                    continue;
                }
                std::vector<std::vector<comp>> parts(inside.size());
                for (const auto& c : g) {
                    const double cx = c.box.center().x() + 0.5;
                    size_t k = 0;
                    for (size_t i = 1; i < inside.size(); ++i)
                        if (std::abs(inside[i] - cx) < std::abs(inside[k] - cx)) k = i;
                    parts[k].push_back(c);
                }
                for (auto& part : parts)
                    if (!part.empty()) groups.push_back(std::move(part));
            }
            // And a label split at a wide gap (a point too faint to see) is one again: two
            // neighbouring groups nearest the same mark.
            const auto nearest_mark = [&](const std::vector<comp>& g) {
                const double c = bounds(g).center().x() + 0.5;
                int k = -1;
                for (size_t i = 0; i < st.major.size(); ++i)
                    if (k < 0 || std::abs(st.major[i].pos - c) < std::abs(st.major[size_t(k)].pos - c)) k = int(i);
                return k;
            };
            for (size_t i = 0; i + 1 < groups.size();) {
                const int k = nearest_mark(groups[i]);
                if (k >= 0 && k == nearest_mark(groups[i + 1])) {
                    auto merged = groups[i];
                    merged.insert(merged.end(), groups[i + 1].begin(), groups[i + 1].end());
                    if (std::abs(bounds(merged).center().x() + 0.5 - st.major[size_t(k)].pos) < 0.2 * gap &&
                        bounds(merged).width() < 0.9 * gap) {
                        groups[i] = std::move(merged);
                        groups.erase(groups.begin() + long(i) + 1);
                        continue;
                    }
                }
                ++i;
            }
            for (const auto& g : groups) {
                if (clipped(g, cut)) continue;
                const double c = bounds(g).center().x() + 0.5;
                const tick* near = nullptr;
                for (const auto& t : st.major)
                    if (std::abs(t.pos - c) < 0.3 * gap && (!near || std::abs(t.pos - c) < std::abs(near->pos - c)))
                        near = &t;
                if (!near) continue;
                label l{near->pos, 0, false, {}};
                const auto v = read_label(image, g, &l.text, &l.short_read);
                if (!v) continue;
                l.value = *v;
                labels.push_back(l);
            }
            // Multiplier or offset at the right end below the labels.
            if (band.height() > 0) {
                const int bh = band.height();
                const QRect endzone(QPoint(int(right - 0.25 * res.frame.width()), band.bottom() + 2),
                                    QPoint(std::min(m.w - 1, int(right + 0.15 * res.frame.width())),
                                           std::min(m.h - 1, band.bottom() + 2 + 3 * bh)));
                std::vector<comp> ends;
                std::vector<QRect> cut;
                for (const auto& c : components(m, endzone, &cut))
                    if (c.box.height() <= 2 * bh) ends.push_back(c);
                if (std::any_of(cut.begin(), cut.end(), [&](const QRect& c) {
                        return at_edge(c, m) && c.right() >= right - 0.05 * res.frame.width();
                    })) {
                    res.x.reason = QStringLiteral("x axis: a text at the end of the axis is cut off by the picture's edge");
                    labels.clear();
                } else if (!ends.empty()) {
                    // Only the group nearest the right end: a centred axis title is no offset.
                    std::sort(ends.begin(), ends.end(), [](const comp& p, const comp& q) { return p.box.right() > q.box.right(); });
                    std::vector<comp> grp{ends.front()};
                    for (size_t i = 1; i < ends.size(); ++i)
                        if (bounds(grp).left() - ends[i].box.right() <= std::max(4, int(0.45 * bh))) grp.push_back(ends[i]);
                    if (bounds(grp).right() >= right - 0.05 * res.frame.width()) {
                        const auto sc = read_axis_end(image, grp);
                        if (sc.unreadable) {
                            res.x.reason = QStringLiteral("x axis: a text at the end of the axis (multiplier or offset?) could not be read");
                            labels.clear();
                        } else
                            factor = sc.factor, offset = sc.offset;
                    }
                }
            }
        }
        if (res.x.reason.isEmpty()) {
            if (st.major.size() < 2 || (st.major.size() == 2 && st.all.size() < 8))
                res.x.reason = QStringLiteral("x axis: fewer than 3 tick marks were found");
            else if (st.major.size() > max_ticks)
                res.x.reason = QStringLiteral("x axis: too many tick marks (over %1)").arg(max_ticks);
            else
                res.x = fit_axis(labels, QStringLiteral("x"), factor, offset, st.major, st.all);
        }
    }
    // y axis: ticks left (outside) or right of it, labels left.
    {
        const auto st = axis_ticks(vv, ya, -1, top - 3, bottom + 3, res.frame.width());
        const double gap = st.major.size() >= 2 ? median_gap(st.major) : 0;
        std::vector<label> labels;
        double factor = 1, offset = 0;
        if ((st.major.size() >= 3 || (st.major.size() == 2 && st.all.size() >= 8)) && st.major.size() <= max_ticks && gap > 4) {
            const int z1 = ya.first - 1 - st.out_len - 1;
            const QRect zone(QPoint(std::max(0, int(left - 0.4 * m.w)), std::max(0, int(top - 0.7 * gap))),
                             QPoint(z1, std::min(m.h - 1, int(bottom + 0.7 * gap))));
            std::vector<QRect> cut;
            const auto cs = components(m, zone, &cut);
            int label_h = 0;
            for (const auto& t : st.major) {
                const auto g = y_label_at(cs, t.pos);
                if (g.empty() || clipped(g, cut)) continue;
                label l{t.pos, 0, false, {}};
                label_h = std::max(label_h, bounds(g).height());
                const auto v = read_label(image, g, &l.text, &l.short_read);
                if (!v) continue;
                l.value = *v;
                labels.push_back(l);
            }
            // Multiplier or offset above the top left corner.
            if (label_h > 0) {
                const QRect endzone(QPoint(std::max(0, int(left - 0.15 * m.w)), std::max(0, int(top - 3 * label_h))),
                                    QPoint(std::min(m.w - 1, int(left + 0.25 * res.frame.width())), top - 2));
                std::vector<comp> ends;
                std::vector<QRect> cut;
                for (const auto& c : components(m, endzone, &cut))
                    if (c.box.height() <= 2 * label_h && c.box.bottom() >= top - 2 * label_h) ends.push_back(c);
                if (std::any_of(cut.begin(), cut.end(), [&](const QRect& c) {
                        return at_edge(c, m) && c.left() <= left + 0.05 * res.frame.width();
                    })) {
                    res.y.reason = QStringLiteral("y axis: a text at the end of the axis is cut off by the picture's edge");
                    labels.clear();
                } else if (!ends.empty()) {
                    std::sort(ends.begin(), ends.end(), [](const comp& p, const comp& q) { return p.box.left() < q.box.left(); });
                    std::vector<comp> grp{ends.front()};
                    for (size_t i = 1; i < ends.size(); ++i)
                        if (ends[i].box.left() - bounds(grp).right() <= std::max(4, int(0.45 * label_h))) grp.push_back(ends[i]);
                    if (bounds(grp).left() <= left + 0.05 * res.frame.width()) {
                        const auto sc = read_axis_end(image, grp);
                        if (sc.unreadable) {
                            res.y.reason = QStringLiteral("y axis: a text at the end of the axis (multiplier or offset?) could not be read");
                            labels.clear();
                        } else
                            factor = sc.factor, offset = sc.offset;
                    }
                }
            }
        }
        if (res.y.reason.isEmpty()) {
            if (st.major.size() < 2 || (st.major.size() == 2 && st.all.size() < 8))
                res.y.reason = QStringLiteral("y axis: fewer than 3 tick marks were found");
            else if (st.major.size() > max_ticks)
                res.y.reason = QStringLiteral("y axis: too many tick marks (over %1)").arg(max_ticks);
            else
                res.y = fit_axis(labels, QStringLiteral("y"), factor, offset, st.major, st.all);
        }
    }
    return res;
}

}  // namespace capture
