// The loading form's layout and picture: its size and place from the picture, the bars 32
// pixels above the bottom, the full bar's width from the progress, and the game's pictures.
#include "runner/Load_Form.h"

#include <gtest/gtest.h>

using namespace quarrow;

namespace {

// Fills every pixel of a new w by h picture with one word, so any pixel read back from a composed
// picture shows which source it came from.
TBitmap32 Solid(int32_t w, int32_t h, uint32_t word) {
    TBitmap32 img(w, h);
    for (uint32_t& p : img.pixels) p = word;
    return img;
}

// With no loading picture the form is 332 by 92 and centred on the 1024 by 768 screen: (1024 -
// 332) / 2 = 346 and (768 - 92) / 2 = 338.
TEST(LoadForm, BuiltInFormIsCentredWithItsBars) {
    CSettings s;
    TLoadForm form;
    form.Setup(s, false, 1024, 768);
    EXPECT_EQ(form.Form(), (RFormRect{346, 338, 332, 92}));
    // The empty bar keeps 24 pixels at each side, so 332 - 48 = 284 wide. Its top is 92 - 32 = 60,
    // and it is 16 high.
    EXPECT_EQ(form.EmptyBar(), (RFormRect{24, 60, 284, 16}));
    EXPECT_EQ(form.FullBar().width, 0);
    EXPECT_EQ(form.Label(), "Loading");
    EXPECT_TRUE(form.BarsVisible());
    EXPECT_FALSE(form.LabelVisible());
    // Without a transparent loading picture, TransparentColour tests false.
    EXPECT_FALSE(form.TransparentColour());
}

TEST(LoadForm, FullBarFollowsTheProgressRounded) {
    CSettings s;
    // The bar width follows the picture width: 337 - 2 × 24 = 289.
    s.LoadingImage = Solid(337, 100, 0xFF000000u); // empty bar 289 wide
    TLoadForm form;
    form.Setup(s, true, 800, 600);
    ASSERT_EQ(form.EmptyBar().width, 289);
    form.Progress(43, "Compiling scripts");
    EXPECT_EQ(form.FullBar().width, 124); // 289 x 0.43 = 124.27
    EXPECT_EQ(form.Label(), "Compiling scripts");
    EXPECT_TRUE(form.LabelVisible());
    // At 100 the full bar reaches the empty bar's whole width.
    form.Progress(100, "Ready");
    EXPECT_EQ(form.FullBar().width, 289);
}

TEST(LoadForm, LargePictureSizesTheFormAndFreesTheSettingsPictures) {
    CSettings s;
    s.LoadingImage = Solid(400, 300, 0xFF102030u);
    s.ProgressBackImage = Solid(10, 4, 0xFF00FF00u);
    s.ProgressFrontImage = Solid(10, 4, 0xFFFF0000u);
    TLoadForm form;
    // The 400 by 300 picture sets the form size, centred on 1000 by 700: (1000 - 400) / 2 = 300
    // and (700 - 300) / 2 = 200. The bars sit at 300 - 32 = 268, and 400 - 48 = 352 wide.
    form.Setup(s, false, 1000, 700);
    EXPECT_EQ(form.Form(), (RFormRect{300, 200, 400, 300}));
    EXPECT_EQ(form.EmptyBar(), (RFormRect{24, 268, 352, 16}));
    // After Setup all three settings pictures test false, so the form alone holds the images it
    // draws.
    EXPECT_FALSE(s.LoadingImage || s.ProgressBackImage || s.ProgressFrontImage);

    // Half of 352 is 176, so the full bar covers columns 24 to 199.
    form.Progress(50, "");
    const TBitmap32 picture = form.Compose();
    ASSERT_EQ(picture.width, 400);
    EXPECT_EQ(picture.PixelAt(0, 0), 0xFF102030u);
    // Columns 24 to 199 and rows 268 to 283 are the last corner of the full bar. The 10 by 4 red
    // picture is stretched to fill it.
    EXPECT_EQ(picture.PixelAt(24 + 175, 268 + 15), 0xFFFF0000u); // full bar, stretched
    EXPECT_EQ(picture.PixelAt(24 + 176, 268), 0xFF00FF00u);      // empty bar beyond it
    EXPECT_EQ(picture.PixelAt(24 + 352, 268), 0xFF102030u);      // right of the bars
    EXPECT_EQ(picture.PixelAt(30, 268 + 16), 0xFF102030u);       // below them
}

// With scaling off, the 4 by 2 picture is drawn once at the full bar's top left. Its last pixel is
// at (3, 1), and one column to the right or one row below it is no longer blue.
TEST(LoadForm, UnscaledFullBarShowsItsPictureFromTheLeft) {
    CSettings s;
    s.ScaleProgressBar = false;
    TBitmap32 front = Solid(4, 2, 0xFF0000FFu);
    s.ProgressFrontImage = front;
    TLoadForm form;
    form.Setup(s, false, 640, 480);
    form.Progress(100, "");
    const TBitmap32 picture = form.Compose();
    const RFormRect bar = form.FullBar();
    EXPECT_EQ(picture.PixelAt(bar.left + 3, bar.top + 1), 0xFF0000FFu);
    EXPECT_NE(picture.PixelAt(bar.left + 4, bar.top), 0xFF0000FFu);
    EXPECT_NE(picture.PixelAt(bar.left, bar.top + 2), 0xFF0000FFu);
}

// The second Setup argument is true here, which shows the label in the progress test. Even so,
// with the progress bar setting off neither bars nor label appear, and the back picture is still
// taken from the settings.
TEST(LoadForm, NoBarsWithoutTheProgressBarSetting) {
    CSettings s;
    s.ShowProgressBar = false;
    s.ProgressBackImage = Solid(4, 4, 0xFF00FF00u);
    s.LoadingImage = Solid(100, 60, 0xFF000080u);
    TLoadForm form;
    form.Setup(s, true, 640, 480);
    form.Progress(100, "");
    EXPECT_FALSE(form.BarsVisible());
    EXPECT_FALSE(form.LabelVisible());
    EXPECT_FALSE(s.ProgressBackImage);
    // Every composed pixel is the loading picture's colour, so nothing was drawn over it.
    for (uint32_t p : form.Compose().pixels) ASSERT_EQ(p, 0xFF000080u);
}

// The colour is read from (0, 39), the bottom-left pixel of the 50 by 40 picture. It is returned
// with its top byte cleared, so 0xFF00FF00 becomes 0x0000FF00. The alpha setting passes through
// unchanged.
TEST(LoadForm, TransparentColourIsThePicturesBottomLeftPixel) {
    CSettings s;
    TBitmap32 img = Solid(50, 40, 0xFF112233u);
    img.SetPixel(0, 39, 0xFF00FF00u);
    s.LoadingImage = img;
    s.LoadingImageTransparent = true;
    s.LoadingImageAlpha = 128;
    TLoadForm form;
    form.Setup(s, false, 640, 480);
    EXPECT_EQ(form.TransparentColour(), 0x0000FF00u);
    EXPECT_EQ(form.Alpha(), 128);
}

} // namespace
