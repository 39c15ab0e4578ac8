// Vector primitives through a recording device on a page where one millimetre is ten
// pixels; the recording device measures every character as half its cell height.
#include "basics/settings.h"
#include "graphics/drawing_target.h"
#include "graphics/recording_device.h"
#include "graphics/vector_primitives.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace graphics;

namespace {

class Primitives : public ::testing::Test {
protected:
    void SetUp() override
    {
        basics::reset_settings();
        reset_drawing_target();
        set_drawing_target(&device, QRect(0, 0, 2970, 2100));
        device.clear();
    }
    void TearDown() override { reset_drawing_target(); }

    QPointF mm(QPointF px) const { return {mm_x(px.x()), mm_y(px.y())}; }

    recording_device device;
};

void expect_near(QPointF a, QPointF b, double tolerance = 1e-3)
{
    EXPECT_NEAR(a.x(), b.x(), tolerance);
    EXPECT_NEAR(a.y(), b.y(), tolerance);
}

}  // namespace

TEST_F(Primitives, DashStateRunsOnAcrossSegments)
{
    // Mode 2: 0.2 mm on, 2 mm off. Segments of 0.5 mm, continued with draw_to.
    drawing_target().dash_index = 0;
    drawing_target().dash_remaining = 0.2f;
    tline first(1, 2, 0, 10, 0.5f, 10);
    first.draw();
    for (int k = 1; k < 10; ++k)
        tline(1, 2, 0, 10, 0.5f * (k + 1), 10).draw_to();
    // Drawn pieces, joined where a dot runs across a joint.
    std::vector<std::pair<double, double>> dots;
    for (const recorded_line& l : device.lines()) {
        const double a = mm(l.from).x(), b = mm(l.to).x();
        if (!dots.empty() && std::abs(dots.back().second - a) < 1e-4)
            dots.back().second = b;
        else
            dots.emplace_back(a, b);
    }
    // Dots at 0, 2.2 and 4.4 mm, not one at the start of every segment.
    ASSERT_EQ(dots.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(dots[std::size_t(k)].first, 2.2 * k, 1e-4);
        EXPECT_NEAR(dots[std::size_t(k)].second, 2.2 * k + 0.2, 1e-4);
    }
    EXPECT_EQ(drawing_target().dash_index, 1);
    EXPECT_NEAR(drawing_target().dash_remaining, 2.0 - 0.4, 1e-4);

    // A dash pattern of zero total length draws solid instead of never ending.
    device.clear();
    dash_patterns()[4] = {0, 0};
    tline(1, 4, 0, 0, 10, 0).draw();
    ASSERT_EQ(device.lines().size(), 1u);
}

TEST_F(Primitives, LinesWithoutPatternAreSolid)
{
    for (int mode : {1, 0, 10, 23}) {
        device.clear();
        tline(1, mode, 1, 1, 20, 1).draw();
        const auto l = device.lines();
        ASSERT_EQ(l.size(), 1u) << mode;
        expect_near(mm(l[0].from), {1, 1});
        expect_near(mm(l[0].to), {20, 1});
    }
}

TEST_F(Primitives, ArrowHasTwoBarbs)
{
    tarrow(1, 1, 0, 0, 10, 0).draw();
    const auto l = device.lines();
    ASSERT_EQ(l.size(), 3u);
    expect_near(mm(l[1].from), {6, 2});
    expect_near(mm(l[1].to), {10, 0});
    expect_near(mm(l[2].from), {6, -2});
}

TEST_F(Primitives, BoxesFillInThePenColourAndMode2AddsABlackOutline)
{
    tbox(3, 1, 10, 10, 20, 30).draw();
    auto brushes = device.calls_of(recorded_call::brush);
    ASSERT_EQ(brushes.size(), 1u);
    EXPECT_EQ(brushes[0].colour, basics::rgb(0, 255, 0));
    EXPECT_EQ(device.calls_of(recorded_call::rectangle).size(), 1u);
    EXPECT_TRUE(device.lines().empty());

    device.clear();
    tbox(3, 2, 10, 10, 20, 30).draw();
    const auto outline = device.lines();
    ASSERT_EQ(outline.size(), 4u);
    for (const recorded_line& l : outline)
        EXPECT_EQ(l.pen.colour, basics::rgb(0, 0, 0));

    // Drawing in an explicit colour leaves the pen table's pen in force afterwards.
    device.clear();
    tbox(3, 1, 10, 10, 20, 30).draw_in_colour(1, 2, 3);
    const auto pens = device.calls_of(recorded_call::pen);
    ASSERT_EQ(pens.size(), 2u);
    EXPECT_EQ(pens[0].pen_value.colour, basics::rgb(1, 2, 3));
    EXPECT_EQ(pens[1].pen_value.colour, basics::rgb(0, 0, 0));  // pen 1, still current
    EXPECT_EQ(device.calls_of(recorded_call::brush)[0].colour, basics::rgb(1, 2, 3));
}

TEST_F(Primitives, FrameBoxSidesOrArrows)
{
    tframe_box(1, 1, 10, 10, 100, 50).draw();
    EXPECT_EQ(device.lines().size(), 4u);
    device.clear();
    tframe_box(1, 2, 10, 10, 100, 50).draw();
    const auto l = device.lines();
    ASSERT_EQ(l.size(), 6u);
    expect_near(mm(l[0].to), {118, 10});  // 8 % beyond the right end
    expect_near(mm(l[3].to), {10, 64});   // and beyond the top
}

TEST_F(Primitives, CirclesStayRoundOnAnyPage)
{
    set_drawing_target(&device, QRect(0, 0, 1000, 300));
    device.clear();
    tfullcircle(2, 10, 100, 100).draw();
    const auto e = device.calls_of(recorded_call::ellipse);
    ASSERT_EQ(e.size(), 1u);
    const double rx = (e[0].points[1].x() - e[0].points[0].x()) / 2;
    const double ry = (e[0].points[1].y() - e[0].points[0].y()) / 2;
    EXPECT_NEAR(rx, 1000 * 10 / 297.0, 1e-6);
    EXPECT_NEAR(ry, rx, 1e-6);
    // An outline maps each axis on its own.
    device.clear();
    tcircle(2, 10, 100, 100).draw();
    const auto o = device.calls_of(recorded_call::ellipse);
    ASSERT_EQ(o.size(), 1u);
    EXPECT_NEAR(o[0].points[1].y() - o[0].points[0].y(), 2 * 300 * 10 / 210.0, 1e-6);
    EXPECT_EQ(device.calls_of(recorded_call::hollow_brush).size(), 1u);
}

TEST_F(Primitives, TextWidthCountsControlCharactersAsControls)
{
    // 7 mm: cell 117 pixels (58.5 per character); superscript cell 82 (41 per character).
    EXPECT_NEAR(tvector_text::text_width(QStringLiteral("cm-1"), 7), 23.4, 1e-9);
    EXPECT_NEAR(tvector_text::text_width(QStringLiteral("cm^-1^"), 7), 11.7 + 8.2, 1e-9);
    EXPECT_NEAR(tvector_text::text_width(QStringLiteral("|a|"), 7), 5.85, 1e-9);
    basics::settings().use_control_characters = false;
    EXPECT_NEAR(tvector_text::text_width(QStringLiteral("cm^-1^"), 7), 11.7 + 8.2, 1e-9);
    EXPECT_EQ(tvector_text::text_width(QStringLiteral("cm"), 0), 0);
    EXPECT_EQ(tvector_text::text_width(QString(), 7), 0);
}

TEST_F(Primitives, TextPiecesSuperscriptSubscriptAndGreek)
{
    tvector_text(4, 2, 2, 0, 7, QStringLiteral("cm^-1^ H_2_ |am|"), 10, 100).draw();
    const auto t = device.texts();
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(t[0].text, QStringLiteral("cm"));
    EXPECT_EQ(t[1].text, QStringLiteral("-1"));
    EXPECT_EQ(t[3].text, QStringLiteral("2"));
    EXPECT_EQ(t[5].text, QStringLiteral("\u03B1\u03BC"));
    EXPECT_EQ(t[0].colour, basics::rgb(0, 0, 255));
    expect_near(mm(t[0].at), {10, 100});
    // Raised by 0.45 h, smaller, and advanced by 0.7 of the full-size width of "cm".
    expect_near(mm(t[1].at), {10 + 11.7, 100 + 3.15});
    EXPECT_EQ(t[1].font.height, 82);
    EXPECT_EQ(t[0].font.height, 117);
    EXPECT_EQ(t[0].font.face, QStringLiteral("Times New Roman"));
    expect_near(mm(t[2].at), {10 + 11.7 + 0.7 * 11.7, 100});
    expect_near(mm(t[3].at), {mm(t[2].at).x() + 11.7, 100 - 2.1});  // lowered by 0.3 h

    // Without control characters the marks are drawn as they stand.
    device.clear();
    basics::settings().use_control_characters = false;
    tvector_text(4, 2, 2, 0, 7, QStringLiteral("|a|^2^"), 10, 100).draw();
    ASSERT_EQ(device.texts().size(), 1u);
    EXPECT_EQ(device.texts()[0].text, QStringLiteral("|a|^2^"));
    // The program-wide switches can force them either way.
    basics::settings().defaults.ignore_control_character_settings = true;
    basics::settings().defaults.always_use_control_characters = true;
    EXPECT_TRUE(control_characters_in_use());
    basics::settings().use_control_characters = true;
    basics::settings().defaults.always_use_control_characters = false;
    EXPECT_FALSE(control_characters_in_use());

    device.clear();
    tvector_text(4, 2, 2, 0, 0, QStringLiteral("x"), 10, 100).draw();
    EXPECT_TRUE(device.calls.empty());
}

TEST_F(Primitives, TextAlignmentTurnsWithTheText)
{
    // "abcd" at 10 mm: width 4 * 0.5 * 167 px = 33.4 mm.
    tvector_text(1, 0, 0, 0, 10, QStringLiteral("abcd"), 100, 100).draw();
    expect_near(mm(device.texts()[0].at), {100 - 16.7, 95});
    device.clear();
    tvector_text(1, 1, 1, 0, 10, QStringLiteral("abcd"), 100, 100).draw();
    expect_near(mm(device.texts()[0].at), {100 - 33.4, 90});
    // Turned by 90 degrees the offsets turn too: the text starts below the point and its
    // baseline lies to the right of it.
    device.clear();
    tvector_text(1, 0, 0, 90, 10, QStringLiteral("abcd"), 100, 100).draw();
    expect_near(mm(device.texts()[0].at), {105, 100 - 16.7});
    EXPECT_EQ(device.texts()[0].font.escapement, 900);
}

TEST_F(Primitives, SymbolFontLayout)
{
    EXPECT_EQ(symbol_font_text(QStringLiteral("abgdmpqw")), QStringLiteral("αβγδμπθω"));
    EXPECT_EQ(symbol_font_text(QStringLiteral("DLSW")), QStringLiteral("ΔΛΣΩ"));
    EXPECT_EQ(symbol_font_text(QStringLiteral("1.5 -")), QStringLiteral("1.5 \u2212"));
    EXPECT_EQ(symbol_font_text(QString(QChar(0xB0)) + QChar(0xA5)), QStringLiteral("°∞"));
}

TEST_F(Primitives, DistanceMoveAndContains)
{
    tline l(1, 1, 0, 0, 10, 0);
    EXPECT_DOUBLE_EQ(l.distance(5, 3), 3);
    EXPECT_DOUBLE_EQ(l.distance(13, 4), 5);
    l.move_by(1, 1);
    EXPECT_FLOAT_EQ(l.end.y, 1);
    tbox b(1, 1, 0, 0, 10, 10);
    EXPECT_TRUE(b.contains(5, 5));
    EXPECT_FALSE(b.contains(10, 5));
    EXPECT_DOUBLE_EQ(b.distance(5, 4), 4);
    EXPECT_DOUBLE_EQ(tcircle(1, 2, 0, 0).distance(5, 0), 3);
    EXPECT_DOUBLE_EQ(tgraphic_object().distance(0, 0), 10);
    EXPECT_EQ(tframe_box(1, 1, 0, 0, 1, 1).kind(), 7);
    EXPECT_EQ(tvector_text(1, 0, 0, 0, 1, QString(), 0, 0).kind(), 8);
}
