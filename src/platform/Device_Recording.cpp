/*
 * Implements a device that draws nothing and instead writes each call into calls_ as a kind plus a
 * text line. It keeps enough state to answer getters and reads: render and texture states,
 * transforms, viewport, and a back buffer and textures held as 32-bit words. Only Reset, Clear,
 * UploadTexture and CopyTextureRect change pixels. A draw instead stores a snapshot of the whole
 * state together with its decoded vertices. Most calls are logged before their arguments are
 * checked, so calls that fail still appear in the log. The exceptions are state setters given an
 * out-of-range enum, which return without logging.
 */
#include "platform/Device_Recording.h"

#include <charconv>
#include <cstring>

namespace quarrow::platform {

namespace {

// Without a format argument, std::to_chars writes the shortest text that reads back as the same
// value.
std::string Num(double d) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

std::string Num(int64_t i) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, i);
    return std::string(buf, r.ptr);
}

// Lower-case hex padded to eight digits: 0xFF00 becomes "0000ff00".
std::string Hex(uint32_t w) {
    char buf[9];
    auto r = std::to_chars(buf, buf + sizeof buf, w, 16);
    std::string s(buf, r.ptr);
    return std::string(8 - s.size(), '0') + s;
}

// Each value is preceded by a space, so {640, 480, true} gives " 640 480 1".
std::string Words(std::initializer_list<int64_t> values) {
    std::string s;
    for (int64_t v : values) s += " " + Num(v);
    return s;
}

} // namespace

const char* Name(EPrimitive p) {
    switch (p) {
    case EPrimitive::PointList:
        return "PointList";
    case EPrimitive::LineList:
        return "LineList";
    case EPrimitive::LineStrip:
        return "LineStrip";
    case EPrimitive::TriangleList:
        return "TriangleList";
    case EPrimitive::TriangleStrip:
        return "TriangleStrip";
    case EPrimitive::TriangleFan:
        return "TriangleFan";
    }
    return "?";
}

const char* Name(EVertexFormat f) {
    switch (f) {
    case EVertexFormat::Color:
        return "Color";
    case EVertexFormat::Textured:
        return "Textured";
    case EVertexFormat::Normal:
        return "Normal";
    case EVertexFormat::ScreenTextured:
        return "ScreenTextured";
    }
    return "?";
}

// Indexed by the enum's value, so the table must follow the enum's order; the static_assert keeps
// only the count in step.
const char* Name(ERenderState s) {
    static const char* const kNames[] = {
        "ZEnable",      "ZWriteEnable",     "ZFunc",    "AlphaTestEnable", "AlphaRef",
        "AlphaFunc",    "AlphaBlendEnable", "SrcBlend", "DestBlend",       "CullMode",
        "ShadeMode",    "Lighting",         "Ambient",  "FogEnable",       "FogColor",
        "FogTableMode", "FogVertexMode",    "FogStart", "FogEnd",          "RangeFogEnable"};
    static_assert(std::size(kNames) == size_t(ERenderState::Count));
    return size_t(s) < std::size(kNames) ? kNames[size_t(s)] : "?";
}

const char* Name(ETextureState s) {
    static const char* const kNames[] = {"ColorOp",   "ColorArg1", "ColorArg2", "AlphaOp",
                                         "AlphaArg1", "AlphaArg2", "AddressU",  "AddressV",
                                         "MagFilter", "MinFilter"};
    static_assert(std::size(kNames) == size_t(ETextureState::Count));
    return size_t(s) < std::size(kNames) ? kNames[size_t(s)] : "?";
}

const char* Name(ETransform t) {
    switch (t) {
    case ETransform::World:
        return "World";
    case ETransform::View:
        return "View";
    case ETransform::Projection:
        return "Projection";
    }
    return "?";
}

// Every state starts at its default and every transform at identity. A negative size leaves the
// pixel buffer empty while width_ and height_ keep the value given.
RecordingDevice::RecordingDevice(int32_t width, int32_t height) : width_(width), height_(height) {
    for (size_t i = 0; i < state_.render.size(); ++i)
        state_.render[i] = DefaultRenderState(ERenderState(i));
    for (size_t i = 0; i < state_.texture.size(); ++i)
        state_.texture[i] = DefaultTextureState(ETextureState(i));
    for (RMatrix& m : state_.transform) m = RMatrix::Identity();
    backBuffer_.width = width;
    backBuffer_.height = height;
    backBuffer_.pixels.assign(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 0);
    state_.viewport = RViewport{0, 0, width, height, 0.0f, 1.0f};
}

void RecordingDevice::Log(EDeviceCall call, std::string text) {
    RRecordedCall c;
    c.call = call;
    c.text = std::move(text);
    calls_.push_back(std::move(c));
}

std::vector<std::string> RecordingDevice::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(calls_.size());
    for (const RRecordedCall& c : calls_) lines.push_back(c.text);
    return lines;
}

std::vector<const RRecordedCall*> RecordingDevice::Draws() const {
    std::vector<const RRecordedCall*> draws;
    for (const RRecordedCall& c : calls_)
        if (c.call == EDeviceCall::Draw) draws.push_back(&c);
    return draws;
}

// Render target 0 means the back buffer. A handle that no longer names a texture gives null, and
// callers then skip the pixel work.
RecordingDevice::Image* RecordingDevice::Target() {
    if (state_.renderTarget == 0) return &backBuffer_;
    auto it = textures_.find(state_.renderTarget);
    return it == textures_.end() ? nullptr : &it->second;
}

bool RecordingDevice::Reset(int32_t width, int32_t height, bool depthBuffer) {
    Log(EDeviceCall::Reset, "Reset" + Words({width, height, depthBuffer}));
    // A refused size changes nothing. An accepted one zeroes the back buffer and returns to it
    // with a full-size viewport.
    if (width < 1 || height < 1) return false;
    width_ = width;
    height_ = height;
    depthBuffer_ = depthBuffer;
    backBuffer_.width = width;
    backBuffer_.height = height;
    backBuffer_.pixels.assign(size_t(width) * size_t(height), 0);
    state_.renderTarget = 0;
    state_.viewport = RViewport{0, 0, width, height, 0.0f, 1.0f};
    return true;
}

void RecordingDevice::SetRenderState(ERenderState state, uint32_t value) {
    // Out-of-range states are not even logged, unlike the other calls.
    if (size_t(state) >= state_.render.size()) return;
    Log(EDeviceCall::RenderState,
        std::string("RenderState ") + Name(state) + " " + Num(int64_t(value)));
    // An invalid value is logged but leaves the stored state as it was.
    if (ValidRenderState(state, value)) state_.render[size_t(state)] = value;
}

uint32_t RecordingDevice::GetRenderState(ERenderState state) const {
    return size_t(state) < state_.render.size() ? state_.render[size_t(state)] : 0;
}

void RecordingDevice::SetTextureState(ETextureState state, uint32_t value) {
    if (size_t(state) >= state_.texture.size()) return;
    Log(EDeviceCall::TextureState,
        std::string("TextureState ") + Name(state) + " " + Num(int64_t(value)));
    if (ValidTextureState(state, value)) state_.texture[size_t(state)] = value;
}

uint32_t RecordingDevice::GetTextureState(ETextureState state) const {
    return size_t(state) < state_.texture.size() ? state_.texture[size_t(state)] : 0;
}

void RecordingDevice::SetTransform(ETransform which, const RMatrix& m) {
    if (size_t(which) >= state_.transform.size()) return;
    std::string text = std::string("Transform ") + Name(which);
    for (const auto& row : m.m)
        for (float f : row) text += " " + Num(double(f));
    Log(EDeviceCall::Transform, std::move(text));
    // Unlike render states, any matrix is stored, with no check on its values.
    state_.transform[size_t(which)] = m;
}

RMatrix RecordingDevice::GetTransform(ETransform which) const {
    return size_t(which) < state_.transform.size() ? state_.transform[size_t(which)]
                                                   : RMatrix::Identity();
}

bool RecordingDevice::SetViewport(const RViewport& vp) {
    Log(EDeviceCall::Viewport, "Viewport" + Words({vp.x, vp.y, vp.width, vp.height}) + " " +
                                   Num(double(vp.minZ)) + " " + Num(double(vp.maxZ)));
    const Image* target = Target();
    // The viewport must lie inside the current target, so Clear can write through it without
    // further bounds checks.
    if (!target || !RectInside(vp.x, vp.y, vp.width, vp.height, target->width, target->height))
        return false;
    state_.viewport = vp;
    return true;
}

// Lights are logged with index and type only, and nothing is stored; lighting is not simulated
// here.
void RecordingDevice::SetLight(uint32_t index, const RLight& light) {
    Log(EDeviceCall::Light, "Light" + Words({index, int64_t(light.type)}));
}

void RecordingDevice::LightEnable(uint32_t index, bool enable) {
    Log(EDeviceCall::LightEnable, "LightEnable" + Words({index, enable}));
}

bool RecordingDevice::CheckTextureSize(int32_t& width, int32_t& height) const {
    return PowerOfTwoSize(width, height, maxTextureSize_);
}

TextureHandle RecordingDevice::CreateTexture(int32_t width, int32_t height, bool renderTarget) {
    Log(EDeviceCall::CreateTexture, "CreateTexture" + Words({width, height, renderTarget}));
    // Handle 0 means failure. Failure is forced by refuseTextures_, and happens for sides that are
    // not powers of two or exceed maxTextureSize_; for example 64 x 32 passes and 48 x 32 fails.
    if (refuseTextures_ || !IsPowerOfTwo(width) || !IsPowerOfTwo(height) ||
        width > maxTextureSize_ || height > maxTextureSize_)
        return 0;
    // Handles come from a counter that only increases, so this code does not hand out a freed
    // handle again.
    TextureHandle h = nextHandle_++;
    Image& img = textures_[h];
    img.width = width;
    img.height = height;
    img.renderTarget = renderTarget;
    img.pixels.assign(size_t(width) * size_t(height), 0);
    return h;
}

bool RecordingDevice::UploadTexture(TextureHandle tex, int32_t x, int32_t y, int32_t width,
                                    int32_t height, const uint32_t* words, int32_t pitch) {
    Log(EDeviceCall::UploadTexture, "UploadTexture" + Words({tex, x, y, width, height}));
    auto it = textures_.find(tex);
    // pitch is counted in words between source rows, so each row copies width x 4 bytes from words
    // + r x pitch.
    if (it == textures_.end() || !words || pitch < width ||
        !RectInside(x, y, width, height, it->second.width, it->second.height))
        return false;
    Image& img = it->second;
    for (int32_t r = 0; r < height; ++r)
        std::memcpy(&img.pixels[size_t(y + r) * size_t(img.width) + size_t(x)],
                    words + size_t(r) * size_t(pitch), size_t(width) * 4);
    return true;
}

void RecordingDevice::FreeTexture(TextureHandle tex) {
    Log(EDeviceCall::FreeTexture, "FreeTexture" + Words({tex}));
    // Freeing an unknown handle is only logged. Freeing the current target goes through
    // SetRenderTarget, which adds its own "SetRenderTarget 0" line and resets the viewport.
    if (textures_.erase(tex) == 0) return;
    if (state_.boundTexture == tex) state_.boundTexture = 0;
    if (state_.renderTarget == tex) SetRenderTarget(0);
}

void RecordingDevice::SetTexture(TextureHandle tex) {
    Log(EDeviceCall::SetTexture, "SetTexture" + Words({tex}));
    // An unknown handle binds 0 instead of keeping the old binding.
    state_.boundTexture = textures_.count(tex) ? tex : 0;
}

bool RecordingDevice::SetRenderTarget(TextureHandle target) {
    Log(EDeviceCall::SetRenderTarget, "SetRenderTarget" + Words({target}));
    const Image* img = &backBuffer_;
    if (target != 0) {
        auto it = textures_.find(target);
        // Only textures created with renderTarget set can become the target; a refusal leaves the
        // target and viewport unchanged.
        if (it == textures_.end() || !it->second.renderTarget) return false;
        img = &it->second;
    }
    state_.renderTarget = target;
    // Every successful switch resets the viewport to cover the whole new target.
    state_.viewport = RViewport{0, 0, img->width, img->height, 0.0f, 1.0f};
    return true;
}

void RecordingDevice::BeginScene() {
    Log(EDeviceCall::BeginScene, "BeginScene");
}
void RecordingDevice::EndScene() {
    Log(EDeviceCall::EndScene, "EndScene");
}

void RecordingDevice::Clear(uint32_t flags, uint32_t color, float z) {
    Log(EDeviceCall::Clear, "Clear" + Words({flags}) + " " + Hex(color) + " " + Num(double(z)));
    Image* img = Target();
    // Only the kClearTarget bit has an effect here; depth and z are logged but ignored. The
    // cleared area is the viewport, not the whole target.
    if (!img || !(flags & kClearTarget)) return;
    const RViewport& vp = state_.viewport;
    for (int32_t r = vp.y; r < vp.y + vp.height; ++r)
        for (int32_t c = vp.x; c < vp.x + vp.width; ++c)
            img->pixels[size_t(r) * size_t(img->width) + size_t(c)] = color;
}

void RecordingDevice::DrawPrimitiveUP(EPrimitive type, uint32_t count, EVertexFormat format,
                                      const void* vertices) {
    // Built directly rather than through Log, because a draw also carries the state snapshot and
    // its vertices.
    RRecordedCall c;
    c.call = EDeviceCall::Draw;
    c.text = std::string("Draw ") + Name(type) + " " + Num(int64_t(count)) + " " + Name(format);
    c.primitive = type;
    c.count = count;
    c.format = format;
    c.state = state_;
    // The number of vertices read follows from the primitive type and count. With null vertices
    // the draw is recorded with an empty vertex list.
    uint32_t n = VertexCount(type, count);
    const auto* p = static_cast<const uint8_t*>(vertices);
    uint32_t size = VertexSize(format);
    if (p) {
        c.vertices.reserve(n);
        for (uint32_t i = 0; i < n; ++i)
            c.vertices.push_back(DecodeVertex(format, p + size_t(i) * size));
    }
    calls_.push_back(std::move(c));
}

bool RecordingDevice::ReadBackBuffer(int32_t x, int32_t y, int32_t width, int32_t height,
                                     std::vector<uint32_t>& out) {
    Log(EDeviceCall::ReadBackBuffer, "ReadBackBuffer" + Words({x, y, width, height}));
    if (!RectInside(x, y, width, height, backBuffer_.width, backBuffer_.height)) return false;
    out.resize(size_t(width) * size_t(height));
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c)
            out[size_t(r) * size_t(width) + size_t(c)] =
                backBuffer_.pixels[size_t(y + r) * size_t(backBuffer_.width) + size_t(x + c)] |
                0xFF000000u;
    return true;
}

bool RecordingDevice::ReadTexture(TextureHandle tex, int32_t x, int32_t y, int32_t width,
                                  int32_t height, std::vector<uint32_t>& out) {
    Log(EDeviceCall::ReadTexture, "ReadTexture" + Words({tex, x, y, width, height}));
    auto it = textures_.find(tex);
    if (it == textures_.end() ||
        !RectInside(x, y, width, height, it->second.width, it->second.height))
        return false;
    const Image& img = it->second;
    out.resize(size_t(width) * size_t(height));
    for (int32_t r = 0; r < height; ++r)
        std::memcpy(&out[size_t(r) * size_t(width)],
                    &img.pixels[size_t(y + r) * size_t(img.width) + size_t(x)], size_t(width) * 4);
    return true;
}

bool RecordingDevice::CopyTextureRect(TextureHandle source, const RRect& from, TextureHandle dest,
                                      int32_t dx, int32_t dy) {
    Log(EDeviceCall::CopyTextureRect,
        "CopyTextureRect" +
            Words({source, from.left, from.top, from.right, from.bottom, dest, dx, dy}));
    auto s = textures_.find(source);
    auto d = textures_.find(dest);
    if (s == textures_.end() || d == textures_.end()) return false;
    // Computed in 64 bits so that extreme coordinates such as left = INT32_MIN with right =
    // INT32_MAX cannot overflow before the range check.
    int64_t w = int64_t(from.right) - from.left, h = int64_t(from.bottom) - from.top;
    if (w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX) return false;
    if (!RectInside(from.left, from.top, int32_t(w), int32_t(h), s->second.width,
                    s->second.height) ||
        !RectInside(dx, dy, int32_t(w), int32_t(h), d->second.width, d->second.height))
        return false;
    std::vector<uint32_t> block;
    // Copying through a separate block keeps the result correct when source and destination are
    // the same texture with overlapping rectangles.
    ReadTexture(source, from.left, from.top, int32_t(w), int32_t(h), block);
    // ReadTexture has just logged its own line, and removing it leaves only the CopyTextureRect
    // line.
    calls_.pop_back(); // the copy is one call, not a read
    Image& di = d->second;
    for (int64_t r = 0; r < h; ++r)
        std::memcpy(&di.pixels[size_t(dy + r) * size_t(di.width) + size_t(dx)],
                    &block[size_t(r) * size_t(w)], size_t(w) * 4);
    return true;
}

void RecordingDevice::SetVerticalSync(bool on) {
    Log(EDeviceCall::VerticalSync, on ? "VerticalSync 1" : "VerticalSync 0");
}

// The rectangles are only logged; nothing is checked, so Present always succeeds.
bool RecordingDevice::Present(const RRect& source, const RRect& dest) {
    Log(EDeviceCall::Present,
        "Present" + Words({source.left, source.top, source.right, source.bottom, dest.left,
                           dest.top, dest.right, dest.bottom}));
    return true;
}

} // namespace quarrow::platform
