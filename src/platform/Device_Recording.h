// A device that records every call instead of drawing, for tests of the code that drives the
// device. It accepts and refuses exactly what a real device does (viewports inside the
// target, power-of-two textures, uploads and read-backs inside their image), and keeps the
// content of textures and of the back buffer for the operations that are plain copies:
// uploads, clears, copies and read-backs. It does not rasterise.
#pragma once

#include "platform/Device.h"

#include <map>
#include <string>

namespace quarrow::platform {

// Every state a draw depends on, as it was when the draw was made.
struct RDeviceState {
    std::array<uint32_t, size_t(ERenderState::Count)> render{};
    std::array<uint32_t, size_t(ETextureState::Count)> texture{};
    std::array<RMatrix, 3> transform{}; // world, view, projection
    RViewport viewport;
    TextureHandle boundTexture = 0;
    TextureHandle renderTarget = 0;

    uint32_t Render(ERenderState s) const { return render[size_t(s)]; }
    uint32_t Texture(ETextureState s) const { return texture[size_t(s)]; }
    const RMatrix& Transform(ETransform t) const { return transform[size_t(t)]; }
};

enum class EDeviceCall {
    Reset,
    RenderState,
    TextureState,
    Transform,
    Viewport,
    Light,
    LightEnable,
    CreateTexture,
    UploadTexture,
    FreeTexture,
    SetTexture,
    SetRenderTarget,
    BeginScene,
    EndScene,
    Clear,
    Draw,
    ReadBackBuffer,
    ReadTexture,
    CopyTextureRect,
    Present,
    VerticalSync,
};

struct RRecordedCall {
    EDeviceCall call;
    // One readable line, e.g. "Clear 1 ff000000 1" or "Draw TriangleFan 2 Textured".
    std::string text;
    // Draws only.
    EPrimitive primitive = EPrimitive::PointList;
    uint32_t count = 0;
    EVertexFormat format = EVertexFormat::Color;
    std::vector<RVertexAny> vertices;
    RDeviceState state;
};

class RecordingDevice : public Device {
  public:
    RecordingDevice(int32_t width, int32_t height);

    // Everything recorded since construction or the last ClearLog.
    const std::vector<RRecordedCall>& Calls() const { return calls_; }
    std::vector<std::string> Lines() const;
    // Only the draws.
    std::vector<const RRecordedCall*> Draws() const;
    void ClearLog() { calls_.clear(); }
    // The largest texture side; CreateTexture and CheckTextureSize refuse beyond it.
    void SetMaxTextureSize(int32_t side) { maxTextureSize_ = side; }
    // Makes the next CreateTexture calls fail, as a device out of memory does.
    void SetRefuseTextures(bool refuse) { refuseTextures_ = refuse; }
    // Textures alive now.
    size_t TextureCount() const { return textures_.size(); }
    const RDeviceState& State() const { return state_; }

    int32_t BackBufferWidth() const override { return width_; }
    int32_t BackBufferHeight() const override { return height_; }
    bool Reset(int32_t width, int32_t height, bool depthBuffer) override;
    void SetRenderState(ERenderState state, uint32_t value) override;
    uint32_t GetRenderState(ERenderState state) const override;
    void SetTextureState(ETextureState state, uint32_t value) override;
    uint32_t GetTextureState(ETextureState state) const override;
    void SetTransform(ETransform which, const RMatrix& m) override;
    RMatrix GetTransform(ETransform which) const override;
    bool SetViewport(const RViewport& vp) override;
    RViewport GetViewport() const override { return state_.viewport; }
    void SetLight(uint32_t index, const RLight& light) override;
    void LightEnable(uint32_t index, bool enable) override;
    bool CheckTextureSize(int32_t& width, int32_t& height) const override;
    TextureHandle CreateTexture(int32_t width, int32_t height, bool renderTarget) override;
    bool UploadTexture(TextureHandle tex, int32_t x, int32_t y, int32_t width, int32_t height,
                       const uint32_t* words, int32_t pitch) override;
    void FreeTexture(TextureHandle tex) override;
    void SetTexture(TextureHandle tex) override;
    TextureHandle GetTexture() const override { return state_.boundTexture; }
    bool SetRenderTarget(TextureHandle target) override;
    TextureHandle GetRenderTarget() const override { return state_.renderTarget; }
    void BeginScene() override;
    void EndScene() override;
    void Clear(uint32_t flags, uint32_t color, float z) override;
    void DrawPrimitiveUP(EPrimitive type, uint32_t count, EVertexFormat format,
                         const void* vertices) override;
    bool ReadBackBuffer(int32_t x, int32_t y, int32_t width, int32_t height,
                        std::vector<uint32_t>& out) override;
    bool ReadTexture(TextureHandle tex, int32_t x, int32_t y, int32_t width, int32_t height,
                     std::vector<uint32_t>& out) override;
    bool CopyTextureRect(TextureHandle source, const RRect& from, TextureHandle dest, int32_t dx,
                         int32_t dy) override;
    bool Present(const RRect& source, const RRect& dest) override;
    void SetVerticalSync(bool on) override;

  private:
    struct Image {
        int32_t width = 0, height = 0;
        bool renderTarget = false;
        std::vector<uint32_t> pixels;
    };

    void Log(EDeviceCall call, std::string text);
    Image* Target();

    int32_t width_, height_;
    bool depthBuffer_ = false;
    Image backBuffer_;
    std::map<TextureHandle, Image> textures_;
    TextureHandle nextHandle_ = 1;
    int32_t maxTextureSize_ = 4096;
    bool refuseTextures_ = false;
    RDeviceState state_;
    std::vector<RRecordedCall> calls_;
};

// Names of the enums, as the recording's lines use them.
const char* Name(EPrimitive p);
const char* Name(EVertexFormat f);
const char* Name(ERenderState s);
const char* Name(ETextureState s);
const char* Name(ETransform t);

} // namespace quarrow::platform
