// A 3D scene headless: 1000 textured blocks per frame on a 32 x 32 grid, seen in perspective
// with the depth buffer on, unlit and lit (one directional and one point light, computed per
// vertex as the fixed-function pipeline does), drawn block by block and replayed from one
// model holding them all. Beside it, in the same run and on the same context, the blocks'
// triangles as one vertex array drawn by plain GL with one call. Prints frames per second and
// the ratio of frame times against plain GL.
#include "Bench_Format.h"
#include "graphics/Graphics_3D.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_State.h"
#include "platform/Device_GL.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace quarrow;
using quarrow::bench::Fixed;

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;
constexpr int kBlocks = 1000;

std::unique_ptr<platform::Device> g_device;
std::unique_ptr<CGraphics> g_graphics;
int32_t g_texture = -1;
C3D_Model g_model;
std::map<std::string, double> g_best; // shortest frame time in seconds per benchmark

RShape Block(int i) {
    const double x = (i % 32) * 40.0, y = (i / 32) * 40.0;
    return RShape{x, y, 0, x + 30, y + 30, 30 + (i % 7) * 10.0, g_texture, 1, 2};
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
    if (!D3D_SetMode(true)) return false;
    TBitmap32 image(16, 16);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            image.SetPixel(x, y, 0xFF000000u | uint32_t(x * 16) << 16 | uint32_t(y * 16) << 8);
    g_texture = Textures().CreateFromImage(image);
    for (int i = 0; i < kBlocks; ++i) {
        const RShape s = Block(i);
        g_model.Add({kModelBlock, {s.x1, s.y1, s.z1, s.x2, s.y2, s.z2, 1, 2}});
    }
    D3D_LightDirection(0, 0.3, 0.5, 0.8, 0xFFFFFF);
    D3D_LightPoint(1, 600, 600, 100, 800, 0x00FFFF);
    return g_texture >= 0;
}

void View() {
    D3D_SetViewPerspective(RCamera{{640, -400, 700}, {640, 640, 0}, {0, 0, 1}}, 60,
                           double(kWidth) / kHeight, 1, 32000);
    D3D_TransformSet(platform::RMatrix::Identity());
}

void Lights(bool on) {
    Display_SetLighting(on);
    D3D_LightEnable(0, on);
    D3D_LightEnable(1, on);
}

template <class F> void TimeFrames(benchmark::State& state, const std::string& name, F frame) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) frame();
    const double total =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (state.iterations() == 0) return;
    const double t = total / double(state.iterations());
    double& best = g_best[name];
    if (best <= 0 || t < best) best = t;
}

void Frame(const std::function<void()>& draw) {
    Graphics().display.device->Clear(platform::kClearTarget | platform::kClearZBuffer, 0xFF202040u,
                                     1.0f);
    draw();
    Display_PresentFrame();
    Display_BeginScene();
    glFinish();
}

// Arg 0 unlit, 1 lit.
void BM_Blocks(benchmark::State& state) {
    if (!Setup()) {
        state.SkipWithError("no headless device");
        return;
    }
    const bool lit = state.range(0) != 0;
    View();
    Lights(lit);
    TimeFrames(state, lit ? "blocks lit" : "blocks", [&] {
        Frame([] {
            for (int i = 0; i < kBlocks; ++i) D3D_DrawBlock(Block(i));
        });
    });
    Lights(false);
}
BENCHMARK(BM_Blocks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Model(benchmark::State& state) {
    if (!Setup()) {
        state.SkipWithError("no headless device");
        return;
    }
    const bool lit = state.range(0) != 0;
    View();
    Lights(lit);
    TimeFrames(state, lit ? "model lit" : "model",
               [&] { Frame([] { D3D_ModelDraw(g_model, 0, 0, 0, g_texture); }); });
    Lights(false);
}
BENCHMARK(BM_Model)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The device's own vertex layout.
struct RawVertex {
    float x, y, z, w;
    float nx, ny, nz;
    uint8_t rgba[4];
    float u, v;
};

void BM_RawGL(benchmark::State& state) {
    if (!Setup()) {
        state.SkipWithError("no headless device");
        return;
    }
    View();
    Lights(false);
    // One frame through the device leaves its states, texture and matrices set in GL, and the
    // recorded draws give the triangles.
    std::vector<RawVertex> v;
    v.reserve(size_t(kBlocks) * 36);
    Frame([&] {
        for (int i = 0; i < kBlocks; ++i) {
            const RShape s = Block(i);
            const float x[2] = {float(s.x1), float(s.x2)}, y[2] = {float(s.y1), float(s.y2)},
                        z[2] = {float(s.z1), float(s.z2)};
            // Six faces, two triangles each, of the block's eight corners.
            const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {2, 6, 7, 3},
                                     {3, 7, 5, 1}, {1, 5, 4, 0}, {0, 4, 6, 2}};
            for (const auto& f : faces) {
                RawVertex c[4];
                for (int k = 0; k < 4; ++k) {
                    const int p = f[k];
                    c[k] = RawVertex{x[p & 1],
                                     y[(p >> 1) & 1],
                                     z[p >> 2],
                                     1,
                                     0,
                                     0,
                                     1,
                                     {255, 255, 255, 255},
                                     float(k == 2 || k == 3),
                                     float(2 * (k == 1 || k == 2))};
                }
                for (int k : {1, 2, 0, 2, 3, 0}) v.push_back(c[k]);
            }
        }
        D3D_DrawBlock(Block(0));
    });
    TimeFrames(state, "raw GL", [&] {
        Graphics().display.device->Clear(platform::kClearTarget | platform::kClearZBuffer,
                                         0xFF202040u, 1.0f);
        Display_PresentFrame(); // the clear reaches GL
        const GLsizei stride = sizeof(RawVertex);
        glVertexPointer(4, GL_FLOAT, stride, &v[0].x);
        glNormalPointer(GL_FLOAT, stride, &v[0].nx);
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, &v[0].rgba[0]);
        glTexCoordPointer(2, GL_FLOAT, stride, &v[0].u);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size()));
        glFinish();
    });
}
BENCHMARK(BM_RawGL)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    const auto raw = g_best.find("raw GL");
    std::cout << "\n" << kBlocks << " blocks per frame  fps  frame time / raw GL\n";
    for (const auto& [name, t] : g_best) {
        if (t <= 0) continue;
        std::cout << name << "  " << Fixed(1 / t, 1);
        if (raw != g_best.end() && raw->second > 0) std::cout << "  " << Fixed(t / raw->second, 2);
        std::cout << "\n";
    }
    g_model.Clear();
    if (g_graphics) Display_ReleaseDevice();
    g_graphics.reset();
    g_device.reset();
    benchmark::Shutdown();
    return 0;
}
