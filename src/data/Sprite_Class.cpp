/*
 * Builds and stores sprites and their collision masks. A TMask keeps one byte a pixel by columns
 * while streams hold rows, so Read and Write transpose. FromImage picks a box by the box kind and
 * DrawShape sets the bits the shape covers inside it; Merge grows a shared mask by further
 * subimages. A game-data record stores the masks themselves, while a single-sprite file stores
 * only images and mask options, from which MakeMasks rebuilds them; both paths end in
 * ComputeBoundingBox, since bbox is never stored.
 */
#include "data/Sprite_Class.h"

#include "data/BM32_Effect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quarrow {

namespace {

// Smallest stored sizes, for checking counts against the bytes left.
constexpr size_t kMinImageBytes = 12; // version, width, height
constexpr size_t kMinMaskBytes = 28;  // version, size and box

} // namespace

// --- TMask ---

TMask::TMask(int32_t w, int32_t h) {
    if (w < 1 || h < 1) return;
    width = w;
    height = h;
    bits.assign(size_t(w) * size_t(h), 0);
}

bool TMask::Bit(int32_t x, int32_t y) const {
    // Coordinates outside the mask read as off and, in SetBit, are ignored, so callers need not
    // clip.
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    // In a 4 x 3 mask, pixel (2, 1) sits at 2 * 3 + 1 = 7.
    return bits[size_t(x) * size_t(height) + size_t(y)] != 0;
}

void TMask::SetBit(int32_t x, int32_t y, bool on) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    bits[size_t(x) * size_t(height) + size_t(y)] = on ? 1 : 0;
}

void TMask::SetBox(const RBox& b) {
    left = b.left;
    top = b.top;
    right = b.right;
    bottom = b.bottom;
}

bool TMask::Read(CStream& s) {
    if (s.ReadInteger() != kVersion) return false;
    int32_t w = s.ReadInteger();
    int32_t h = s.ReadInteger();
    RBox box;
    // The box is stored as left, right, bottom, top; Write keeps the same order.
    box.left = s.ReadInteger();
    box.right = s.ReadInteger();
    box.bottom = s.ReadInteger();
    box.top = s.ReadInteger();
    // Checks in 64 bits that w * h four-byte values remain before allocating; a non-positive size
    // gives a 0 x 0 mask and reads no pixels.
    if (w > 0 && h > 0) s.CheckCount(int64_t(w) * int64_t(h), 4);
    // The mask is built apart and moved into this one only at the end, so a throw while reading
    // leaves this mask as it was.
    TMask m(w, h);
    m.SetBox(box);
    // Stored by rows, one integer a pixel (set when positive); kept by columns.
    const size_t cols = size_t(m.width), rows = size_t(m.height);
    const uint8_t* row = s.ReadView(cols * rows * 4);
    for (size_t y = 0; y < rows; ++y, row += cols * 4)
        for (size_t x = 0; x < cols; ++x) {
            int32_t v;
            std::memcpy(&v, row + x * 4, 4);
            // The stored value at row y, column x lands at x * rows + y; zero and negative values
            // are off.
            m.bits[x * rows + y] = v > 0;
        }
    *this = std::move(m);
    return true;
}

void TMask::Write(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteInteger(width);
    s.WriteInteger(height);
    s.WriteInteger(left);
    s.WriteInteger(right);
    s.WriteInteger(bottom);
    s.WriteInteger(top);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) s.WriteBoolean(Bit(x, y));
}

// Sets the bits inside the box that the shape covers; `image` is needed only for the
// precise shape.
void TMask::DrawShape(const TBitmap32* image, const RMaskOptions& options) {
    // The box is clipped to the mask; an inverted box leaves a loop empty and sets nothing.
    const int32_t x0 = std::max(left, 0), x1 = std::min(right, width - 1);
    const int32_t y0 = std::max(top, 0), y1 = std::min(bottom, height - 1);
    const double cx = (double(left) + double(right)) / 2;
    const double cy = (double(top) + double(bottom)) / 2;
    // For left 0 and right 9, cx is 4.5 and rx is 5, so the edge pixels 0 and 9 sit at 0.9 radii
    // and stay inside.
    const double rx = cx - left + 0.5;
    const double ry = cy - top + 0.5;
    const bool round = options.shape == kMaskDisk || options.shape == kMaskDiamond;
    // An inverted box such as left 9, right 0 gives an rx of -4; round shapes stop here instead of
    // dividing by such radii.
    if (round && !(rx > 0 && ry > 0)) return;
    for (int32_t x = x0; x <= x1; ++x)
        for (int32_t y = y0; y <= y1; ++y) {
            bool on = false;
            switch (options.shape) {
            case kMaskPrecise:
                // Collides when the pixel's top byte, its alpha, is above the tolerance; without
                // an image nothing is set.
                on = image && int32_t(image->PixelAt(x, y) >> 24) > options.tolerance;
                break;
            case kMaskRectangle:
                on = true;
                break;
            case kMaskDisk: {
                double dx = (x - cx) / rx, dy = (y - cy) / ry;
                on = dx * dx + dy * dy < 1;
                break;
            }
            case kMaskDiamond:
                on = std::fabs(x - cx) / rx + std::fabs(y - cy) / ry < 1;
                break;
            default:
                break;
            }
            if (on) SetBit(x, y, true);
        }
}

TMask TMask::FromImage(const TBitmap32& image, const RMaskOptions& options) {
    if (image.Empty()) return TMask();
    TMask m(image.width, image.height);
    RBox box;
    if (options.boxKind == kBoxAutomatic) {
        // Widened from (width - 1, height - 1, 0, 0): with nothing visible that inverted box
        // stays, so the mask covers no pixel.
        box = image.AlphaBox(options.tolerance);
        box.left = std::min(box.left, image.width - 1);
        box.top = std::min(box.top, image.height - 1);
        box.right = std::max(box.right, 0);
        box.bottom = std::max(box.bottom, 0);
    } else if (options.boxKind == kBoxFullImage) {
        box = RBox{0, 0, image.width - 1, image.height - 1};
    } else {
        // The manual box is clipped to the image; one wholly outside it ends inverted and covers
        // no pixel.
        box = options.manualBox;
        box.left = std::max(box.left, 0);
        box.top = std::max(box.top, 0);
        box.right = std::min(box.right, image.width - 1);
        box.bottom = std::min(box.bottom, image.height - 1);
    }
    m.SetBox(box);
    m.DrawShape(&image, options);
    return m;
}

void TMask::Merge(const TBitmap32& image, const RMaskOptions& options) {
    TMask other = FromImage(image, options);
    // The box grows to the union even for precise masks, whose bits come only from the images.
    SetBox(BoxUnion(Box(), other.Box()));
    if (options.shape == kMaskPrecise) {
        // Only the overlap of the two sizes is copied, so pixels of a larger new image beyond this
        // mask's size are not taken.
        const int32_t w = std::min(width, other.width), h = std::min(height, other.height);
        for (int32_t x = 0; x < w; ++x)
            for (int32_t y = 0; y < h; ++y)
                if (other.Bit(x, y)) SetBit(x, y, true);
        return;
    }
    // Other shapes are cleared and drawn once over the united box, so a disk spans both boxes
    // instead of being two disks.
    std::fill(bits.begin(), bits.end(), uint8_t{0});
    DrawShape(nullptr, options);
}

// --- CSprite ---

int32_t CSprite::Width() const {
    return images.empty() ? 1 : images.front().width;
}
int32_t CSprite::Height() const {
    return images.empty() ? 1 : images.front().height;
}

bool CSprite::Read(CStream& s) {
    if (s.ReadInteger() != kVersion) return false;
    // Built apart and moved in on success; the move also leaves textures empty, so ids held before
    // are no longer listed.
    CSprite sp;
    sp.xOrigin = s.ReadInteger();
    sp.yOrigin = s.ReadInteger();
    int32_t n = s.ReadInteger();
    s.CheckCount(n, kMinImageBytes);
    if (n > 0) sp.images.resize(size_t(n));
    for (TBitmap32& img : sp.images)
        if (!img.Read(s)) return false;
    sp.separateMasks = s.ReadBoolean();
    if (n > 0) {
        // Without images no mask follows the flag.
        int32_t maskCount = sp.separateMasks ? n : 1;
        s.CheckCount(maskCount, kMinMaskBytes);
        sp.masks.resize(size_t(maskCount));
        for (TMask& m : sp.masks)
            if (!m.Read(s)) return false;
    }
    sp.ComputeBoundingBox();
    *this = std::move(sp);
    return true;
}

void CSprite::Write(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteInteger(xOrigin);
    s.WriteInteger(yOrigin);
    s.WriteInteger(ImageCount());
    for (const TBitmap32& img : images) img.Write(s);
    s.WriteBoolean(separateMasks);
    if (images.empty()) return;
    for (const TMask& m : masks) m.Write(s);
}

void CSprite::MakeMasks(const RMaskOptions& options) {
    separateMasks = options.separate;
    masks.clear();
    if (!images.empty()) {
        if (separateMasks) {
            for (const TBitmap32& img : images) masks.push_back(TMask::FromImage(img, options));
        } else {
            // The shared mask starts from the first image and takes in each later one by Merge.
            TMask m = TMask::FromImage(images.front(), options);
            for (size_t i = 1; i < images.size(); ++i) m.Merge(images[i], options);
            masks.push_back(std::move(m));
        }
    }
    ComputeBoundingBox();
}

void CSprite::ComputeBoundingBox() {
    if (images.empty() || masks.empty()) {
        bbox = RBox{};
        return;
    }
    if (!separateMasks) {
        bbox = masks.front().Box();
        return;
    }
    // Starts from the inverted box of the sprite's size, (Width() - 1, Height() - 1, 0, 0), and
    // unites each mask's box into it.
    RBox b{Width() - 1, Height() - 1, 0, 0};
    for (const TMask& m : masks) b = BoxUnion(b, m.Box());
    bbox = b;
}

void CSprite::ClearContent() {
    images.clear();
    masks.clear();
    xOrigin = yOrigin = 0;
    separateMasks = false;
    bbox = RBox{};
}

bool CSprite::ReadFile(CStream& file, RMaskOptions* options) {
    // Cleared first, so every false return leaves the sprite without images.
    ClearContent();
    if (file.ReadInteger() != kFileMagic) return false;
    CStream body = file.ReadCompressedStream();
    if (body.ReadInteger() != kVersion) return false;
    int32_t xOrig = body.ReadInteger();
    int32_t yOrig = body.ReadInteger();
    int32_t n = body.ReadInteger();
    body.CheckCount(n, kMinImageBytes);
    std::vector<TBitmap32> imgs(size_t(std::max(n, 0)));
    for (TBitmap32& img : imgs)
        if (!img.Read(body)) return false;
    RMaskOptions opts;
    opts.shape = body.ReadInteger();
    opts.tolerance = body.ReadInteger();
    opts.separate = body.ReadBoolean();
    opts.boxKind = body.ReadInteger();
    opts.manualBox.left = body.ReadInteger();
    opts.manualBox.right = body.ReadInteger();
    opts.manualBox.bottom = body.ReadInteger();
    opts.manualBox.top = body.ReadInteger();

    for (TBitmap32& img : imgs) ColorBleed(img);
    // Nothing is assigned to the sprite before the whole block has been read.
    images = std::move(imgs);
    xOrigin = xOrig;
    yOrigin = yOrig;
    MakeMasks(opts);
    if (options) *options = opts;
    return true;
}

void CSprite::WriteFile(CStream& file, const RMaskOptions& options) const {
    // Built in its own stream so it can follow the magic as one compressed block; masks are not
    // written, as ReadFile rebuilds them.
    CStream body;
    body.WriteInteger(kVersion);
    body.WriteInteger(xOrigin);
    body.WriteInteger(yOrigin);
    body.WriteInteger(ImageCount());
    for (const TBitmap32& img : images) img.Write(body);
    body.WriteInteger(options.shape);
    body.WriteInteger(options.tolerance);
    body.WriteBoolean(options.separate);
    body.WriteInteger(options.boxKind);
    body.WriteInteger(options.manualBox.left);
    body.WriteInteger(options.manualBox.right);
    body.WriteInteger(options.manualBox.bottom);
    body.WriteInteger(options.manualBox.top);
    file.WriteInteger(kFileMagic);
    file.WriteCompressedStream(body);
}

bool CSprite::LoadFromFile(const std::string& path, RMaskOptions* options) {
    CStream file;
    if (!file.LoadFromFile(path)) {
        ClearContent();
        return false;
    }
    try {
        return ReadFile(file, options);
    } catch (const StreamError&) {
        ClearContent();
        return false;
    }
}

bool CSprite::SaveToFile(const std::string& path, const RMaskOptions& options) const {
    CStream file;
    WriteFile(file, options);
    return file.SaveToFile(path);
}

} // namespace quarrow
