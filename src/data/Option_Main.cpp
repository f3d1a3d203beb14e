/*
 * Holds the game settings and moves them to and from one compressed block behind a version
 * integer. Read and Write must list the fields in the same order. Both handle the two progress bar
 * images only when ShowProgressBar is set, so that flag decides the layout of the rest of the
 * block.
 */
#include "data/Option_Main.h"

namespace quarrow {

void CSettings::Reset() {
    *this = CSettings();
}

bool CSettings::Read(CStream& s) {
    // Reset runs before the version check, so a failed read leaves defaults, not the previous
    // settings.
    Reset();
    if (s.ReadInteger() != kVersion) return false;
    CStream b = s.ReadCompressedStream();
    FullScreen = b.ReadBoolean();
    Interpolate = b.ReadBoolean();
    NoBorder = b.ReadBoolean();
    ShowCursor = b.ReadBoolean();
    Scaling = b.ReadInteger();
    Sizeable = b.ReadBoolean();
    StayOnTop = b.ReadBoolean();
    WindowColor = b.ReadInteger();
    ChangeResolution = b.ReadBoolean();
    ColorDepth = b.ReadInteger();
    Resolution = b.ReadInteger();
    Frequency = b.ReadInteger();
    NoButtons = b.ReadBoolean();
    VSync = b.ReadBoolean();
    DisableScreenSaver = b.ReadBoolean();
    KeyF4FullScreen = b.ReadBoolean();
    KeyF1Info = b.ReadBoolean();
    KeyEscEnds = b.ReadBoolean();
    KeyF5F6SaveLoad = b.ReadBoolean();
    KeyF9Screenshot = b.ReadBoolean();
    CloseAsEsc = b.ReadBoolean();
    Priority = b.ReadInteger();
    FreezeOnLostFocus = b.ReadBoolean();
    ShowProgressBar = b.ReadBoolean();
    // When the flag is false, the bar images stay empty from Reset.
    if (ShowProgressBar) {
        ProgressBackImage = ReadBitmap(b);
        ProgressFrontImage = ReadBitmap(b);
    }
    // The loading image is read regardless of the progress bar flag.
    LoadingImage = ReadBitmap(b);
    LoadingImageTransparent = b.ReadBoolean();
    LoadingImageAlpha = b.ReadInteger();
    ScaleProgressBar = b.ReadBoolean();
    DisplayErrors = b.ReadBoolean();
    WriteErrors = b.ReadBoolean();
    AbortOnError = b.ReadBoolean();
    UninitializedAsZero = b.ReadBoolean();
    return true;
}

void CSettings::Write(CStream& s) const {
    // The block is built first and written only after the version, matching Read, which takes the
    // version before decompressing.
    CStream b;
    b.WriteBoolean(FullScreen);
    b.WriteBoolean(Interpolate);
    b.WriteBoolean(NoBorder);
    b.WriteBoolean(ShowCursor);
    b.WriteInteger(Scaling);
    b.WriteBoolean(Sizeable);
    b.WriteBoolean(StayOnTop);
    b.WriteInteger(WindowColor);
    b.WriteBoolean(ChangeResolution);
    b.WriteInteger(ColorDepth);
    b.WriteInteger(Resolution);
    b.WriteInteger(Frequency);
    b.WriteBoolean(NoButtons);
    b.WriteBoolean(VSync);
    b.WriteBoolean(DisableScreenSaver);
    b.WriteBoolean(KeyF4FullScreen);
    b.WriteBoolean(KeyF1Info);
    b.WriteBoolean(KeyEscEnds);
    b.WriteBoolean(KeyF5F6SaveLoad);
    b.WriteBoolean(KeyF9Screenshot);
    b.WriteBoolean(CloseAsEsc);
    b.WriteInteger(Priority);
    b.WriteBoolean(FreezeOnLostFocus);
    b.WriteBoolean(ShowProgressBar);
    // When ShowProgressBar is false, any bar images that are set are not stored, so a round trip
    // loses them.
    if (ShowProgressBar) {
        WriteBitmap(b, ProgressBackImage);
        WriteBitmap(b, ProgressFrontImage);
    }
    WriteBitmap(b, LoadingImage);
    b.WriteBoolean(LoadingImageTransparent);
    b.WriteInteger(LoadingImageAlpha);
    b.WriteBoolean(ScaleProgressBar);
    b.WriteBoolean(DisplayErrors);
    b.WriteBoolean(WriteErrors);
    b.WriteBoolean(AbortOnError);
    b.WriteBoolean(UninitializedAsZero);
    s.WriteInteger(kVersion);
    s.WriteCompressedStream(b);
}

} // namespace quarrow
