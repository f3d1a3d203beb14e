// Backgrounds: one image used as a room background or tile set, its game-data record and the
// single-background file (".quarrowbck").
#pragma once

#include "data/BM32_Bitmap.h"
#include "data/Support_Stream.h"

#include <array>
#include <cstdint>
#include <string>

namespace quarrow {

class CBackground {
  public:
    static constexpr int32_t kVersion = 710;
    static constexpr int32_t kFileMagic = 1234321;

    TBitmap32 image;
    // Set by the graphics layer once the device exists; nothing here makes or frees it.
    int32_t texture = -1;
    // A single-background file carries a flag and six integers the runner does not use;
    // they are kept so that writing the file back gives the same bytes.
    bool fileFlag = false;
    std::array<int32_t, 6> fileValues{};

    // Game-data record: version 710, then the image. False on a wrong version.
    bool Read(CStream& s);
    void Write(CStream& s) const;

    // Single-background file: magic, then a compressed block with version 710, the unused
    // fields and the image. On failure the background is left without image.
    bool ReadFile(CStream& file);
    void WriteFile(CStream& file) const;
    // As ReadFile, also false for a missing or corrupted file.
    bool LoadFromFile(const std::string& path);
    bool SaveToFile(const std::string& path) const;

    bool operator==(const CBackground&) const = default;
};

} // namespace quarrow
