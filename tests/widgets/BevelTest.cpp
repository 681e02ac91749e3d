/*
 * Checks how much room a bevel takes, what it paints and when it reports a change. Mode, styles,
 * widths and sides give the extents, and the extents give the inner rectangle that is left for the
 * content. PaintBevel draws from the outside inwards and returns that rectangle, so the tests
 * compare single pixels with it. Each test builds its own bevels and surfaces, and no state passes
 * between them.
 */
#include "Surface.h"
#include "widgets/Bevel.h"

#include <gtest/gtest.h>

namespace bevel_test {

using enum TWLXBevelStyle;
using enum TWLXBevelMode;

TEST(BevelTest, ShadowStyleIsSetOnBothStylesOrOnNeither)
{
    TWLXBevel b;
    // bvShadow uses both styles together: setting it on one sets the other. Taking it off one
    // resets the other to bvNone, so no half of a shadow is left.
    b.SetStyleOuter(bvShadow);
    EXPECT_EQ(b.StyleInner(), bvShadow);
    b.SetStyleInner(bvLowered);
    EXPECT_EQ(b.StyleInner(), bvLowered);
    EXPECT_EQ(b.StyleOuter(), bvNone);
}

TEST(BevelTest, ExtentsByMode)
{
    // The extents at left and top (all) and at right and bottom are kept apart because a shadow
    // makes them differ.
    struct Case {
        const char* name;
        std::function<void(TWLXBevel&)> setup;
        int all, rightBottom;
    };
    // The extents add up from the outside in. Border 3 and a frame of 2 give 5, and an outer bevel
    // of 1 with an inner border of 2 gives 3. The shadow takes its inner width 2 at the left and
    // top, and 2 + 4 = 6 at the right and bottom.
    const Case cases[] = {
        {"custom, no bevels, border 3", [](TWLXBevel& b) { b.SetBorderWidth(3); }, 3, 3},
        {"custom, frame outer", [](TWLXBevel& b) { b.SetBorderWidth(3); b.SetStyleOuter(bvFrameRaised); }, 5, 5},
        {"custom, both raised 2", [](TWLXBevel& b) { b.SetStyleOuter(bvRaised); b.SetStyleInner(bvLowered); b.SetWidthOuter(2); b.SetWidthInner(2); }, 4, 4},
        {"inner border counts", [](TWLXBevel& b) { b.SetStyleOuter(bvRaised); b.SetBorderInnerWidth(2); }, 3, 3},
        {"shadow", [](TWLXBevel& b) { b.SetStyleOuter(bvShadow); b.SetWidthInner(2); b.SetWidthOuter(4); }, 2, 6},
        {"standard", [](TWLXBevel& b) { b.SetMode(bmStandard); }, 1, 1},
        {"standard lowered", [](TWLXBevel& b) { b.SetStandardStyle(TWLXBorderStyle::lsLowered); b.SetMode(bmStandard); }, 2, 2},
        {"edge", [](TWLXBevel& b) { b.SetMode(bmEdge); }, 2, 2},
        {"edge without sides", [](TWLXBevel& b) { b.SetMode(bmEdge); b.SetBorderSides(0); }, 0, 0},
        {"windows", [](TWLXBevel& b) { b.SetMode(bmWindows); b.SetBorderInnerWidth(1); }, 3, 3},
    };
    for (const Case& c : cases) {
        // A new bevel for each case, so that settings do not carry over.
        TWLXBevel b;
        c.setup(b);
        EXPECT_EQ(b.ExtentAll(), c.all) << c.name;
        EXPECT_EQ(b.ExtentRightBottom(), c.rightBottom) << c.name;
        // For the shadow case the 40 x 40 rectangle becomes 2, 2, 34, 34.
        const TWLXRect inner = b.GetInnerRect({0, 0, 40, 40});
        EXPECT_EQ(inner, (TWLXRect{c.all, c.all, 40 - c.rightBottom, 40 - c.rightBottom})) << c.name;
    }
    TWLXScrollBoxBevel owned;
    EXPECT_EQ(owned.Mode(), bmWindows);
    // In the same mode a plain bevel takes room, but this one starts with an extent of 0. Painting
    // it leaves the rectangle and the surface as they were.
    EXPECT_EQ(owned.ExtentAll(), 0);
    Surface s(20, 20);
    EXPECT_EQ(owned.PaintBevel(*s.canvas, {0, 0, 20, 20}, false), (TWLXRect{0, 0, 20, 20}));
    EXPECT_EQ(s.px(0, 0), clWhite);
}

TEST(BevelTest, NotifiesOnRealChangesAndStandardStyleOnlyWhereItShows)
{
    TWLXBevel b;
    int changes = 0;
    b.OnChange = [&](void*) { ++changes; };
    // None of these three calls is reported: the width and the light colour are already held, and
    // the standard style does not show before bmStandard is set.
    b.SetWidthInner(1);
    b.SetLightColor(b.LightColor());
    b.SetStandardStyle(TWLXBorderStyle::lsRaised);
    EXPECT_EQ(changes, 0);
    b.SetMode(bmStandard);
    b.SetStandardStyle(TWLXBorderStyle::lsLowered);
    b.SetShadowColor(clRed);
    EXPECT_EQ(changes, 3);
    TWLXBevel copy;
    copy.Assign(b);
    EXPECT_EQ(copy.Mode(), bmStandard);
    EXPECT_EQ(copy.StandardStyle(), TWLXBorderStyle::lsLowered);
    EXPECT_EQ(copy.ShadowColor(), clRed);
    EXPECT_EQ(copy.ExtentAll(), 2);
    EXPECT_EQ(b.DescriptionText(), QStringLiteral("{Standard style}"));
}

TEST(BevelTest, CustomBevelPaintsOuterBorderAndInnerInOrder)
{
    TWLXBevel b;
    b.SetStyleOuter(bvLowered);
    b.SetStyleInner(bvRaised);
    b.SetBorderWidth(2);
    b.SetColor(0, clRed);
    b.SetLightColor(clYellow);
    b.SetShadowColor(clNavy);
    Surface s(20, 20);
    // Each side takes 1 for the outer bevel, 2 for the border and 1 for the inner bevel. From the
    // left these are columns 0, 1 to 2 and 3; from the right 19, 17 to 18 and 16. The content
    // starts at 4 and ends before 16.
    const TWLXRect inner = b.PaintBevel(*s.canvas, {0, 0, 20, 20}, false);
    EXPECT_EQ(inner, (TWLXRect{4, 4, 16, 16}));
    EXPECT_EQ(s.px(0, 10), clNavy);     // lowered: dark at the top and left
    EXPECT_EQ(s.px(19, 10), clYellow);
    EXPECT_EQ(s.px(1, 10), clRed);      // the border between the bevels
    EXPECT_EQ(s.px(2, 10), clRed);
    EXPECT_EQ(s.px(3, 10), clYellow);   // raised inner bevel
    EXPECT_EQ(s.px(16, 10), clNavy);
    EXPECT_EQ(s.px(10, 10), clWhite);

    // Transparent: the border only takes room.
    Surface t(20, 20);
    // The returned rectangle is the same as before, so switching to transparent does not move the
    // content.
    EXPECT_EQ(b.PaintBevel(*t.canvas, {0, 0, 20, 20}, true), (TWLXRect{4, 4, 16, 16}));
    EXPECT_EQ(t.px(1, 10), clWhite);
}

TEST(BevelTest, EdgeOnOneSideFillsTheOtherStripsUnlessTransparent)
{
    TWLXBevel b;
    b.SetMode(bmEdge);
    b.SetBorderSides(FrameSideBit(TWLXFrameSide::fsBottom));
    // The extent stays 2 although only one side is drawn. The returned rectangle below shrinks
    // only at the bottom, from 20 to 18.
    EXPECT_EQ(b.ExtentAll(), 2);
    for (bool transparent : {false, true}) {
        Surface s(20, 20);
        s.canvas->Brush.Color = clRed;
        EXPECT_EQ(b.PaintBevel(*s.canvas, {0, 0, 20, 20}, transparent), (TWLXRect{0, 0, 20, 18}));
        // The 2 pixel strips on the sides without an edge take the canvas brush's colour, or stay
        // untouched when transparent. They still belong to the returned rectangle.
        const int32_t strip = transparent ? clWhite : clRed;
        EXPECT_EQ(s.px(0, 5), strip) << transparent;
        EXPECT_EQ(s.px(1, 5), strip) << transparent;
        EXPECT_EQ(s.px(18, 5), strip) << transparent;
        EXPECT_EQ(s.px(5, 1), strip) << transparent;
        // Row 2 is the first below the top strip, which shows that the fill stops there and leaves
        // the content alone.
        EXPECT_EQ(s.px(5, 2), clWhite) << transparent;
        EXPECT_EQ(s.px(5, 19), Rgb(clBtnHighlight)) << transparent;   // etched bottom edge
        EXPECT_EQ(s.px(5, 18), Rgb(clBtnShadow)) << transparent;
    }
}

} // namespace bevel_test
