/*
 * Keeps device textures in a table indexed by int ids and reuses freed slots before growing the
 * table. Create asks the device for a texture size that fits the image, then records both the
 * image size and the texture size. Upload fills the texture, padding it when the texture is larger
 * than the image. CreateFromImage and CreateFromAlphaMap run Create and then Upload, and free the
 * slot if the upload fails. The factor, handle and bind calls only read a live slot and fall back
 * to neutral values for a missing id.
 */
#include "graphics/Graphics_Texture.h"

#include <algorithm>

namespace quarrow {

using platform::TextureHandle;

bool CTextureTable::Exists(int32_t id) const {
    return id >= 0 && id < Count() && table_[size_t(id)].exists;
}

int32_t CTextureTable::Create(int32_t w, int32_t h, bool renderTarget) {
    if (!device_) return -1;
    int32_t tw = w, th = h;
    // CheckTextureSize may change tw and th to the size the device will actually make, while w and
    // h keep the image size. If the device turns 100x60 into 128x64, WidthFactor later gives
    // 100/128.
    if (!device_->CheckTextureSize(tw, th)) return -1;
    TextureHandle handle = device_->CreateTexture(tw, th, renderTarget);
    if (handle == 0) return -1;
    size_t slot = 0;
    while (slot < table_.size() && table_[slot].exists) ++slot;
    if (slot == table_.size()) table_.emplace_back();
    table_[slot] = RTexture{handle, w, h, tw, th, true};
    return int32_t(slot);
}

bool CTextureTable::Upload(int32_t id, std::span<const uint32_t> pixels) {
    if (!Exists(id) || !device_) return false;
    const RTexture& t = table_[size_t(id)];
    const size_t iw = size_t(t.imageWidth), ih = size_t(t.imageHeight);
    if (pixels.size() < iw * ih) return false;
    if (t.imageWidth == t.textureWidth && t.imageHeight == t.textureHeight)
        return device_->UploadTexture(t.texture, 0, 0, t.imageWidth, t.imageHeight, pixels.data(),
                                      t.imageWidth);
    // The padding column is added only when the texture has room for it. An image 100 wide in a
    // texture 128 wide gives cw 101; an image 128 wide in that texture gives cw 128 and no extra
    // column.
    const size_t cw = std::min(iw + 1, size_t(t.textureWidth));
    const size_t ch = std::min(ih + 1, size_t(t.textureHeight));
    std::vector<uint32_t> block(cw * ch);
    for (size_t y = 0; y < ch; ++y) {
        // The row index is clamped to ih - 1, so the extra row, when ch is ih + 1, repeats the
        // image's last row.
        const uint32_t* row = &pixels[std::min(y, ih - 1) * iw];
        uint32_t* out = &block[y * cw];
        std::copy(row, row + iw, out);
        if (cw > iw) out[iw] = row[iw - 1];
    }
    return device_->UploadTexture(t.texture, 0, 0, int32_t(cw), int32_t(ch), block.data(),
                                  int32_t(cw));
}

int32_t CTextureTable::CreateFromImage(const TBitmap32& image) {
    if (image.Empty()) return -1;
    int32_t id = Create(image.width, image.height, false);
    if (id < 0) return -1;
    if (!Upload(id, image.pixels)) {
        // Without this, a texture that failed to fill would keep its slot and handle.
        Free(id);
        return -1;
    }
    return id;
}

int32_t CTextureTable::CreateFromAlphaMap(int32_t w, int32_t h, std::span<const uint8_t> alpha) {
    if (w < 1 || h < 1 || alpha.size() < size_t(w) * size_t(h)) return -1;
    TBitmap32 image(w, h);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = uint32_t(alpha[i]) << 24 | 0x00FFFFFFu;
    return CreateFromImage(image);
}

void CTextureTable::Free(int32_t id) {
    if (!Exists(id)) return;
    RTexture& t = table_[size_t(id)];
    if (device_) device_->FreeTexture(t.texture);
    // Resetting the record sets exists to false, so Exists fails for this id and Create may reuse
    // the slot. The table itself does not shrink.
    t = RTexture{};
}

void CTextureTable::FreeAll() {
    for (int32_t id = 0; id < Count(); ++id) Free(id);
    // Each handle is released before the records are dropped, and ids start again from 0
    // afterwards.
    table_.clear();
}

double CTextureTable::WidthFactor(int32_t id) const {
    const RTexture* t = Get(id);
    return t ? double(t->imageWidth) / double(t->textureWidth) : 1.0;
}

double CTextureTable::HeightFactor(int32_t id) const {
    const RTexture* t = Get(id);
    return t ? double(t->imageHeight) / double(t->textureHeight) : 1.0;
}

TextureHandle CTextureTable::Handle(int32_t id) const {
    const RTexture* t = Get(id);
    return t ? t->texture : 0;
}

void CTextureTable::Bind(int32_t id) const {
    if (device_) device_->SetTexture(Handle(id));
}

} // namespace quarrow
