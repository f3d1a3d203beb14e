// The texture table: every picture the game draws is a device texture referenced by an id,
// an index into this table. Each texture holds one image in its top-left corner; the device
// makes it as large as it needs (powers of two), and the width and height factors tell
// what part of it the image covers.
#pragma once

#include "platform/Device.h"
#include "data/BM32_Bitmap.h"

#include <cstdint>
#include <span>
#include <vector>

namespace quarrow {

struct RTexture {
    platform::TextureHandle texture = 0;
    int32_t imageWidth = 0, imageHeight = 0;
    int32_t textureWidth = 0, textureHeight = 0;
    bool exists = false;
};

class CTextureTable {
  public:
    // Without a device every creation fails (-1), as before the device exists.
    explicit CTextureTable(platform::Device* device = nullptr) : device_(device) {}
    ~CTextureTable() { FreeAll(); }
    CTextureTable(const CTextureTable&) = delete;
    CTextureTable& operator=(const CTextureTable&) = delete;

    // Frees every texture of the previous device and makes new ones on this one.
    void SetDevice(platform::Device* device) {
        FreeAll();
        device_ = device;
    }

    // A texture for an image of w x h, in the first free slot (the table grows only when
    // none is free); -1 when the device refuses it. Render targets are drawn into (surfaces).
    int32_t Create(int32_t w, int32_t h, bool renderTarget);
    // A texture holding the image; -1 when it cannot be made or filled.
    int32_t CreateFromImage(const TBitmap32& image);
    // White pixels with the given alpha bytes (w x h of them), as font sheets need.
    int32_t CreateFromAlphaMap(int32_t w, int32_t h, std::span<const uint8_t> alpha);
    // Loads image-size pixels (0xAARRGGBB, rows from the top). A texture larger than the
    // image also gets the image's last column and last row once more beside it, so that
    // filtering at the image's edge does not sample texels that hold nothing.
    bool Upload(int32_t id, std::span<const uint32_t> pixels);
    void Free(int32_t id);
    void FreeAll();

    bool Exists(int32_t id) const;
    const RTexture* Get(int32_t id) const { return Exists(id) ? &table_[size_t(id)] : nullptr; }
    int32_t Count() const { return int32_t(table_.size()); }
    // Image size over texture size; 1 for a missing id.
    double WidthFactor(int32_t id) const;
    double HeightFactor(int32_t id) const;
    // The device texture, 0 for a missing id.
    platform::TextureHandle Handle(int32_t id) const;
    // Binds the texture to stage 0, or no texture for a missing id.
    void Bind(int32_t id) const;

  private:
    platform::Device* device_;
    std::vector<RTexture> table_;
};

} // namespace quarrow
