// Particle systems headless: N particles of one disk type (16 x 16 on screen) updated and
// drawn each frame, the frame presented and finished; beside it, in the same run and on the
// same context, the same number of quads as one vertex array drawn by plain GL with one call.
// Prints frames per second of both, the ratio of their frame times, and the update's share.
#include "Bench_Format.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_State.h"
#include "graphics/Particle_Main.h"
#include "platform/Device_GL.h"
#include "script/Function_Math.h"
#include "script/Script_State.h"
#include "world/Run_Global.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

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

constexpr int32_t kWidth = 640, kHeight = 480;

std::unique_ptr<platform::Device> g_device;
std::unique_ptr<CScriptState> g_script;
std::unique_ptr<RWorld> g_world;
std::unique_ptr<CGraphics> g_graphics;
// The shortest frame time in seconds of the measured runs, by particle count.
std::map<int64_t, double> g_ours, g_update, g_raw;

bool Setup() {
    if (g_device) return true;
    std::string error;
    g_device = platform::CreateHeadlessDevice(kWidth, kHeight, error);
    if (!g_device) {
        std::cerr << "no headless device: " << error << "\n";
        return false;
    }
    g_script = std::make_unique<CScriptState>();
    g_world = std::make_unique<RWorld>();
    g_graphics = std::make_unique<CGraphics>();
    Display_CreateDevice(g_device.get(), kWidth, kHeight, false);
    return true;
}

// A system of n disks that live for ever, drifting and turning inside the screen.
RParticleSystem& MakeSystem(int64_t n) {
    SetRandomSeed(1);
    RParticleState& st = Particles();
    st.systems.clear();
    st.types.clear();
    const int32_t ps = PartSystem_Create();
    const int32_t pt = PartType_Create();
    RParticleType& t = *PartType_Get(pt);
    t.shape = 1;
    t.sizeMin = t.sizeMax = 0.25;
    t.lifeMin = t.lifeMax = 1 << 30;
    t.speedMin = 0;
    t.speedMax = 0.01;
    t.dirMax = 360;
    t.angMax = 360;
    t.angIncr = 1;
    t.colourKind = 3;
    t.colour = {0, 255, 0, 255, 0, 255};
    t.alpha1 = t.alpha2 = t.alpha3 = 0.8;
    REmitter e;
    e.xmax = kWidth;
    e.ymax = kHeight;
    RParticleSystem& s = *PartSystem_Get(ps);
    Particles_Burst(s, e, pt, n);
    return s;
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

void BM_Particles(benchmark::State& state) {
    if (!Setup()) {
        state.SkipWithError("no headless device");
        return;
    }
    const int64_t n = state.range(0);
    RParticleSystem& s = MakeSystem(n);
    const uint64_t calls = platform::GLDrawCalls(*g_device);
    TimeFrames(state, g_ours[n], [&] {
        Draw_Clear(0xFF000000u);
        PartSystem_Update(s);
        PartSystem_Draw(s);
        Display_PresentFrame();
        Display_BeginScene();
        glFinish();
    });
    if (state.iterations() > 0)
        state.counters["gl_draws"] =
            double(platform::GLDrawCalls(*g_device) - calls) / double(state.iterations());
}

void BM_ParticleUpdate(benchmark::State& state) {
    if (!Setup()) {
        state.SkipWithError("no headless device");
        return;
    }
    RParticleSystem& s = MakeSystem(state.range(0));
    TimeFrames(state, g_update[state.range(0)], [&] { PartSystem_Update(s); });
}

// The device's own vertex layout, so that both paths send the same bytes per vertex.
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
    const int64_t n = state.range(0);
    RParticleSystem& s = MakeSystem(n);
    // One frame through the device leaves its states, texture and matrices set in GL.
    PartSystem_Draw(s);
    Display_PresentFrame();
    std::vector<RawVertex> v;
    v.reserve(size_t(n) * 6);
    const RTexture* t = Textures().Get(Particles_ShapeTexture(1));
    for (const RParticle& p : s.particles) {
        RQuad q;
        q.width = q.height = 64;
        q.originX = q.originY = 32;
        q.x = p.x;
        q.y = p.y;
        q.xscale = q.yscale = p.size;
        q.angle = p.orientation;
        platform::RVertexTextured c[4];
        Draw_QuadVertices(q, *t, 0, c);
        for (int k : {0, 1, 2, 0, 2, 3})
            v.push_back(
                RawVertex{c[k].x, c[k].y, 0, 1, 0, 0, 0, {200, 100, 50, 204}, c[k].u, c[k].v});
    }
    TimeFrames(state, g_raw[n], [&] {
        Draw_Clear(0xFF000000u);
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

void Counts(benchmark::internal::Benchmark* b) {
    b->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_Particles)->Apply(Counts);
BENCHMARK(BM_ParticleUpdate)->Apply(Counts);
BENCHMARK(BM_RawGL)->Apply(Counts);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    std::cout << "\nparticles  ours fps  raw GL fps  ours/raw frame time  update share\n";
    for (const auto& [n, ours] : g_ours) {
        auto raw = g_raw.find(n);
        auto update = g_update.find(n);
        if (raw == g_raw.end() || ours <= 0 || raw->second <= 0) continue;
        std::cout << n << "  " << Fixed(1 / ours, 1) << "  " << Fixed(1 / raw->second, 1) << "  "
                  << Fixed(ours / raw->second, 2) << "  "
                  << (update == g_update.end() ? "?" : Fixed(update->second / ours, 2)) << "\n";
    }
    if (g_graphics) Display_ReleaseDevice();
    g_graphics.reset();
    g_world.reset();
    g_script.reset();
    g_device.reset();
    benchmark::Shutdown();
    return 0;
}
