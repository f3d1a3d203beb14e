// The display's state: a new one starts as a fresh process would, whatever the one before it
// was left with (the next game run, a test after another), and one made while another lives
// gives that one back when it goes.
#include "graphics/Graphics_Font.h"
#include "graphics/Graphics_State.h"
#include "graphics/Room_Paint.h"
#include "platform/Device_Recording.h"
#include "data/Font_Class.h"

#include <gtest/gtest.h>

namespace quarrow::test {
namespace {

using platform::EBlend;

// Leaves a mark on every part of the current display state.
void LeaveMarks(platform::Device& device) {
    Display_CreateDevice(&device, 32, 16, true);
    Display_SetBlend(EBlend::One, EBlend::Zero);
    Display_SetInterpolation(false);
    Display_SetFog(true, 0x123456, 1, 2);
    Display().mode3d = true;
    Display_FreeSurfacesHook() = [] {};
    ASSERT_GE(Textures().CreateFromImage(TBitmap32(2, 2)), 0);
    Draw_SetColor(0x0000FF);
    Draw_SetAlpha(0.5);
    Draw_SetCirclePrecision(8);
    Draw_SetDepth(5);
    Draw_Circle(4, 4, 2, 0, 0, false); // builds the circle table
    Draw_PrimitiveBegin(4, -1);
    Draw_PrimitiveVertex(1, 2, 0, 0, 0);
    ASSERT_EQ(State3D().models.Create(), 0);
    ASSERT_TRUE(D3D_StackPush());
    D3D_PrimitiveBegin(4, -1);
    D3D_Vertex(1, 2, 3, 0, 0, 1, 0, 0, 0);
    Text_SetHAlign(kAlignRight);
    Text_SetVAlign(kAlignBottom);
    Window_SetCaption("left over");
    Window_SetRegionSize(100, 50, false);
    Window_SetPort(3, RViewPort{true, 0, 0, 10, 10, 0, 0, 10, 10, 0});
    DefaultFont();
    Screen_Painter().caption = [](const std::string&) {};
}

TEST(DisplayState, ANewOneCarriesNothingOver) {
    platform::RecordingDevice device{64, 64};
    {
        CGraphics first;
        LeaveMarks(device);
        EXPECT_GT(device.TextureCount(), 0u);
    }
    // Its textures, the default font's included, went with it.
    EXPECT_EQ(device.TextureCount(), 0u);
    EXPECT_EQ(CurrentGraphics(), nullptr);

    CGraphics next;
    const RDisplay& d = Display();
    EXPECT_EQ(d.device, nullptr);
    EXPECT_FALSE(d.mode3d);
    EXPECT_FALSE(d.vsync);
    EXPECT_EQ(d.states.srcBlend, EBlend::SrcAlpha);
    EXPECT_EQ(d.states.destBlend, EBlend::InvSrcAlpha);
    EXPECT_TRUE(d.states.interpolation);
    EXPECT_FALSE(d.states.fog);
    EXPECT_FALSE(Display_FreeSurfacesHook());
    EXPECT_EQ(Textures().Count(), 0);

    const RDrawState& s = DrawState();
    EXPECT_EQ(s.colorWord, 0xFF000000u);
    EXPECT_EQ(s.alpha, 1.0);
    EXPECT_EQ(s.depth, 0.0);
    EXPECT_EQ(s.circlePrecision, 24);
    EXPECT_EQ(next.buffers.tableN, 0);
    EXPECT_EQ(next.buffers.listCount, 0);
    EXPECT_EQ(next.buffers.listKind, 0);
    EXPECT_EQ(next.d3d.models.Get(0), nullptr);
    EXPECT_TRUE(D3D_StackEmpty());
    EXPECT_EQ(next.d3d.listCount, 0);
    EXPECT_EQ(next.d3d.listKind, 0);

    EXPECT_EQ(TextState().halign, kAlignLeft);
    EXPECT_EQ(TextState().valign, kAlignTop);
    EXPECT_EQ(next.defaultFont, nullptr);

    const RWindowState& w = WindowState();
    EXPECT_EQ(w.caption, "");
    EXPECT_EQ(w.regionWidth, 640);
    EXPECT_EQ(w.regionHeight, 480);
    EXPECT_EQ(w.activePorts, 0);
    EXPECT_FALSE(w.ports[3].active);
    EXPECT_EQ(next.boundWindow, nullptr);
    EXPECT_FALSE(next.screenPainter.caption);
}

TEST(DisplayState, OneMadeWhileAnotherLivesGivesItBack) {
    CGraphics outer;
    Draw_SetColor(0x0000FF);
    {
        CGraphics inner;
        EXPECT_EQ(&Graphics(), &inner);
        EXPECT_EQ(Draw_GetColor(), 0);
        Draw_SetColor(0x00FF00);
    }
    EXPECT_EQ(&Graphics(), &outer);
    EXPECT_EQ(Draw_GetColor(), 0x0000FF);
}

} // namespace
} // namespace quarrow::test
