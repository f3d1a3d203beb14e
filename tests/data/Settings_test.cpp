/*
 * Tests the settings record, which is a version integer 800 followed by a compressed block of
 * fields, read by CSettings::Read and produced by Write. HandBlock writes the inflated block field
 * by field, with callbacks that insert the optional progress-bar images and the loading image.
 * Framed then adds the version and compression. The tests check every plain field through
 * ExpectHandFields, that optional images exist only when stored, that an undecodable bar image
 * becomes empty while reading goes on, byte-exact round trips, a reset to defaults on a wrong
 * version, and a throw on a truncated block.
 */
#include "data/Option_Main.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quarrow;

namespace {

// Makes an image of the given size with every pixel set to the same 32-bit word.
TBitmap32 Solid(int32_t w, int32_t h, uint32_t word) {
    TBitmap32 img(w, h);
    img.pixels.assign(img.pixels.size(), word);
    return img;
}

// The inflated block written field by field, in table order, without the record's writer.
// `bars` holds what goes between ShowProgressBar and LoadingImage.
CStream HandBlock(bool showBar, const std::function<void(CStream&)>& bars,
                  const std::function<void(CStream&)>& loadingImage) {
    // Field order here must match the reader exactly, because a single missing or extra field
    // shifts every later value.
    CStream b;
    b.WriteBoolean(true);  // FullScreen
    b.WriteBoolean(true);  // Interpolate
    b.WriteBoolean(false); // NoBorder
    b.WriteBoolean(false); // ShowCursor
    b.WriteInteger(250);   // Scaling
    b.WriteBoolean(true);  // Sizeable
    b.WriteBoolean(true);  // StayOnTop
    // WindowColor, which must read back as 0x123456.
    b.WriteInteger(0x123456);
    b.WriteBoolean(true);                              // ChangeResolution
    b.WriteInteger(2);                                 // ColorDepth
    b.WriteInteger(9);                                 // Resolution: out of range is kept as stored
    b.WriteInteger(3);                                 // Frequency
    b.WriteBoolean(true);                              // NoButtons
    b.WriteBoolean(true);                              // VSync
    for (int i = 0; i < 7; ++i) b.WriteBoolean(false); // DisableScreenSaver .. CloseAsEsc
    b.WriteInteger(2);                                 // Priority
    b.WriteBoolean(true);                              // FreezeOnLostFocus
    // ShowProgressBar. When it is true the reader expects the bar image fields that bars writes
    // next. When it is false it goes straight to the loading image.
    b.WriteBoolean(showBar);
    bars(b);
    loadingImage(b);
    b.WriteBoolean(true);  // LoadingImageTransparent
    b.WriteInteger(128);   // LoadingImageAlpha
    b.WriteBoolean(false); // ScaleProgressBar
    b.WriteBoolean(false); // DisplayErrors
    b.WriteBoolean(true);  // WriteErrors
    b.WriteBoolean(true);  // AbortOnError
    b.WriteBoolean(true);  // UninitializedAsZero
    return b;
}

// Prepends the 800 version, compresses the block, and rewinds so Read starts at the version.
CStream Framed(const CStream& block) {
    CStream s;
    s.WriteInteger(800);
    s.WriteCompressedStream(block);
    s.Seek(0);
    return s;
}

void ExpectHandFields(const CSettings& st) {
    EXPECT_TRUE(st.FullScreen);
    EXPECT_TRUE(st.Interpolate);
    EXPECT_FALSE(st.NoBorder);
    EXPECT_FALSE(st.ShowCursor);
    EXPECT_EQ(st.Scaling, 250);
    EXPECT_TRUE(st.Sizeable);
    EXPECT_TRUE(st.StayOnTop);
    EXPECT_EQ(st.WindowColor, 0x123456);
    EXPECT_TRUE(st.ChangeResolution);
    EXPECT_EQ(st.ColorDepth, 2);
    EXPECT_EQ(st.Resolution, 9);
    EXPECT_EQ(st.Frequency, 3);
    EXPECT_TRUE(st.NoButtons);
    EXPECT_TRUE(st.VSync);
    EXPECT_FALSE(st.DisableScreenSaver);
    EXPECT_FALSE(st.KeyF4FullScreen);
    EXPECT_FALSE(st.KeyF1Info);
    EXPECT_FALSE(st.KeyEscEnds);
    EXPECT_FALSE(st.KeyF5F6SaveLoad);
    EXPECT_FALSE(st.KeyF9Screenshot);
    EXPECT_FALSE(st.CloseAsEsc);
    EXPECT_EQ(st.Priority, 2);
    EXPECT_TRUE(st.FreezeOnLostFocus);
    EXPECT_TRUE(st.LoadingImageTransparent);
    EXPECT_EQ(st.LoadingImageAlpha, 128);
    EXPECT_FALSE(st.ScaleProgressBar);
    EXPECT_FALSE(st.DisplayErrors);
    EXPECT_TRUE(st.WriteErrors);
    EXPECT_TRUE(st.AbortOnError);
    EXPECT_TRUE(st.UninitializedAsZero);
}

// With the bar off, nothing sits between the flag and the loading image, and both bar images must
// read as absent.
TEST(Settings, WithoutProgressBarTheNextFieldIsTheLoadingImage) {
    TBitmap32 loading = Solid(3, 2, 0xFF336699u);
    CStream block = HandBlock(
        false, [](CStream&) {}, [&](CStream& b) { WriteBitmap(b, loading); });
    CStream s = Framed(block);
    CSettings st;
    ASSERT_TRUE(st.Read(s));
    ExpectHandFields(st);
    EXPECT_FALSE(st.ShowProgressBar);
    EXPECT_FALSE(st.ProgressBackImage.has_value());
    EXPECT_FALSE(st.ProgressFrontImage.has_value());
    ASSERT_TRUE(st.LoadingImage.has_value());
    EXPECT_EQ(*st.LoadingImage, loading);

    // The writer produces the same inflated bytes, bar images left out.
    CStream out;
    // The writer must produce the same version and the same inflated bytes. Only the decompressed
    // content is compared, not the compressed encoding.
    st.Write(out);
    out.Seek(0);
    EXPECT_EQ(out.ReadInteger(), 800);
    EXPECT_EQ(out.ReadCompressedStream().Bytes(), block.Bytes());
}

TEST(Settings, UndecodableBarImageIsNoneAndReadingContinues) {
    TBitmap32 front = Solid(1, 1, 0xFF00FF00u);
    CStream block = HandBlock(
        true,
        [&](CStream& b) {
            // The back image is a presence flag true followed by a compressed stream that isn't a
            // bitmap. The reader must leave that image empty and still find the front image after
            // it.
            b.WriteBoolean(true);
            CStream junk;
            junk.WriteString("BM but nothing like a bitmap");
            b.WriteCompressedStream(junk);
            WriteBitmap(b, front);
        },
        [](CStream& b) { b.WriteBoolean(false); });
    CStream s = Framed(block);
    CSettings st;
    ASSERT_TRUE(st.Read(s));
    ExpectHandFields(st);
    EXPECT_TRUE(st.ShowProgressBar);
    EXPECT_FALSE(st.ProgressBackImage.has_value());
    ASSERT_TRUE(st.ProgressFrontImage.has_value());
    EXPECT_EQ(*st.ProgressFrontImage, front);
    EXPECT_FALSE(st.LoadingImage.has_value());
}

// Non-default values, including a negative Scaling and all three images, must survive Write then
// Read. Writing the result again must reproduce the bytes exactly.
TEST(Settings, RoundTripWithImages) {
    CSettings st;
    st.Scaling = -1;
    st.WindowColor = 0;
    st.KeyF1Info = false;
    st.ProgressBackImage = Solid(4, 1, 0xFF808080u);
    st.ProgressFrontImage = Solid(4, 1, 0x80FF0000u);
    st.LoadingImage = Solid(2, 3, 0xFF0000FFu);
    st.LoadingImageAlpha = 7;
    CStream s;
    st.Write(s);
    s.Seek(0);
    CSettings back;
    ASSERT_TRUE(back.Read(s));
    EXPECT_EQ(back.Scaling, -1);
    EXPECT_EQ(back.WindowColor, 0);
    EXPECT_FALSE(back.KeyF1Info);
    EXPECT_EQ(back.LoadingImageAlpha, 7);
    EXPECT_EQ(back.ProgressBackImage, st.ProgressBackImage);
    EXPECT_EQ(back.ProgressFrontImage, st.ProgressFrontImage);
    EXPECT_EQ(back.LoadingImage, st.LoadingImage);
    CStream again;
    back.Write(again);
    EXPECT_EQ(again.Bytes(), s.Bytes());
}

// The fields are set to non-defaults first. Even though the version check fails, Read must leave
// every field at its default (Scaling 100, WindowColor 16777215, alpha 255, no loading image).
TEST(Settings, WrongVersionFailsWithEveryFieldAtItsDefault) {
    CSettings st;
    st.FullScreen = true;
    st.Scaling = 3;
    st.LoadingImage = Solid(1, 1, 0xFFFFFFFFu);
    CStream s;
    s.WriteInteger(710);
    s.Seek(0);
    EXPECT_FALSE(st.Read(s));
    EXPECT_FALSE(st.FullScreen);
    EXPECT_EQ(st.Scaling, 100);
    EXPECT_EQ(st.WindowColor, 16777215);
    EXPECT_TRUE(st.ShowCursor);
    EXPECT_TRUE(st.DisableScreenSaver);
    EXPECT_EQ(st.LoadingImageAlpha, 255);
    EXPECT_FALSE(st.LoadingImage.has_value());
}

// Ten booleans cover only part of the block, so the reader runs out of data and must throw
// StreamError instead of returning false.
TEST(Settings, TruncatedBlockThrows) {
    CStream block;
    for (int i = 0; i < 10; ++i) block.WriteBoolean(true);
    CStream s = Framed(block);
    CSettings st;
    EXPECT_THROW(st.Read(s), StreamError);
}

} // namespace
