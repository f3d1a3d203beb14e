/*
 * Holds the helpers every Device implementation shares, as free functions with no shared state:
 * vertex counts, sizes and decoding per format, the starting and accepted values of each render
 * and texture state, float packing into state words, row-vector matrix products, and rectangle and
 * power-of-two size rules.
 */
#include "platform/Device.h"

#include <bit>
#include <cstring>

namespace quarrow::platform {

// The limit is tested before multiplying, so the largest product, 3 times 2^24, fits in 32 bits.
// Example: a TriangleStrip of 3 primitives takes 3 + 2 = 5 vertices.
uint32_t VertexCount(EPrimitive type, uint32_t count) {
    if (count == 0 || count > kMaxPrimitives) return 0;
    switch (type) {
    case EPrimitive::PointList:
        return count;
    case EPrimitive::LineList:
        return count * 2;
    case EPrimitive::LineStrip:
        return count + 1;
    case EPrimitive::TriangleList:
        return count * 3;
    case EPrimitive::TriangleStrip:
    case EPrimitive::TriangleFan:
        return count + 2;
    }
    // Reached only for a type value outside the enum's members.
    return 0;
}

uint32_t VertexSize(EVertexFormat format) {
    switch (format) {
    case EVertexFormat::Color:
        return sizeof(RVertexColor);
    case EVertexFormat::Textured:
        return sizeof(RVertexTextured);
    case EVertexFormat::Normal:
        return sizeof(RVertexNormal);
    case EVertexFormat::ScreenTextured:
        return sizeof(RVertexScreen);
    }
    return 0;
}

// Copying into a local struct with memcpy lets `vertex` point at unaligned memory. Fields the
// format lacks keep RVertexAny's defaults (0, rhw 1). An unknown format returns those defaults
// alone.
RVertexAny DecodeVertex(EVertexFormat format, const void* vertex) {
    RVertexAny r;
    switch (format) {
    case EVertexFormat::Color: {
        RVertexColor v;
        std::memcpy(&v, vertex, sizeof v);
        r.x = v.x, r.y = v.y, r.z = v.z, r.color = v.color;
        break;
    }
    case EVertexFormat::Textured: {
        RVertexTextured v;
        std::memcpy(&v, vertex, sizeof v);
        r.x = v.x, r.y = v.y, r.z = v.z, r.color = v.color, r.u = v.u, r.v = v.v;
        break;
    }
    case EVertexFormat::Normal: {
        RVertexNormal v;
        std::memcpy(&v, vertex, sizeof v);
        r.x = v.x, r.y = v.y, r.z = v.z, r.nx = v.nx, r.ny = v.ny, r.nz = v.nz;
        r.color = v.color, r.u = v.u, r.v = v.v;
        break;
    }
    case EVertexFormat::ScreenTextured: {
        RVertexScreen v;
        std::memcpy(&v, vertex, sizeof v);
        r.x = v.x, r.y = v.y, r.z = v.z, r.rhw = v.rhw, r.color = v.color, r.u = v.u, r.v = v.v;
        break;
    }
    }
    return r;
}

// FloatState and StateFloat reinterpret bits without converting, so a round trip returns the same
// float exactly.
uint32_t FloatState(float f) {
    return std::bit_cast<uint32_t>(f);
}
float StateFloat(uint32_t word) {
    return std::bit_cast<float>(word);
}

// `m` is value-initialised to zeros, so only the diagonal needs setting.
RMatrix RMatrix::Identity() {
    RMatrix r;
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
    return r;
}

// Computes r[i][j] as the sum over k of a[i][k] * b[k][j]. With row vectors, v * (a * b) applies a
// first, then b.
RMatrix Multiply(const RMatrix& a, const RMatrix& b) {
    RMatrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    }
    return r;
}

// Every state not listed defaults to 0: ZEnable, AlphaRef, Lighting, the colours, and FogStart,
// whose float 0.0 is an all-zero word.
uint32_t DefaultRenderState(ERenderState state) {
    switch (state) {
    case ERenderState::ZWriteEnable:
        return 1;
    case ERenderState::ZFunc:
        return uint32_t(ECompare::LessEqual);
    case ERenderState::AlphaFunc:
        return uint32_t(ECompare::Always);
    case ERenderState::SrcBlend:
        return uint32_t(EBlend::One);
    case ERenderState::DestBlend:
        return uint32_t(EBlend::Zero);
    case ERenderState::CullMode:
        return uint32_t(ECull::CounterClockwise);
    case ERenderState::ShadeMode:
        return uint32_t(EShade::Gouraud);
    case ERenderState::FogTableMode:
    case ERenderState::FogVertexMode:
        return uint32_t(EFogMode::None);
    case ERenderState::FogEnd:
        return FloatState(1.0f);
    default:
        return 0;
    }
}

uint32_t DefaultTextureState(ETextureState state) {
    switch (state) {
    case ETextureState::ColorOp:
        return uint32_t(ETextureOp::Modulate);
    case ETextureState::ColorArg1:
    case ETextureState::AlphaArg1:
        return uint32_t(ETextureArg::Texture);
    case ETextureState::ColorArg2:
    case ETextureState::AlphaArg2:
        return uint32_t(ETextureArg::Current);
    case ETextureState::AlphaOp:
        return uint32_t(ETextureOp::SelectArg1);
    case ETextureState::AddressU:
    case ETextureState::AddressV:
        return uint32_t(ETextureAddress::Wrap);
    case ETextureState::MagFilter:
    case ETextureState::MinFilter:
        return uint32_t(ETextureFilter::Point);
    default:
        return 0;
    }
}

bool RectInside(int32_t x, int32_t y, int32_t width, int32_t height, int32_t imageWidth,
                int32_t imageHeight) {
    // The sums are widened to 64 bits so that x + width cannot overflow. Example: x 10 and width 5
    // fit an image 15 wide, while width 6 does not.
    return width >= 1 && height >= 1 && x >= 0 && y >= 0 && int64_t(x) + width <= imageWidth &&
           int64_t(y) + height <= imageHeight;
}

bool IsPowerOfTwo(int32_t side) {
    // side & (side - 1) clears the lowest set bit, leaving 0 only for a single bit. Example: 8 & 7
    // is 0, but 12 & 11 is 8.
    return side >= 1 && (side & (side - 1)) == 0;
}

// Both sides are checked against maxSide before rounding, and the references change only on
// success. Example: a width of 100 becomes 128, but with maxSide 100 the result is false.
bool PowerOfTwoSize(int32_t& width, int32_t& height, int32_t maxSide) {
    if (width < 1 || height < 1 || width > maxSide || height > maxSide) return false;
    int32_t w = int32_t(std::bit_ceil(uint32_t(width)));
    int32_t h = int32_t(std::bit_ceil(uint32_t(height)));
    if (w > maxSide || h > maxSide) return false;
    width = w;
    height = h;
    return true;
}

// The ranges match the enum values declared in Device.h: ECompare runs 1 to 8, EBlend 1 to 13,
// ECull 1 to 3. States not listed, such as booleans, colours and fog floats, accept any word.
bool ValidRenderState(ERenderState state, uint32_t value) {
    switch (state) {
    case ERenderState::ZFunc:
    case ERenderState::AlphaFunc:
        return value >= 1 && value <= 8;
    case ERenderState::SrcBlend:
    case ERenderState::DestBlend:
        return value >= 1 && value <= 13;
    case ERenderState::CullMode:
        return value >= 1 && value <= 3;
    case ERenderState::ShadeMode:
        return value == 1 || value == 2;
    case ERenderState::FogTableMode:
    case ERenderState::FogVertexMode:
        return value <= 3;
    case ERenderState::AlphaRef:
        return value <= 255;
    case ERenderState::Count:
        return false;
    default:
        return true;
    }
}

bool ValidTextureState(ETextureState state, uint32_t value) {
    switch (state) {
    case ETextureState::ColorOp:
    case ETextureState::AlphaOp:
        // ETextureOp has no members 5 or 6, so Add (7) is admitted on its own.
        return (value >= 1 && value <= 4) || value == 7;
    case ETextureState::ColorArg1:
    case ETextureState::ColorArg2:
    case ETextureState::AlphaArg1:
    case ETextureState::AlphaArg2:
        return value <= 2;
    case ETextureState::AddressU:
    case ETextureState::AddressV:
        return value >= 1 && value <= 3;
    case ETextureState::MagFilter:
    case ETextureState::MinFilter:
        return value <= 2;
    case ETextureState::Count:
        return false;
    }
    // Reached only for a state value outside the enum's members.
    return false;
}

} // namespace quarrow::platform
