// Sprite drawing headless: N sprites per frame drawn through the path draw_sprite takes
// (Draw_Quad on the display's device), the frame presented and finished; beside it, in the
// same run and on the same context, the same quads as one vertex array drawn by plain GL with
// one call. Prints frames per second of both and the ratio of their frame times, which is
// what our drawing costs over the least the platform can do. Sprites of 16 x 16 pixels show
// a game's frame, where filling pixels dominates; sprites of 1 x 1 show the cost per quad.
#include "Bench_Format.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_State.h"
#include "platform/Device_GL.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace quarrow;
using quarrow::bench::Fixed;

namespace {

constexpr int32_t kWidth = 640, kHeight = 480, kSide = 16;
using RKey = std::pair<int64_t, int64_t>; // sprites, side

std::unique_ptr<platform::Device> g_device;
// The display's state on g_device.
std::unique_ptr<CGraphics> g_graphics;
int32_t g_texture = -1;       // a 16 x 16 image
std::vector<int32_t> g_mixed; // eight more of them
// The shortest frame time in seconds of the measured runs (repetitions included).
std::map<RKey, double> g_ours, g_raw;

// Where sprite i goes: spread over the region, the same for both paths.
void Place(int64_t i, double& x, double& y) {
    x = double((i * 37) % (kWidth - kSide));
    y = double((i * 53 / 7) % (kHeight - kSide));
}

bool Setup() {
    if (g_device) return true;
    std::string error;
    g_device = platform::CreateHeadlessDevice(kWidth, kHeight, error);
    if (!g_device) {
        std::cerr << "no headless device: " << error << "\n";
        return false;
    }
    g_graphics = std::make_unique<CGraphics>();
    Display_CreateDevice(g_device.get(), kWidth, kHeight, false);
    Display_SetInterpolation(false);
    TBitmap32 image(kSide, kSide);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
            image.SetPixel(x, y, 0xFF000000u | uint32_t(x * 16) << 16 | uint32_t(y * 16) << 8);
    g_texture = Textures().CreateFromImage(image);
    for (int i = 0; i < 8; ++i) g_mixed.push_back(Textures().CreateFromImage(image));
    return g_texture >= 0 && g_mixed.back() >= 0;
}

template <class F> void TimeFrames(benchmark::State& state, double& best, F frame) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) frame();
    const double total =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (state.iterations() == 0) return;
    const double t = total / double(state.iterations());
    if (best <= 0 || t < best) best = t;
}

// The device's own vertex layout, so that both paths send the same bytes per vertex.
struct RawVertex {
    float x, y, z, w;
    float nx, ny, nz;
    uint8_t rgba[4];
    float u, v;
};

// The quads of the sprites as the device would send them: two triangles each, texture
// coordinates of the 16 x 16 image in its texture.
std::vector<RawVertex> RawQuads(int64_t n, int64_t side) {
    std::vector<RawVertex> v;
    v.reserve(size_t(n) * 6);
    const RTexture* t = Textures().Get(g_texture);
    const float u1 = float(kSide) / float(t->textureWidth);
    const float v1 = float(kSide) / float(t->textureHeight);
    for (int64_t i = 0; i < n; ++i) {
        double x, y;
        Place(i, x, y);
        const float l = float(x - 0.5), tp = float(y - 0.5);
        const float r = l + float(side), b = tp + float(side);
        const RawVertex c[4] = {{l, tp, 0, 1, 0, 0, 0, {255, 255, 255, 255}, 0, 0},
                                {r, tp, 0, 1, 0, 0, 0, {255, 255, 255, 255}, u1, 0},
                                {r, b, 0, 1, 0, 0, 0, {255, 255, 255, 255}, u1, v1},
                                {l, b, 0, 1, 0, 0, 0, {255, 255, 255, 255}, 0, v1}};
        for (int k : {1, 2, 0, 2, 3, 0}) v.push_back(c[k]);
    }
    return v;
}

void RawPointers(const std::vector<RawVertex>& v) {
    const GLsizei stride = sizeof(RawVertex);
    glVertexPointer(4, GL_FLOAT, stride, &v[0].x);
    glNormalPointer(GL_FLOAT, stride, &v[0].nx);
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, &v[0].rgba[0]);
    glTexCoordPointer(2, GL_FLOAT, stride, &v[0].u);
}

void BM_DrawSprites(benchmark::State& state) {
    if (!Setup()) {
        state.SkipWithError("no headless device");
        return;
    }
    const int64_t n = state.range(0), side = state.range(1);
    RQuad q;
    Draw_WholeQuad(g_texture, q);
    q.xscale = q.yscale = double(side) / kSide;
    const uint64_t calls = platform::GLDrawCalls(*g_device);
    TimeFrames(state, g_ours[{n, side}], [&] {
        Draw_Clear(0xFF000000u);
        for (int64_t i = 0; i < n; ++i) {
            Place(i, q.x, q.y);
            Draw_Quad(q);
        }
        Display_PresentFrame();
        Display_BeginScene();
        glFinish();
    });
    if (state.iterations() > 0)
        state.counters["gl_draws"] =
            double(platform::GLDrawCalls(*g_device) - calls) / double(state.iterations());
}

// Sprites of eight textures taking turns: every quad its own GL draw, as when sprites of
// different images alternate in depth order. No raw counterpart: it is the cost of a texture
// change.
void BM_DrawMixedSprites(benchmark::State& state) {
    if (!Setup()) {
        state.SkipWithError("no headless device");
        return;
    }
    const int64_t n = state.range(0);
    RQuad q;
    Draw_WholeQuad(g_texture, q);
    q.xscale = q.yscale = 1.0 / kSide;
    double best = 0;
    TimeFrames(state, best, [&] {
        Draw_Clear(0xFF000000u);
        for (int64_t i = 0; i < n; ++i) {
            Place(i, q.x, q.y);
            q.texture = g_mixed[size_t(i % 8)];
            Draw_Quad(q);
        }
        Display_PresentFrame();
        Display_BeginScene();
        glFinish();
    });
}
BENCHMARK(BM_DrawMixedSprites)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with plain GL: a bind and a six-vertex draw per quad.
void BM_RawGLMixed(benchmark::State& state) {
    if (!Setup()) {
        state.SkipWithError("no headless device");
        return;
    }
    const int64_t n = state.range(0);
    RQuad q;
    Draw_WholeQuad(g_texture, q);
    Draw_Quad(q);
    Display_PresentFrame();
    const std::vector<RawVertex> v = RawQuads(n, 1);
    GLuint tex[8];
    glGenTextures(8, tex);
    std::vector<uint32_t> pixels(size_t(kSide) * kSide, 0xFFFFFFFFu);
    for (GLuint t : tex) {
        glBindTexture(GL_TEXTURE_2D, t);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSide, kSide, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     pixels.data());
    }
    double best = 0;
    TimeFrames(state, best, [&] {
        Draw_Clear(0xFF000000u);
        Display_PresentFrame();
        RawPointers(v);
        for (int64_t i = 0; i < n; ++i) {
            glBindTexture(GL_TEXTURE_2D, tex[i % 8]);
            glDrawArrays(GL_TRIANGLES, GLint(6 * i), 6);
        }
        glFinish();
    });
    glDeleteTextures(8, tex);
    // The device's idea of the bound texture is stale now.
    Draw_WholeQuad(g_mixed[0], q);
    Draw_Quad(q);
}
BENCHMARK(BM_RawGLMixed)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawGL(benchmark::State& state) {
    if (!Setup()) {
        state.SkipWithError("no headless device");
        return;
    }
    const int64_t n = state.range(0), side = state.range(1);
    // One frame through the device leaves its states, texture and matrices set in GL.
    RQuad q;
    Draw_WholeQuad(g_texture, q);
    Draw_Quad(q);
    Display_PresentFrame();
    const std::vector<RawVertex> v = RawQuads(n, side);
    TimeFrames(state, g_raw[{n, side}], [&] {
        Draw_Clear(0xFF000000u);
        Display_PresentFrame(); // the clear reaches GL
        RawPointers(v);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size()));
        glFinish();
    });
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int64_t side : {16, 1})
        for (int64_t n : {1000, 10000, 100000}) b->Args({n, side});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_DrawSprites)->Apply(Sizes);
BENCHMARK(BM_RawGL)->Apply(Sizes);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    std::cout << "\nsprites  side  ours fps  raw GL fps  ours/raw frame time\n";
    for (const auto& [key, ours] : g_ours) {
        auto raw = g_raw.find(key);
        if (raw == g_raw.end() || ours <= 0 || raw->second <= 0) continue;
        std::cout << key.first << "  " << key.second << "  " << Fixed(1 / ours, 1) << "  "
                  << Fixed(1 / raw->second, 1) << "  " << Fixed(ours / raw->second, 2) << "\n";
    }
    if (g_graphics) Display_ReleaseDevice();
    g_graphics.reset();
    g_device.reset();
    benchmark::Shutdown();
    return 0;
}
