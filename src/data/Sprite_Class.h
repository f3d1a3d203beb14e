// Sprites: subimages with an origin and collision masks, their game-data record and the
// single-sprite file (".quarrowspr").
#pragma once

#include "data/BM32_Bitmap.h"
#include "data/Support_Stream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarrow {

// Mask shapes.
inline constexpr int32_t kMaskPrecise = 0;
inline constexpr int32_t kMaskRectangle = 1;
inline constexpr int32_t kMaskDisk = 2;
inline constexpr int32_t kMaskDiamond = 3;

// Bounding box kinds; every other value means the manual box.
inline constexpr int32_t kBoxAutomatic = 0;
inline constexpr int32_t kBoxFullImage = 1;
inline constexpr int32_t kBoxManual = 2;

// How masks are made from the images.
struct RMaskOptions {
    int32_t shape = kMaskPrecise;
    int32_t tolerance = 0; // alpha above this collides (precise) or counts for the box
    bool separate = false;
    int32_t boxKind = kBoxAutomatic;
    RBox manualBox;

    bool operator==(const RMaskOptions&) const = default;
};

class TMask {
  public:
    static constexpr int32_t kVersion = 800;

    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bits; // 1 where the pixel collides, at x * height + y
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    TMask() = default;
    TMask(int32_t w, int32_t h); // no pixel collides; w or h below 1 gives 0 x 0

    bool Bit(int32_t x, int32_t y) const; // false outside
    void SetBit(int32_t x, int32_t y, bool on);
    RBox Box() const { return RBox{left, top, right, bottom}; }
    void SetBox(const RBox& b);

    // Stream form: version, width, height, left, right, bottom, top, then the bits as
    // booleans row by row. False on a wrong version.
    bool Read(CStream& s);
    void Write(CStream& s) const;

    // A mask of the image's size; an empty image gives 0 x 0 with box (0, 0, 0, 0).
    static TMask FromImage(const TBitmap32& image, const RMaskOptions& options);
    // Adds a further subimage to a shared mask: the boxes are united; a precise mask also
    // takes the image's colliding pixels, other shapes are drawn again over the united box.
    void Merge(const TBitmap32& image, const RMaskOptions& options);

    bool operator==(const TMask&) const = default;

  private:
    void DrawShape(const TBitmap32* image, const RMaskOptions& options);
};

class CSprite {
  public:
    static constexpr int32_t kVersion = 800;
    static constexpr int32_t kFileMagic = 1234321;

    std::vector<TBitmap32> images;
    int32_t xOrigin = 0;
    int32_t yOrigin = 0;
    RBox bbox;
    std::vector<TMask> masks; // one per image when separate, else one (none without images)
    bool separateMasks = false;
    // Texture id per subimage. The graphics layer fills it once the device exists; nothing
    // here makes or frees textures, so whoever replaces the images frees these first.
    std::vector<int32_t> textures;

    int32_t ImageCount() const { return int32_t(images.size()); }
    // Size of the first subimage; 1 x 1 without subimages.
    int32_t Width() const;
    int32_t Height() const;

    // Game-data record. False on a wrong version of the record, an image or a mask.
    bool Read(CStream& s);
    void Write(CStream& s) const;

    // Rebuilds the masks and the bounding box from the images.
    void MakeMasks(const RMaskOptions& options);
    // The union of the mask boxes; (0, 0, 0, 0) without subimages.
    void ComputeBoundingBox();

    // Single-sprite file: magic, then a compressed block with the origin, the images and the
    // mask options; masks are made from them and transparent pixels take their neighbours'
    // colour. On failure the sprite is left without images. `options` receives the stored
    // mask options.
    bool ReadFile(CStream& file, RMaskOptions* options = nullptr);
    void WriteFile(CStream& file, const RMaskOptions& options) const;
    // As ReadFile, also false for a missing or corrupted file.
    bool LoadFromFile(const std::string& path, RMaskOptions* options = nullptr);
    bool SaveToFile(const std::string& path, const RMaskOptions& options) const;

    bool operator==(const CSprite&) const = default;

  private:
    void ClearContent();
};

} // namespace quarrow
