// The display device: a Direct3D 8 shaped interface to the one device the game draws with.
// Drawing code speaks only to this class; the OpenGL implementation (Device_GL) and the
// recording double (Device_Recording) sit behind it.
//
// Conventions kept from Direct3D 8 by every implementation:
// - pixel centres lie on integer coordinates, rows run from the top;
// - matrices use row vectors (v' = v * M), clip-space z runs from 0 to 1;
// - a clear covers the current viewport only;
// - the back buffer has no alpha channel: it reads back as 0xFF and blends as 1;
// - texture coordinates (0, 0) are the top-left corner of a texture, whose size is a power
//   of two; clamp addressing repeats the edge texel; textures have a single mip level;
// - flat shading takes the colour of a primitive's first vertex (the second of a fan's
//   triangle);
// - without a texture, a stage operation that would read it passes the diffuse colour on.
// States start at Direct3D's defaults except lighting, which starts off.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace quarrow::platform {

enum class EPrimitive : uint32_t {
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

// The most primitives one draw takes; a larger count draws nothing.
inline constexpr uint32_t kMaxPrimitives = 1u << 24;
// Vertices that `count` primitives of `type` take from the vertex array; 0 for a count of 0
// or above kMaxPrimitives, or an unknown type.
uint32_t VertexCount(EPrimitive type, uint32_t count);

// Vertex layouts, as the flexible vertex formats they stand for.
enum class EVertexFormat : uint32_t {
    Color,          // XYZ | DIFFUSE
    Textured,       // XYZ | DIFFUSE | TEX1
    Normal,         // XYZ | NORMAL | DIFFUSE | TEX1
    ScreenTextured, // XYZRHW | DIFFUSE | TEX1: already in render-target pixels
};

// Colours are 0xAARRGGBB words.
struct RVertexColor {
    float x, y, z;
    uint32_t color;
};
struct RVertexTextured {
    float x, y, z;
    uint32_t color;
    float u, v;
};
struct RVertexNormal {
    float x, y, z;
    float nx, ny, nz;
    uint32_t color;
    float u, v;
};
struct RVertexScreen {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(RVertexColor) == 16 && sizeof(RVertexTextured) == 24 &&
              sizeof(RVertexNormal) == 36 && sizeof(RVertexScreen) == 28);

// A vertex of any format: the fields a format lacks are 0 (rhw 1).
struct RVertexAny {
    float x = 0, y = 0, z = 0, rhw = 1;
    float nx = 0, ny = 0, nz = 0;
    uint32_t color = 0;
    float u = 0, v = 0;
    bool operator==(const RVertexAny&) const = default;
};
// Reads one vertex of `format` from (possibly unaligned) memory.
RVertexAny DecodeVertex(EVertexFormat format, const void* vertex);

enum class EBlend : uint32_t {
    Zero = 1,
    One = 2,
    SrcColor = 3,
    InvSrcColor = 4,
    SrcAlpha = 5,
    InvSrcAlpha = 6,
    DestAlpha = 7,
    InvDestAlpha = 8,
    DestColor = 9,
    InvDestColor = 10,
    SrcAlphaSat = 11,
    BothSrcAlpha = 12,    // source SrcAlpha, destination InvSrcAlpha
    BothInvSrcAlpha = 13, // source InvSrcAlpha, destination SrcAlpha
};
enum class ECull : uint32_t { None = 1, Clockwise = 2, CounterClockwise = 3 };
enum class EShade : uint32_t { Flat = 1, Gouraud = 2 };
enum class ECompare : uint32_t {
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8,
};
enum class EFogMode : uint32_t { None = 0, Exp = 1, Exp2 = 2, Linear = 3 };

// Render states; values are 32-bit words as Direct3D takes them: booleans 0 or 1, the enums
// above, colours as 0xAARRGGBB, FogStart and FogEnd as float bits (FloatState).
enum class ERenderState : uint32_t {
    ZEnable,          // default 0
    ZWriteEnable,     // default 1
    ZFunc,            // ECompare, default LessEqual
    AlphaTestEnable,  // default 0
    AlphaRef,         // 0 ... 255, default 0
    AlphaFunc,        // ECompare, default Always
    AlphaBlendEnable, // default 0
    SrcBlend,         // EBlend, default One
    DestBlend,        // EBlend, default Zero
    CullMode,         // ECull, default CounterClockwise
    ShadeMode,        // EShade, default Gouraud
    Lighting,         // default 0
    Ambient,          // colour, default 0
    FogEnable,        // default 0
    FogColor,         // colour, default 0
    FogTableMode,     // EFogMode, default None
    FogVertexMode,    // EFogMode, default None
    FogStart,         // float, default 0
    FogEnd,           // float, default 1
    RangeFogEnable,   // default 0
    Count
};

uint32_t FloatState(float f);
float StateFloat(uint32_t word);

enum class ETextureOp : uint32_t {
    Disable = 1,
    SelectArg1 = 2,
    SelectArg2 = 3,
    Modulate = 4,
    Add = 7,
};
enum class ETextureArg : uint32_t { Diffuse = 0, Current = 1, Texture = 2 };
enum class ETextureAddress : uint32_t { Wrap = 1, Mirror = 2, Clamp = 3 };
enum class ETextureFilter : uint32_t { None = 0, Point = 1, Linear = 2 };

// States of texture stage 0 (the only stage the runner uses).
enum class ETextureState : uint32_t {
    ColorOp,   // ETextureOp, default Modulate
    ColorArg1, // ETextureArg, default Texture
    ColorArg2, // ETextureArg, default Current (the diffuse colour at stage 0)
    AlphaOp,   // default SelectArg1
    AlphaArg1, // default Texture
    AlphaArg2, // default Current
    AddressU,  // ETextureAddress, default Wrap
    AddressV,  // default Wrap
    MagFilter, // ETextureFilter, default Point
    MinFilter, // default Point
    Count
};

enum class ETransform : uint32_t { World, View, Projection };

// A 4 x 4 matrix for row vectors: m[row][column], translation in row 3.
struct RMatrix {
    std::array<std::array<float, 4>, 4> m{};

    static RMatrix Identity();
    bool operator==(const RMatrix&) const = default;
};
// a * b: the transformation a, then b.
RMatrix Multiply(const RMatrix& a, const RMatrix& b);

struct RViewport {
    int32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
    bool operator==(const RViewport&) const = default;
};

struct RRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const RRect&) const = default;
};

enum EClearFlags : uint32_t { kClearTarget = 1, kClearZBuffer = 2 };

enum class ELight : uint32_t { Point = 1, Directional = 3 };
struct RLight {
    ELight type = ELight::Directional;
    std::array<float, 4> diffuse{}; // red, green, blue, alpha
    std::array<float, 3> position{};
    std::array<float, 3> direction{0.0f, 0.0f, 1.0f};
    float range = 0.0f;
    float attenuation0 = 0.0f, attenuation1 = 0.0f, attenuation2 = 0.0f;
};

// 0 stands for no texture (and for the back buffer as render target).
using TextureHandle = uint32_t;

class Device {
  public:
    virtual ~Device() = default;

    // Size of the back buffer (the desktop size); the drawing region lies inside it.
    virtual int32_t BackBufferWidth() const = 0;
    virtual int32_t BackBufferHeight() const = 0;
    // A new back buffer (its content undefined), with a 16-bit depth buffer when asked. The
    // render target returns to the back buffer and the viewport covers it; other states,
    // transforms and textures survive. False leaves the device as it was.
    virtual bool Reset(int32_t width, int32_t height, bool depthBuffer) = 0;

    // A value the state does not take is ignored, as Direct3D's validation does.
    virtual void SetRenderState(ERenderState state, uint32_t value) = 0;
    virtual uint32_t GetRenderState(ERenderState state) const = 0;
    virtual void SetTextureState(ETextureState state, uint32_t value) = 0;
    virtual uint32_t GetTextureState(ETextureState state) const = 0;
    virtual void SetTransform(ETransform which, const RMatrix& m) = 0;
    virtual RMatrix GetTransform(ETransform which) const = 0;
    // False, leaving the viewport unchanged, when the rectangle does not lie inside the
    // render target or is empty.
    virtual bool SetViewport(const RViewport& vp) = 0;
    virtual RViewport GetViewport() const = 0;

    virtual void SetLight(uint32_t index, const RLight& light) = 0;
    virtual void LightEnable(uint32_t index, bool enable) = 0;

    // Textures. The size the device accepts for an image of w x h: each side rounded up to a
    // power of two; false when a side is below 1 or beyond the largest texture.
    virtual bool CheckTextureSize(int32_t& width, int32_t& height) const = 0;
    // Sides must be accepted sizes; the content starts transparent black. 0 on failure.
    virtual TextureHandle CreateTexture(int32_t width, int32_t height, bool renderTarget) = 0;
    // Copies a w x h block of words (rows `pitch` words apart) to (x, y) of the texture;
    // false when the block does not lie inside it.
    virtual bool UploadTexture(TextureHandle tex, int32_t x, int32_t y, int32_t width,
                               int32_t height, const uint32_t* words, int32_t pitch) = 0;
    virtual void FreeTexture(TextureHandle tex) = 0;
    // Stage 0; 0 or an unknown handle binds none.
    virtual void SetTexture(TextureHandle tex) = 0;
    virtual TextureHandle GetTexture() const = 0;

    // Render targets: 0 is the back buffer, otherwise a texture made with the render-target
    // flag, drawn into without a depth buffer. Setting one sets the viewport to the whole
    // target. False, leaving the target unchanged, for anything else.
    virtual bool SetRenderTarget(TextureHandle target) = 0;
    virtual TextureHandle GetRenderTarget() const = 0;

    virtual void BeginScene() = 0;
    virtual void EndScene() = 0;
    // Clears the current viewport of the render target and/or the depth buffer.
    virtual void Clear(uint32_t flags, uint32_t color, float z) = 0;
    // Draws `count` primitives from client memory, which holds VertexCount(type, count)
    // vertices of the format. A count of 0 draws nothing.
    virtual void DrawPrimitiveUP(EPrimitive type, uint32_t count, EVertexFormat format,
                                 const void* vertices) = 0;

    // Read-back of a w x h rectangle as 0xAARRGGBB words, rows from the top. The back buffer
    // reads with alpha 0xFF; a texture keeps its alpha. False when the rectangle does not lie
    // inside the source.
    virtual bool ReadBackBuffer(int32_t x, int32_t y, int32_t width, int32_t height,
                                std::vector<uint32_t>& out) = 0;
    virtual bool ReadTexture(TextureHandle tex, int32_t x, int32_t y, int32_t width, int32_t height,
                             std::vector<uint32_t>& out) = 0;
    // Copies a rectangle of one texture into another at (dx, dy); both must hold it.
    virtual bool CopyTextureRect(TextureHandle source, const RRect& from, TextureHandle dest,
                                 int32_t dx, int32_t dy) = 0;

    // Shows the `source` rectangle of the back buffer in the `dest` rectangle of the window,
    // scaled. False when the window could not show it.
    virtual bool Present(const RRect& source, const RRect& dest) = 0;
    // The colour (0xAARRGGBB) of the window around the presented rectangle; black at first.
    virtual void SetWindowColor(uint32_t) {}
    // Whether a present waits for the window's next vertical blank; a device without a
    // window has none to wait for.
    virtual void SetVerticalSync(bool) {}

    // Typed forms of DrawPrimitiveUP.
    void Draw(EPrimitive type, uint32_t count, const RVertexColor* v) {
        DrawPrimitiveUP(type, count, EVertexFormat::Color, v);
    }
    void Draw(EPrimitive type, uint32_t count, const RVertexTextured* v) {
        DrawPrimitiveUP(type, count, EVertexFormat::Textured, v);
    }
    void Draw(EPrimitive type, uint32_t count, const RVertexNormal* v) {
        DrawPrimitiveUP(type, count, EVertexFormat::Normal, v);
    }
    void Draw(EPrimitive type, uint32_t count, const RVertexScreen* v) {
        DrawPrimitiveUP(type, count, EVertexFormat::ScreenTextured, v);
    }
};

// The defaults every device starts with.
uint32_t DefaultRenderState(ERenderState state);
uint32_t DefaultTextureState(ETextureState state);

// The size in bytes of one vertex of a format.
uint32_t VertexSize(EVertexFormat format);

// Rules every device applies the same way.
// The rectangle (x, y, w, h) is not empty and lies inside a w x h image.
bool RectInside(int32_t x, int32_t y, int32_t width, int32_t height, int32_t imageWidth,
                int32_t imageHeight);
// Rounds each side up to a power of two; false when a side is below 1 or the result would
// exceed `maxSide`.
bool PowerOfTwoSize(int32_t& width, int32_t& height, int32_t maxSide);
bool IsPowerOfTwo(int32_t side);
// Whether a value is one a state takes (an enum state holds one of its enum's values).
bool ValidRenderState(ERenderState state, uint32_t value);
bool ValidTextureState(ETextureState state, uint32_t value);

} // namespace quarrow::platform
