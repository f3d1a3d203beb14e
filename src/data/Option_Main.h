// The game settings: program-wide options read from the game data header.
#pragma once

#include "data/BM32_Bitmap.h"
#include "data/Support_Stream.h"

#include <cstdint>
#include <optional>

namespace quarrow {

struct CSettings {
    static constexpr int32_t kVersion = 800;

    bool FullScreen = false;
    bool Interpolate = false;
    bool NoBorder = false;
    bool ShowCursor = true;
    int32_t Scaling = 100;
    bool Sizeable = false;
    bool StayOnTop = false;
    int32_t WindowColor = 16777215;
    bool ChangeResolution = false;
    int32_t ColorDepth = 0;
    int32_t Resolution = 0;
    int32_t Frequency = 0;
    bool NoButtons = false;
    bool VSync = false;
    bool DisableScreenSaver = true;
    bool KeyF4FullScreen = true;
    bool KeyF1Info = true;
    bool KeyEscEnds = true;
    bool KeyF5F6SaveLoad = true;
    bool KeyF9Screenshot = true;
    bool CloseAsEsc = true;
    int32_t Priority = 0;
    bool FreezeOnLostFocus = false;
    bool ShowProgressBar = true;
    std::optional<TBitmap32> ProgressBackImage;
    std::optional<TBitmap32> ProgressFrontImage;
    std::optional<TBitmap32> LoadingImage;
    bool LoadingImageTransparent = false;
    int32_t LoadingImageAlpha = 255;
    bool ScaleProgressBar = true;
    bool DisplayErrors = true;
    bool WriteErrors = false;
    bool AbortOnError = false;
    bool UninitializedAsZero = false;

    // Every field to its default, images to none.
    void Reset();
    // Resets first, so fields the block does not reach keep their defaults. False on a
    // version other than 800.
    bool Read(CStream& s);
    // The bar images are stored only when ShowProgressBar is set.
    void Write(CStream& s) const;

    bool operator==(const CSettings&) const = default;
};

} // namespace quarrow
