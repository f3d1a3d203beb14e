// Shared helpers of the device tests: a headless device per test, the 2D view the runner
// sets up, and images read back from the device.
#pragma once

#include "graphics/Graphics_D3DX8.h"
#include "platform/Device.h"
#include "platform/Device_GL.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace quarrow::test {

using namespace quarrow::platform;

// Under CI a device that cannot be made is a failure; elsewhere the test is skipped.
inline bool RequireDevice() {
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

// One headless device serves every test of the process (making a context and compiling its
// pipelines costs more than the tests themselves). Null with `error` set when there is none.
Device* SharedHeadlessDevice(std::string& error);

// Puts every state back to the device's defaults and the back buffer to w x h.
void RestoreDefaults(Device& d, int32_t w, int32_t h, bool depthBuffer = false);

// Sets `device` to the shared device; without one the test fails under CI and is skipped
// elsewhere.
#define QUARROW_SHARED_DEVICE(device)                                                              \
    do {                                                                                           \
        std::string error_;                                                                        \
        device = SharedHeadlessDevice(error_);                                                     \
        if (!device) {                                                                             \
            if (RequireDevice()) FAIL() << "no headless OpenGL device: " << error_;                \
            GTEST_SKIP() << "no headless OpenGL device: " << error_;                               \
        }                                                                                          \
    } while (0)

// Fixture of the tests that draw with the shared device; they are skipped without one,
// except under CI, where that fails.
class HeadlessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QUARROW_SHARED_DEVICE(d);
        RestoreDefaults(*d, 16, 12);
    }
    void TearDown() override {
        if (d)
            for (TextureHandle t : textures) d->FreeTexture(t);
    }
    // A texture of the given power-of-two size holding `pixels` (w x h words).
    TextureHandle Texture(int32_t w, int32_t h, const std::vector<uint32_t>& pixels,
                          bool renderTarget = false) {
        TextureHandle t = d->CreateTexture(w, h, renderTarget);
        EXPECT_NE(t, 0u);
        if (!pixels.empty()) {
            EXPECT_TRUE(d->UploadTexture(t, 0, 0, w, h, pixels.data(), w));
        }
        textures.push_back(t);
        return t;
    }

    Device* d = nullptr;
    std::vector<TextureHandle> textures;
};

// The view and projection the runner uses for the room rectangle (x, y, w, h) turned by
// `degrees`: a look-at from z = -16000 and an orthographic projection of negative height.
inline void Set2DView(Device& d, double x, double y, double w, double h, double degrees = 0) {
    double cx = x + w / 2, cy = y + h / 2, a = -degrees * 3.14159265358979323846 / 180;
    d.SetTransform(ETransform::World, RMatrix::Identity());
    d.SetTransform(ETransform::View,
                   MatrixLookAtLH({cx, cy, -16000}, {cx, cy, 0}, {std::sin(a), std::cos(a), 0}));
    d.SetTransform(ETransform::Projection, MatrixOrthoLH(w, -h, 1, 32000));
}

// The whole back buffer, rows from the top.
struct RImage {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * width + x]; }
    uint32_t& At(int32_t x, int32_t y) { return pixels[size_t(y) * width + x]; }
    bool operator==(const RImage&) const = default;
};

inline RImage ReadAll(Device& d) {
    RImage img;
    img.width = d.BackBufferWidth();
    img.height = d.BackBufferHeight();
    EXPECT_TRUE(d.ReadBackBuffer(0, 0, img.width, img.height, img.pixels));
    return img;
}

inline RImage Filled(int32_t w, int32_t h, uint32_t color) {
    return RImage{w, h, std::vector<uint32_t>(size_t(w) * h, color)};
}

inline void FillRect(RImage& img, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color) {
    for (int32_t r = y; r < y + h; ++r)
        for (int32_t c = x; c < x + w; ++c) img.At(c, r) = color;
}

inline std::string Hex(uint32_t w) {
    char buf[8];
    auto r = std::to_chars(buf, buf + 8, w, 16);
    std::string s(buf, r.ptr);
    return std::string(8 - s.size(), '0') + s;
}

// Lists the pixels that differ, for a readable failure.
inline std::string Diff(const RImage& got, const RImage& want) {
    std::string s;
    int shown = 0;
    for (int32_t y = 0; y < want.height; ++y)
        for (int32_t x = 0; x < want.width; ++x)
            if (got.At(x, y) != want.At(x, y) && shown++ < 20) {
                s += "(" + std::to_string(x) + "," + std::to_string(y) + ") got " +
                     Hex(got.At(x, y)) + " want " + Hex(want.At(x, y)) + "\n";
            }
    return s;
}

// The textured quad of a sprite at (x, y) with its image size (w, h) and texture
// coordinates (u0, v0)-(u1, v1): corners half a pixel up and left so that texel centres
// meet pixel centres; top-left, top-right, bottom-right, bottom-left.
inline std::array<RVertexTextured, 4> SpriteQuad(float x, float y, float w, float h, uint32_t color,
                                                 float u0 = 0, float v0 = 0, float u1 = 1,
                                                 float v1 = 1) {
    float l = x - 0.5f, t = y - 0.5f, r = l + w, b = t + h;
    return {RVertexTextured{l, t, 0, color, u0, v0}, RVertexTextured{r, t, 0, color, u1, v0},
            RVertexTextured{r, b, 0, color, u1, v1}, RVertexTextured{l, b, 0, color, u0, v1}};
}

} // namespace quarrow::test
