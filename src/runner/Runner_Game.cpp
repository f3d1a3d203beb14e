#include "runner/Runner_Game.h"

#include "graphics/Room_Draw.h"
#include "platform/Device.h"
#include "runner/Runner_Prepare.h"
#include "runner/Support_File.h"
#include "script/Code_Error.h"
#include "script/Constant_Main.h"
#include "script/Variable_Class.h"
#include "world/Run_Global.h"
#include "world/Run_Main.h"
#include "world/Trigger_Main.h"

#include <array>
#include <filesystem>

namespace quarrow {

namespace {

// Headless: the size of the display.
constexpr int32_t kScreenWidth = 1024;
constexpr int32_t kScreenHeight = 768;

// The display device of a headless run until the graphics issue brings the real ones: it
// keeps the states it is given and draws nothing, so that a frame costs only the world's
// work (view updates, depth order, draw events).
class CNullDevice final : public platform::Device {
  public:
    int32_t BackBufferWidth() const override { return kScreenWidth; }
    int32_t BackBufferHeight() const override { return kScreenHeight; }
    bool Reset(int32_t, int32_t, bool) override { return true; }
    void SetRenderState(platform::ERenderState s, uint32_t v) override {
        if (platform::ValidRenderState(s, v)) render_[size_t(s)] = v;
    }
    uint32_t GetRenderState(platform::ERenderState s) const override {
        return size_t(s) < render_.size() ? render_[size_t(s)] : 0;
    }
    void SetTextureState(platform::ETextureState s, uint32_t v) override {
        if (platform::ValidTextureState(s, v)) texture_[size_t(s)] = v;
    }
    uint32_t GetTextureState(platform::ETextureState s) const override {
        return size_t(s) < texture_.size() ? texture_[size_t(s)] : 0;
    }
    void SetTransform(platform::ETransform w, const platform::RMatrix& m) override {
        if (size_t(w) < transform_.size()) transform_[size_t(w)] = m;
    }
    platform::RMatrix GetTransform(platform::ETransform w) const override {
        return size_t(w) < transform_.size() ? transform_[size_t(w)]
                                             : platform::RMatrix::Identity();
    }
    bool SetViewport(const platform::RViewport& vp) override {
        if (!platform::RectInside(vp.x, vp.y, vp.width, vp.height, kScreenWidth, kScreenHeight))
            return false;
        viewport_ = vp;
        return true;
    }
    platform::RViewport GetViewport() const override { return viewport_; }
    void SetLight(uint32_t, const platform::RLight&) override {}
    void LightEnable(uint32_t, bool) override {}
    bool CheckTextureSize(int32_t& w, int32_t& h) const override {
        return platform::PowerOfTwoSize(w, h, 4096);
    }
    platform::TextureHandle CreateTexture(int32_t, int32_t, bool) override { return 0; }
    bool UploadTexture(platform::TextureHandle, int32_t, int32_t, int32_t, int32_t, const uint32_t*,
                       int32_t) override {
        return false;
    }
    void FreeTexture(platform::TextureHandle) override {}
    void SetTexture(platform::TextureHandle) override {}
    platform::TextureHandle GetTexture() const override { return 0; }
    bool SetRenderTarget(platform::TextureHandle target) override { return target == 0; }
    platform::TextureHandle GetRenderTarget() const override { return 0; }
    void BeginScene() override {}
    void EndScene() override {}
    void Clear(uint32_t, uint32_t, float) override {}
    void DrawPrimitiveUP(platform::EPrimitive, uint32_t, platform::EVertexFormat,
                         const void*) override {}
    bool ReadBackBuffer(int32_t, int32_t, int32_t, int32_t, std::vector<uint32_t>&) override {
        return false;
    }
    bool ReadTexture(platform::TextureHandle, int32_t, int32_t, int32_t, int32_t,
                     std::vector<uint32_t>&) override {
        return false;
    }
    bool CopyTextureRect(platform::TextureHandle, const platform::RRect&, platform::TextureHandle,
                         int32_t, int32_t) override {
        return false;
    }
    bool Present(const platform::RRect&, const platform::RRect&) override { return true; }

  private:
    std::array<uint32_t, size_t(platform::ERenderState::Count)> render_ = [] {
        std::array<uint32_t, size_t(platform::ERenderState::Count)> a{};
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = platform::DefaultRenderState(platform::ERenderState(i));
        return a;
    }();
    std::array<uint32_t, size_t(platform::ETextureState::Count)> texture_ = [] {
        std::array<uint32_t, size_t(platform::ETextureState::Count)> a{};
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = platform::DefaultTextureState(platform::ETextureState(i));
        return a;
    }();
    std::array<platform::RMatrix, 3> transform_ = {platform::RMatrix::Identity(),
                                                   platform::RMatrix::Identity(),
                                                   platform::RMatrix::Identity()};
    platform::RViewport viewport_{0, 0, kScreenWidth, kScreenHeight, 0.0f, 1.0f};
};

void ApplyErrorSettings(const CSettings& s, const RGameRun& run) {
    RErrorSettings& e = ErrorSettings();
    e.displayErrors = s.DisplayErrors;
    e.writeToLog = s.WriteErrors;
    e.abortOnAllErrors = s.AbortOnError;
    SetTreatUninitializedAsZero(s.UninitializedAsZero);
    // Until the error form exists every error is shown as a message and answered with Ignore.
    ErrorHooks().show = [show = run.showMessage](const std::string& text, bool) {
        if (show) show(text);
        return false;
    };
}

} // namespace

std::string GameFormPath(const std::string& hostPath) {
    std::string p = hostPath;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    for (char& c : p)
        if (c == '/') c = '\\';
    return "Z:" + p;
}

int Runner_RunGame(CGameData& game, const RGameRun& run) {
    World_Init(game);
    // The built-in constants first: the game's own are defined over them in preparation.
    InitConstants();
    Run_InstallNames();
    ApplyErrorSettings(game.settings, run);
    RWorld& w = World();
    std::error_code ec;
    w.programDirectory = GameFormPath(std::filesystem::current_path(ec).string());
    w.tempDirectory = GameFormPath(TempDir_Path());

    CVirtualClock virtualClock;
    RRunOptions& options = RunOptions();
    options = RRunOptions{};
    options.steps = run.steps;
    if (run.seed) options.seed = uint32_t(uint64_t(*run.seed));
    if (run.headless) {
        options.clock = &virtualClock;
        w.milliseconds = [&virtualClock] { return virtualClock.Now() / 1000; };
    }

    RPrepareHooks prepare;
    prepare.showMessage = run.showMessage;
    prepare.files.tempFolder = TempDir_Path();
    prepare.files.secureMode = w.secureMode;
    prepare.files.report = [](const std::string& m) { ShowError(m, false); };
    if (!Runner_Prepare(game, prepare)) {
        Trigger_Clear();
        World_Shutdown();
        ErrorHooks().show = nullptr;
        return 1;
    }

    CNullDevice device;
    RRoomPainter painter;
    RRunHooks& hooks = RunHooks();
    hooks = RRunHooks{};
    hooks.roomRegion = [&device](bool) { Room_SetRegion(device); };
    hooks.drawRoom = [&device, &painter] { Room_Draw(device, painter); };
    hooks.presentFrame = [&device] {
        device.EndScene();
        const RDrawRegion& r = DrawRegion();
        device.Present(platform::RRect{0, 0, r.width, r.height},
                       platform::RRect{0, 0, r.width, r.height});
        device.BeginScene();
    };
    device.BeginScene();

    Run_Reset();
    Run_Start();
    const int status = Aborting() ? 3 : 0;

    DataFiles_RemoveAll(game.includedFiles, prepare.files);
    hooks = RRunHooks{};
    options = RRunOptions{};
    Run_Reset();
    Trigger_Clear();
    World_Shutdown();
    ErrorHooks().show = nullptr;
    return status;
}

} // namespace quarrow
