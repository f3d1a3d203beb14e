/*
 * Implements the Device interface on fixed-function OpenGL, over either a headless surfaceless EGL
 * context or an SDL window context, both behind GLContext. DeviceGL draws into an offscreen
 * framebuffer, or into a texture's framebuffer while a render target is set. It keeps
 * Direct3D-style render, texture, transform, viewport and light state in plain arrays and sends it
 * to GL lazily, through dirty flags, just before each draw in Submit. Quads and triangle lists of
 * one vertex format are gathered into a batch, and each state change, read, copy or present calls
 * Flush first. Every method that touches GL first calls Use to make this device's context current
 * on the calling thread.
 */
#include "platform/Device_GL.h"

#include "platform/Device_Light.h"

#define EGL_EGLEXT_PROTOTYPES
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace quarrow::platform {

namespace {

// ---------------------------------------------------------------------------------------------
// Contexts

class GLContext {
  public:
    virtual ~GLContext() = default;
    // Binds the context to the calling thread; a false result makes Use, and so the device method
    // that called it, fail.
    virtual bool MakeCurrent() = 0;
    // Leaves the thread without a current context (a thread may hold a context of only one
    // of GLX and EGL at a time).
    virtual void Release() = 0;
    // Looks up a GL entry point by name; GLFunctions::Load treats a null result as a missing
    // function.
    virtual void* Proc(const char* name) = 0;
    // Shows what was drawn into the window's framebuffer; nothing without a window.
    virtual bool Swap() { return true; }
    // Only SdlContext answers true; Present and ReadWindow choose between the window path and the
    // offscreen path by this.
    virtual bool HasWindow() const { return false; }
    // Gives 0 x 0 without a window, a size that ReadWindow refuses.
    virtual void DrawableSize(int& w, int& h) { w = h = 0; }
    // Does nothing without a window.
    virtual void SetSwapInterval(int) {}
};

// One EGL display serves every headless device of the process. It stays initialised until
// the process ends: eglTerminate would end it for every user at once, and it unloads the
// driver, whose few allocations kept for the process then show as leaks of no known module.
struct EglDisplayShare {
    // Stays EGL_NO_DISPLAY until the first successful EglContext::Create initialises it; later
    // calls reuse the same display.
    EGLDisplay display = EGL_NO_DISPLAY;
};
// A function-local static, so the share is built on first use and kept for the life of the
// process.
EglDisplayShare& SharedDisplay() {
    static EglDisplayShare share;
    return share;
}

// Searches a space-separated extension list for name as a whole word: a strstr hit counts only if
// it starts the list or follows a space, and ends at a space or at the terminator. For example, in
// "GL_ARB_sync_x GL_ARB_sync", searching for GL_ARB_sync rejects the first hit because '_' follows
// it, and accepts the second. After a rejected hit the search resumes n characters further on. A
// null list gives false.
bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

class EglContext final : public GLContext {
  public:
    // Initialises the shared display on the first call, then checks for surfaceless and configless
    // context support and creates a desktop OpenGL context. Every failure sets error and returns
    // null. A display that was already initialised stays initialised after a failure.
    static std::unique_ptr<EglContext> Create(std::string& error) {
        EglDisplayShare& share = SharedDisplay();
        if (share.display == EGL_NO_DISPLAY) {
            // Client extensions are queried on EGL_NO_DISPLAY because no display exists yet.
            const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
            if (!HasExtension(clientExt, "EGL_MESA_platform_surfaceless")) {
                error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
                return nullptr;
            }
            // The platform-display function belongs to an extension, so it is looked up at run
            // time rather than linked.
            auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
                eglGetProcAddress("eglGetPlatformDisplayEXT"));
            if (!getDisplay) {
                error = "EGL lacks eglGetPlatformDisplayEXT";
                return nullptr;
            }
            EGLDisplay d = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            EGLint major = 0, minor = 0;
            if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor)) {
                error = "cannot initialise the surfaceless EGL display";
                return nullptr;
            }
            share.display = d;
        }
        // The object exists before the checks, so each early return deletes it. Its destructor
        // then returns at once because context_ is still EGL_NO_CONTEXT.
        auto ctx = std::unique_ptr<EglContext>(new EglContext(share.display));
        const char* ext = eglQueryString(share.display, EGL_EXTENSIONS);
        if (!HasExtension(ext, "EGL_KHR_surfaceless_context") ||
            !(HasExtension(ext, "EGL_KHR_no_config_context") ||
              HasExtension(ext, "EGL_MESA_configless_context"))) {
            error = "EGL lacks surfaceless or configless contexts";
            return nullptr;
        }
        // Chooses desktop OpenGL rather than OpenGL ES for the eglCreateContext below; the binding
        // applies to the calling thread.
        if (!eglBindAPI(EGL_OPENGL_API)) {
            error = "EGL cannot bind the OpenGL API";
            return nullptr;
        }
        // Created with no config and no attributes. MakeCurrent later binds the context with no
        // draw or read surface, which the surfaceless extension allows.
        ctx->context_ = eglCreateContext(share.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, nullptr);
        if (ctx->context_ == EGL_NO_CONTEXT) {
            error = "cannot create an OpenGL context on EGL";
            return nullptr;
        }
        return ctx;
    }

    // If the context is current on this thread, it is unbound before being destroyed. The shared
    // display stays initialised.
    ~EglContext() override {
        if (context_ == EGL_NO_CONTEXT) return;
        if (eglGetCurrentContext() == context_)
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
    }

    bool MakeCurrent() override {
        return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
    }
    // Leaves the calling thread with no current EGL context, whichever context that was.
    void Release() override {
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    void* Proc(const char* name) override {
        return reinterpret_cast<void*>(eglGetProcAddress(name));
    }

  private:
    explicit EglContext(EGLDisplay d) : display_(d) {}
    EGLDisplay display_;
    EGLContext context_ = EGL_NO_CONTEXT;
};

// An OpenGL context on an SDL window. When ownsWindow is set, it also destroys the window and
// shuts SDL's video subsystem down with it.
class SdlContext final : public GLContext {
  public:
    // On failure, error receives SDL's message and null is returned.
    static std::unique_ptr<SdlContext> Create(SDL_Window* window, bool ownsWindow,
                                              std::string& error) {
        auto ctx = std::unique_ptr<SdlContext>(new SdlContext(window, ownsWindow));
        ctx->context_ = SDL_GL_CreateContext(window);
        if (!ctx->context_) {
            error =
                std::string("cannot create an OpenGL context for the window: ") + SDL_GetError();
            return nullptr;
        }
        return ctx;
    }
    // Detaches the context from the window before deleting it. The window and SDL video go only
    // when the context owns them.
    ~SdlContext() override {
        if (context_) {
            SDL_GL_MakeCurrent(window_, nullptr);
            SDL_GL_DeleteContext(context_);
        }
        if (ownsWindow_) {
            SDL_DestroyWindow(window_);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }
    bool MakeCurrent() override { return SDL_GL_MakeCurrent(window_, context_) == 0; }
    void Release() override { SDL_GL_MakeCurrent(window_, nullptr); }
    void* Proc(const char* name) override { return SDL_GL_GetProcAddress(name); }
    // Shows the window's back buffer. Present rebinds the device's render target afterwards.
    bool Swap() override {
        SDL_GL_SwapWindow(window_);
        return true;
    }
    bool HasWindow() const override { return true; }
    void DrawableSize(int& w, int& h) override { SDL_GL_GetDrawableSize(window_, &w, &h); }
    // A driver that cannot synchronise simply shows frames as they come.
    void SetSwapInterval(int interval) override { SDL_GL_SetSwapInterval(interval); }

  private:
    SdlContext(SDL_Window* w, bool owns) : window_(w), ownsWindow_(owns) {}
    SDL_Window* window_;
    bool ownsWindow_;
    SDL_GLContext context_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Entry points beyond OpenGL 1.1, looked up through the context.

struct GLFunctions {
    // Framebuffer and renderbuffer functions are core from GL 3.0 and come from
    // ARB_framebuffer_object before it; Load requires every one of them.
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
    PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
    // ComposeWindow uses this to copy, and scale, the back buffer into the window.
    PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer = nullptr;
    // Required: it is loaded under its core name or its EXT name, and Load fails without it.
    PFNGLPROVOKINGVERTEXPROC ProvokingVertex = nullptr;
    // Fences (GL 3.2 or ARB_sync); null when the context has none.
    PFNGLFENCESYNCPROC FenceSync = nullptr;
    PFNGLCLIENTWAITSYNCPROC ClientWaitSync = nullptr;
    PFNGLDELETESYNCPROC DeleteSync = nullptr;

    // Must run with the context current, because glGetString reads the current context. It reads
    // the major and minor version digits, requires GL 2.1 and framebuffer objects, and loads each
    // function through the context. For example, "4.6 Mesa" gives major 4 and minor 6, and "2.0"
    // fails with a message that quotes it.
    bool Load(GLContext& ctx, std::string& error) {
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        int major = 0, minor = 0;
        if (version && version[0] >= '0' && version[0] <= '9') {
            major = version[0] - '0';
            if (version[1] == '.' && version[2] >= '0' && version[2] <= '9')
                minor = version[2] - '0';
        }
        // With version 3.1, for example, at_least(3, 0) holds and at_least(3, 2) does not.
        auto at_least = [&](int ma, int mi) { return major > ma || (major == ma && minor >= mi); };
        if (!at_least(2, 1)) {
            error = std::string("OpenGL 2.1 is needed, the context offers ") +
                    (version ? version : "none");
            return false;
        }
        // Below 3.0 the ARB extension supplies the same unsuffixed names that are loaded below.
        if (!at_least(3, 0) && !HasExtension(ext, "GL_ARB_framebuffer_object")) {
            error = "OpenGL framebuffer objects are not available";
            return false;
        }
        // Casts the untyped pointer to the exact pointer type of the member passed in, stores it,
        // and reports whether the lookup found anything.
        auto load = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(ctx.Proc(name));
            return fn != nullptr;
        };
        // The && chain stops at the first missing function and leaves the later members null; one
        // message then covers them all.
        bool ok = load(GenFramebuffers, "glGenFramebuffers") &&
                  load(DeleteFramebuffers, "glDeleteFramebuffers") &&
                  load(BindFramebuffer, "glBindFramebuffer") &&
                  load(FramebufferTexture2D, "glFramebufferTexture2D") &&
                  load(FramebufferRenderbuffer, "glFramebufferRenderbuffer") &&
                  load(CheckFramebufferStatus, "glCheckFramebufferStatus") &&
                  load(GenRenderbuffers, "glGenRenderbuffers") &&
                  load(DeleteRenderbuffers, "glDeleteRenderbuffers") &&
                  load(BindRenderbuffer, "glBindRenderbuffer") &&
                  load(RenderbufferStorage, "glRenderbufferStorage") &&
                  load(BlitFramebuffer, "glBlitFramebuffer");
        if (!ok) {
            error = "OpenGL framebuffer entry points are missing";
            return false;
        }
        // Direct3D shades flat primitives with their first vertex; GL needs this to agree.
        if (at_least(3, 2) || HasExtension(ext, "GL_ARB_provoking_vertex"))
            load(ProvokingVertex, "glProvokingVertex");
        else if (HasExtension(ext, "GL_EXT_provoking_vertex"))
            load(ProvokingVertex, "glProvokingVertexEXT");
        if (!ProvokingVertex) {
            error = "OpenGL first-vertex flat shading (provoking vertex) is not available";
            return false;
        }
        // Fences are optional. If any of the three functions is missing, FenceSync is set to null,
        // and EndOffscreenFrame then falls back to glFinish.
        if ((at_least(3, 2) || HasExtension(ext, "GL_ARB_sync")) &&
            !(load(FenceSync, "glFenceSync") && load(ClientWaitSync, "glClientWaitSync") &&
              load(DeleteSync, "glDeleteSync")))
            FenceSync = nullptr;
        return true;
    }
};

// ---------------------------------------------------------------------------------------------
// The device

// Direct3D puts pixel centres on integers, GL on halves. Geometry moves by half a pixel, less
// one step of the rasteriser's sub-pixel grid (1/256), so that an edge lying exactly on a
// pixel centre is decided as Direct3D's top-left rule decides it: a centre on a left or top
// edge is inside, on a right or bottom edge outside.
constexpr float kCentreShift = 0.5f - 1.0f / 256.0f;

// The vertex the GL arrays read, one layout for every format.
struct GLVertex {
    // Homogeneous position; ToGL sets w to 1 except for screen-space vertices.
    float x, y, z, w;
    float nx, ny, nz;
    // Colour bytes in red, green, blue, alpha order, read by glColorPointer as four unsigned
    // bytes.
    uint8_t rgba[4];
    float u, v;
};

// Converts a decoded vertex into the common layout. For screen vertices, x, y and z are multiplied
// by 1/rhw: rhw 0.5 gives w = 2 and doubles x, y and z, which GL's divide by w undoes, while
// texture coordinates interpolate with perspective. An rhw that is zero, negative or not finite
// counts as 1.
GLVertex ToGL(EVertexFormat format, const RVertexAny& v) {
    GLVertex g{};
    g.x = v.x, g.y = v.y, g.z = v.z, g.w = 1.0f;
    if (format == EVertexFormat::ScreenTextured) {
        // Homogeneous position so that texture coordinates stay perspective-correct.
        float w = (std::isfinite(v.rhw) && v.rhw > 0.0f) ? 1.0f / v.rhw : 1.0f;
        g.x *= w, g.y *= w, g.z *= w, g.w = w;
    }
    g.nx = v.nx, g.ny = v.ny, g.nz = v.nz;
    g.u = v.u, g.v = v.v;
    // The packed colour holds alpha in the top byte, then red, green and blue. For example,
    // 0x80FF0000 becomes rgba {255, 0, 0, 128}.
    g.rgba[0] = uint8_t(v.color >> 16);
    g.rgba[1] = uint8_t(v.color >> 8);
    g.rgba[2] = uint8_t(v.color);
    g.rgba[3] = uint8_t(v.color >> 24);
    return g;
}

// Maps a blend value to GL's factor; values outside the enumeration give GL_ONE. For the two Both
// values, ApplyStates sets both factors itself from the source value.
GLenum BlendFactor(uint32_t b) {
    switch (EBlend(b)) {
    case EBlend::Zero:
        return GL_ZERO;
    case EBlend::One:
        return GL_ONE;
    case EBlend::SrcColor:
        return GL_SRC_COLOR;
    case EBlend::InvSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case EBlend::SrcAlpha:
        return GL_SRC_ALPHA;
    case EBlend::InvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case EBlend::DestAlpha:
        return GL_DST_ALPHA;
    case EBlend::InvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case EBlend::DestColor:
        return GL_DST_COLOR;
    case EBlend::InvDestColor:
        return GL_ONE_MINUS_DST_COLOR;
    case EBlend::SrcAlphaSat:
        return GL_SRC_ALPHA_SATURATE;
    case EBlend::BothSrcAlpha:
        return GL_SRC_ALPHA;
    case EBlend::BothInvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    }
    return GL_ONE;
}

// Maps c to GL_NEVER + (c - 1), since GL's eight comparison enums run consecutively from GL_NEVER
// to GL_ALWAYS. For example, 4 gives GL_LEQUAL. The value is clamped to 1..8 first, so 0 gives
// GL_NEVER and 9 gives GL_ALWAYS.
GLenum Compare(uint32_t c) {
    return GL_NEVER + GLenum(std::clamp<uint32_t>(c, 1, 8) - 1);
}

// Values outside the enumeration draw points.
GLenum PrimitiveMode(EPrimitive p) {
    switch (p) {
    case EPrimitive::PointList:
        return GL_POINTS;
    case EPrimitive::LineList:
        return GL_LINES;
    case EPrimitive::LineStrip:
        return GL_LINE_STRIP;
    case EPrimitive::TriangleList:
        return GL_TRIANGLES;
    case EPrimitive::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    case EPrimitive::TriangleFan:
        return GL_TRIANGLE_FAN;
    }
    return GL_POINTS;
}

// Splits a packed alpha-red-green-blue word into red, green, blue and alpha floats in 0..1. For
// example, 0xFF808080 gives about 0.502 for each colour channel and 1 for alpha.
void ColorFloats(uint32_t c, float out[4]) {
    out[0] = float((c >> 16) & 0xFF) / 255.0f;
    out[1] = float((c >> 8) & 0xFF) / 255.0f;
    out[2] = float(c & 0xFF) / 255.0f;
    out[3] = float(c >> 24) / 255.0f;
}

constexpr uint32_t kMaxLights = kMaxActiveLights;
// Vertex count at which DrawPrimitiveUP flushes the batch: 98304, that is 16384 quads of six
// vertices each.
constexpr size_t kBatchLimit = 6 * 16384;

// All its GL calls assume its context is current; each public method secures this with Use before
// touching GL. Batched triangles are drawn with the state that holds when Flush runs, so each
// setter flushes before it stores a new value.
class DeviceGL final : public Device {
  public:
    // Fills the state arrays with their defaults and the transforms with identities. No GL call is
    // made until Init.
    DeviceGL(std::unique_ptr<GLContext> ctx) : ctx_(std::move(ctx)) {
        for (size_t i = 0; i < render_.size(); ++i)
            render_[i] = DefaultRenderState(ERenderState(i));
        for (size_t i = 0; i < texState_.size(); ++i)
            texState_[i] = DefaultTextureState(ETextureState(i));
        for (RMatrix& m : transform_) m = RMatrix::Identity();
    }

    // If the context cannot be made current, it returns without freeing GL objects. Otherwise it
    // deletes every GL object the device made, waits for GL to finish, and clears the thread's
    // current device. Clearing it matters because a later device at the same address would
    // otherwise pass Use's check without making its own context current.
    ~DeviceGL() override {
        if (!Use()) return;
        if (frameFence_) gl_.DeleteSync(frameFence_);
        for (auto& [handle, t] : textures_) DeleteTexture(t);
        if (white_) glDeleteTextures(1, &white_);
        DeleteBackBuffer();
        glFinish();
        Current() = nullptr;
    }

    // Must succeed before any other call. It loads the functions, caps texture sides at 16384, and
    // sets fixed GL state the other methods rely on: first-vertex flat shading, 4-byte row
    // alignment, scissor on, all four client arrays, and the combine texture environment. It then
    // creates the white texture and a back buffer without depth.
    bool Init(int32_t width, int32_t height, std::string& error) {
        if (!Use()) {
            error = "cannot make the OpenGL context current";
            return false;
        }
        if (!gl_.Load(*ctx_, error)) return false;
        GLint maxSide = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
        // A driver that reports 32768, for example, still gives 16384 here.
        maxTextureSize_ = std::min<int32_t>(maxSide, 16384);
        gl_.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glEnable(GL_SCISSOR_TEST);
        glDisable(GL_DITHER);
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        // A 1x1 white texture, which ApplyTexture binds whenever no texture is set.
        glGenTextures(1, &white_);
        glBindTexture(GL_TEXTURE_2D, white_);
        const uint32_t whitePixel = 0xFFFFFFFFu;
        // With only level 0 defined, a maximum level of 0 makes the texture complete under any
        // minification filter.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     &whitePixel);
        if (!MakeBackBuffer(width, height, false)) {
            error = "cannot create the offscreen back buffer";
            return false;
        }
        width_ = width;
        height_ = height;
        // boundTarget_ starts at a value no handle has, so this first call also sets the viewport
        // to cover the back buffer.
        BindTarget();
        // Any GL error raised during setup, including one from a step that did not fail outright,
        // makes Init fail.
        if (glGetError() != GL_NO_ERROR) {
            error = "OpenGL reported an error while setting up the device";
            return false;
        }
        return true;
    }

    GLContext& Context() { return *ctx_; }
    uint64_t DrawCalls() const { return drawCalls_; }

    // -- Device ----------------------------------------------------------------------------

    int32_t BackBufferWidth() const override { return width_; }
    int32_t BackBufferHeight() const override { return height_; }

    // Builds the new back buffer before deleting the old one. On failure, the partly built new
    // objects are deleted and the old ones restored, so the device keeps drawing at its old size.
    // A side below 1 or above maxTextureSize_ is refused without any change.
    bool Reset(int32_t width, int32_t height, bool depthBuffer) override {
        if (!Use() || width < 1 || height < 1 || width > maxTextureSize_ ||
            height > maxTextureSize_)
            return false;
        Flush();
        // The members are zeroed so that MakeBackBuffer writes fresh names into them, and
        // DeleteBackBuffer on failure touches only the new names.
        GLuint oldFbo = backFbo_, oldColor = backColor_, oldDepth = backDepth_;
        backFbo_ = backColor_ = backDepth_ = 0;
        if (!MakeBackBuffer(width, height, depthBuffer)) {
            DeleteBackBuffer();
            backFbo_ = oldFbo, backColor_ = oldColor, backDepth_ = oldDepth;
            BindTarget();
            return false;
        }
        gl_.DeleteFramebuffers(1, &oldFbo);
        gl_.DeleteRenderbuffers(1, &oldColor);
        if (oldDepth) gl_.DeleteRenderbuffers(1, &oldDepth);
        width_ = width;
        height_ = height;
        // After a reset, drawing returns to the back buffer from any texture target, and the
        // viewport covers the new size.
        target_ = 0;
        BindTarget(true);
        return true;
    }

    // Values that ValidRenderState rejects and unchanged values are ignored. Otherwise the batch
    // is drawn under the old value, and ApplyStates sends the new one at the next draw.
    void SetRenderState(ERenderState state, uint32_t value) override {
        if (!ValidRenderState(state, value) || render_[size_t(state)] == value) return;
        Flush();
        render_[size_t(state)] = value;
        statesDirty_ = true;
    }
    // A state outside the array reads as 0.
    uint32_t GetRenderState(ERenderState state) const override {
        return size_t(state) < render_.size() ? render_[size_t(state)] : 0;
    }
    void SetTextureState(ETextureState state, uint32_t value) override {
        if (!ValidTextureState(state, value) || texState_[size_t(state)] == value) return;
        Flush();
        texState_[size_t(state)] = value;
        statesDirty_ = true;
    }
    uint32_t GetTextureState(ETextureState state) const override {
        return size_t(state) < texState_.size() ? texState_[size_t(state)] : 0;
    }

    // A World or View change also invalidates the lights, because Convert prepares lighting from
    // those two matrices. An out-of-range index or an equal matrix is ignored.
    void SetTransform(ETransform which, const RMatrix& m) override {
        if (size_t(which) >= transform_.size() || transform_[size_t(which)] == m) return;
        Flush();
        transform_[size_t(which)] = m;
        matricesDirty_ = true;
        if (which != ETransform::Projection) lightsDirty_ = true;
        // Which depth fog reads depends on the projection.
        if (which == ETransform::Projection) statesDirty_ = true;
    }
    RMatrix GetTransform(ETransform which) const override {
        return size_t(which) < transform_.size() ? transform_[size_t(which)] : RMatrix::Identity();
    }

    // A viewport that reaches outside the current target is refused; an equal one succeeds without
    // flushing. Matrices are marked as well, because ClipToGL and the screen-space matrix both
    // depend on the viewport.
    bool SetViewport(const RViewport& vp) override {
        int32_t tw = 0, th = 0;
        TargetSize(tw, th);
        if (!RectInside(vp.x, vp.y, vp.width, vp.height, tw, th)) return false;
        if (vp == viewport_) return true;
        Flush();
        viewport_ = vp;
        viewportDirty_ = true;
        matricesDirty_ = true;
        return true;
    }
    RViewport GetViewport() const override { return viewport_; }

    // Indices at or above kMaxLights, and lights that ValidLight rejects, are ignored.
    void SetLight(uint32_t index, const RLight& light) override {
        if (index >= kMaxLights || !ValidLight(light)) return;
        Flush();
        lights_[index] = light;
        lightsDirty_ = true;
    }
    void LightEnable(uint32_t index, bool enable) override {
        if (index >= kMaxLights || lightOn_[index] == enable) return;
        Flush();
        lightOn_[index] = enable;
        lightsDirty_ = true;
    }

    // Adjusts width and height in place through PowerOfTwoSize against the device's size limit.
    bool CheckTextureSize(int32_t& width, int32_t& height) const override {
        return PowerOfTwoSize(width, height, maxTextureSize_);
    }

    // Accepts only power-of-two sides up to maxTextureSize_. The texture starts zero-filled, with
    // a single level and nearest filtering, and receives the next handle. Handles start at 1, so 0
    // always means none. Returns 0 when GL reports an error on the allocation.
    TextureHandle CreateTexture(int32_t width, int32_t height, bool renderTarget) override {
        if (!Use() || !IsPowerOfTwo(width) || !IsPowerOfTwo(height) || width > maxTextureSize_ ||
            height > maxTextureSize_)
            return 0;
        Flush();
        Texture t;
        t.width = width;
        t.height = height;
        t.renderTarget = renderTarget;
        glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        std::vector<uint32_t> zero(size_t(width) * size_t(height), 0);
        // Drains errors left by earlier calls, so the check after glTexImage2D sees only its own.
        while (glGetError() != GL_NO_ERROR) {
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, zero.data());
        // glBindTexture above replaced the binding, so ApplyTexture must rebind the set texture
        // before the next draw.
        textureDirty_ = true;
        if (glGetError() != GL_NO_ERROR) {
            glDeleteTextures(1, &t.id);
            return 0;
        }
        TextureHandle h = nextHandle_++;
        textures_[h] = t;
        return h;
    }

    // pitch counts 32-bit words per source row and must be at least width, and the rectangle must
    // lie inside the texture. The BGRA format with reversed 8-8-8-8 packing reads each word as
    // alpha-red-green-blue from the high byte down, the same layout ToGL uses for vertex colours.
    bool UploadTexture(TextureHandle tex, int32_t x, int32_t y, int32_t width, int32_t height,
                       const uint32_t* words, int32_t pitch) override {
        Texture* t = Find(tex);
        if (!t || !words || pitch < width || !RectInside(x, y, width, height, t->width, t->height))
            return false;
        if (!Use()) return false;
        Flush();
        glBindTexture(GL_TEXTURE_2D, t->id);
        // The row length lets a sub-rectangle of a wider image be sent. For example, pitch 256
        // with width 64 skips 192 words between rows. It is reset to 0 afterwards, because other
        // uploads pass tightly packed rows.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                        words);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        textureDirty_ = true;
        return true;
    }

    // A texture that is the render target first hands drawing back to the back buffer. A bound
    // texture is unbound, so draws fall back to white_ with a recomputed combiner. Unknown handles
    // are ignored.
    void FreeTexture(TextureHandle tex) override {
        auto it = textures_.find(tex);
        if (it == textures_.end() || !Use()) return;
        Flush();
        if (target_ == tex) {
            target_ = 0;
            BindTarget();
        }
        if (bound_ == tex) {
            bound_ = 0;
            statesDirty_ = true;
        }
        DeleteTexture(it->second);
        textures_.erase(it);
        textureDirty_ = true;
    }

    // An unknown handle counts as 0, which means no texture.
    void SetTexture(TextureHandle tex) override {
        if (!Find(tex)) tex = 0;
        if (tex == bound_) return;
        Flush();
        // The combiner depends on whether there is a texture at all.
        if ((tex == 0) != (bound_ == 0)) statesDirty_ = true;
        bound_ = tex;
        textureDirty_ = true;
    }
    TextureHandle GetTexture() const override { return bound_; }

    // Only textures created as render targets qualify, and 0 selects the back buffer. If the
    // texture's framebuffer cannot be completed, the previous target is restored and false is
    // returned. A successful switch resets the viewport to cover the new target.
    bool SetRenderTarget(TextureHandle target) override {
        if (target != 0) {
            Texture* t = Find(target);
            if (!t || !t->renderTarget) return false;
        }
        if (!Use()) return false;
        Flush();
        TextureHandle old = target_;
        target_ = target;
        if (!BindTarget(true)) {
            target_ = old;
            BindTarget();
            return false;
        }
        return true;
    }
    TextureHandle GetRenderTarget() const override { return target_; }

    // Nothing to prepare, since state is sent lazily at each draw.
    void BeginScene() override {}
    // Draws any pending batch so that the scene's work reaches GL.
    void EndScene() override {
        if (Use()) Flush();
    }

    // The scissor box follows the viewport, so only the viewport's area is cleared. Depth is
    // cleared only on a back buffer that has a depth buffer, with z clamped to 0..1. All colour
    // channels are unmasked before the colour clear.
    void Clear(uint32_t flags, uint32_t color, float z) override {
        if (!Use()) return;
        Flush();
        ApplyViewport();
        GLbitfield mask = 0;
        if (flags & kClearTarget) {
            float c[4];
            ColorFloats(color, c);
            glClearColor(c[0], c[1], c[2], c[3]);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if ((flags & kClearZBuffer) && target_ == 0 && backDepth_) {
            glClearDepth(std::clamp(double(z), 0.0, 1.0));
            glDepthMask(GL_TRUE);
            mask |= GL_DEPTH_BUFFER_BIT;
            statesDirty_ = true; // the depth mask
        }
        if (mask) glClear(mask);
    }

    // count is the number of primitives, turned into a vertex count by VertexCount; zero, a null
    // pointer or an unknown format draws nothing. Triangle lists and two-triangle fans join the
    // batch, which holds a single vertex format, so a different format flushes it first. Other
    // primitives flush the batch and are drawn at once from scratch_. Vertices are lit and
    // converted on arrival, under the lights and transforms of that moment.
    void DrawPrimitiveUP(EPrimitive type, uint32_t count, EVertexFormat format,
                         const void* vertices) override {
        uint32_t n = VertexCount(type, count);
        if (n == 0 || !vertices || VertexSize(format) == 0 || !Use()) return;
        const auto* p = static_cast<const uint8_t*>(vertices);
        size_t size = VertexSize(format);
        // A fan of two triangles has four vertices, the corners of a quad such as a sprite.
        bool quad = type == EPrimitive::TriangleFan && count == 2;
        if (quad || type == EPrimitive::TriangleList) {
            // Consecutive quads and triangle lists of one state go out as one triangle list.
            if (!batch_.empty() && batchFormat_ != format) Flush();
            batchFormat_ = format;
            if (quad) {
                GLVertex v[4];
                for (int i = 0; i < 4; ++i) v[i] = Convert(format, p + size_t(i) * size);
                // The fan's triangles (0 1 2) and (0 2 3), each rotated to start with the
                // vertex that shades it flat in a fan.
                const int order[6] = {1, 2, 0, 2, 3, 0};
                for (int i : order) batch_.push_back(v[i]);
            } else {
                for (uint32_t i = 0; i < n; ++i) batch_.push_back(Convert(format, p + i * size));
            }
            // The check follows the append, so one large triangle list can carry the batch past
            // kBatchLimit before it is flushed.
            if (batch_.size() >= kBatchLimit) Flush();
            return;
        }
        Flush();
        scratch_.clear();
        for (uint32_t i = 0; i < n; ++i) scratch_.push_back(Convert(format, p + i * size));
        Submit(PrimitiveMode(type), format, scratch_);
    }

    // Reads the back buffer whatever the render target is. Rows come out top first, as they are
    // stored, and every alpha byte is set to 0xFF.
    bool ReadBackBuffer(int32_t x, int32_t y, int32_t width, int32_t height,
                        std::vector<uint32_t>& out) override {
        if (!RectInside(x, y, width, height, width_, height_) || !Use()) return false;
        Flush();
        // Only the read binding changes here; BindTarget afterwards binds the target for both
        // reading and drawing again.
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, backFbo_);
        ReadPixels(x, y, width, height, out);
        for (uint32_t& w : out) w |= 0xFF000000u;
        BindTarget();
        return true;
    }

    // Builds the texture's framebuffer on first use and fails if it cannot be completed. Rows come
    // out in stored order, with alpha as stored.
    bool ReadTexture(TextureHandle tex, int32_t x, int32_t y, int32_t width, int32_t height,
                     std::vector<uint32_t>& out) override {
        Texture* t = Find(tex);
        if (!t || !RectInside(x, y, width, height, t->width, t->height) || !Use()) return false;
        Flush();
        if (!TextureFbo(*t)) return false;
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, t->fbo);
        ReadPixels(x, y, width, height, out);
        BindTarget();
        return true;
    }

    // from excludes its right and bottom edges. Width and height are computed in 64 bits, so
    // extreme coordinates cannot overflow: left -2^31 with right 2^31-1 gives a width above
    // INT32_MAX, which is refused. Both rectangles must fit their textures.
    bool CopyTextureRect(TextureHandle source, const RRect& from, TextureHandle dest, int32_t dx,
                         int32_t dy) override {
        Texture* s = Find(source);
        Texture* d = Find(dest);
        int64_t w = int64_t(from.right) - from.left, h = int64_t(from.bottom) - from.top;
        if (!s || !d || w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX) return false;
        if (!RectInside(from.left, from.top, int32_t(w), int32_t(h), s->width, s->height) ||
            !RectInside(dx, dy, int32_t(w), int32_t(h), d->width, d->height) || !Use())
            return false;
        Flush();
        if (source == dest) {
            // A texture cannot be both the source and the destination of one GL copy.
            std::vector<uint32_t> block;
            ReadTexture(source, from.left, from.top, int32_t(w), int32_t(h), block);
            return UploadTexture(dest, dx, dy, int32_t(w), int32_t(h), block.data(), int32_t(w));
        }
        // Different textures are copied on the GPU, by reading the source's framebuffer into the
        // destination texture.
        if (!TextureFbo(*s)) return false;
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, s->fbo);
        glBindTexture(GL_TEXTURE_2D, d->id);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, dx, dy, from.left, from.top, int32_t(w), int32_t(h));
        textureDirty_ = true;
        BindTarget();
        return true;
    }

    // Without a window, it ends the offscreen frame and reports success. With one, it stores the
    // rectangles for ReadWindow, composes the window and swaps. It then rebinds the target,
    // because composing bound the window's framebuffer.
    bool Present(const RRect& source, const RRect& dest) override {
        if (!Use()) return false;
        Flush();
        if (!ctx_->HasWindow()) {
            EndOffscreenFrame();
            return true;
        }
        presented_ = true;
        lastSource_ = source;
        lastDest_ = dest;
        ComposeWindow();
        bool ok = ctx_->Swap();
        BindTarget();
        return ok;
    }

    void SetWindowColor(uint32_t color) override { windowColor_ = color; }
    // Interval 1 ties each swap to the display's refresh; 0 swaps at once.
    void SetVerticalSync(bool on) override {
        if (Use()) ctx_->SetSwapInterval(on ? 1 : 0);
    }

    // The window's frame as the last Present composed it, composed again into the window's
    // back buffer and read from there (what a swap leaves in the buffers is undefined).
    bool ReadWindow(int32_t& width, int32_t& height, std::vector<uint32_t>& out) {
        // Needs a window and at least one earlier Present, whose rectangles ComposeWindow reuses.
        if (!ctx_->HasWindow() || !presented_ || !Use()) return false;
        Flush();
        int ww = 0, wh = 0;
        ctx_->DrawableSize(ww, wh);
        if (ww < 1 || wh < 1) return false;
        ComposeWindow();
        // The default framebuffer's back buffer is where ComposeWindow has just drawn.
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        std::vector<uint32_t> rows;
        ReadPixels(0, 0, ww, wh, rows);
        // For example, with wh = 3, output row 0 is GL row 2 and output row 2 is GL row 0.
        out.resize(rows.size());
        // The window's rows run upwards.
        for (int r = 0; r < wh; ++r)
            std::memcpy(&out[size_t(r) * size_t(ww)], &rows[size_t(wh - 1 - r) * size_t(ww)],
                        size_t(ww) * 4);
        for (uint32_t& w : out) w |= 0xFF000000u;
        width = ww;
        height = wh;
        BindTarget();
        return true;
    }

  private:
    // Wrap in s and t, magnification and minification filter, as last given to a texture
    // object; -1 for not known.
    using SamplerParams = std::array<GLint, 4>;
    // -1 matches no GL value, so a texture's first ApplyTexture sends all four parameters.
    static constexpr SamplerParams kUnknownParams = {-1, -1, -1, -1};

    // fbo stays 0 until TextureFbo first needs the texture as a framebuffer; DeleteTexture deletes
    // both objects.
    struct Texture {
        GLuint id = 0;
        GLuint fbo = 0;
        int32_t width = 0, height = 0;
        bool renderTarget = false;
        SamplerParams params = kUnknownParams;
    };

    // The window in its colour with the source rectangle of the back buffer scaled into the
    // destination.
    void ComposeWindow() {
        // The scissor is disabled so that the clear and the blit reach the whole window rather
        // than the viewport's box. The source is clamped to the back buffer, and an empty source
        // leaves only the window colour. Equal sizes copy with nearest filtering; a source of
        // 320x240 into a destination of 640x480, for example, is scaled linearly.
        int ww = 0, wh = 0;
        ctx_->DrawableSize(ww, wh);
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, backFbo_);
        gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(float((windowColor_ >> 16) & 0xFF) / 255.0f,
                     float((windowColor_ >> 8) & 0xFF) / 255.0f,
                     float(windowColor_ & 0xFF) / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        RRect src = lastSource_;
        const RRect& dst = lastDest_;
        src.left = std::clamp(src.left, 0, width_);
        src.right = std::clamp(src.right, 0, width_);
        src.top = std::clamp(src.top, 0, height_);
        src.bottom = std::clamp(src.bottom, 0, height_);
        bool scaled = (src.right - src.left) != (dst.right - dst.left) ||
                      (src.bottom - src.top) != (dst.bottom - dst.top);
        if (src.right > src.left && src.bottom > src.top)
            // The back buffer keeps Direct3D's rows (top first); the window's rows go up.
            gl_.BlitFramebuffer(src.left, src.top, src.right, src.bottom, dst.left, wh - dst.top,
                                dst.right, wh - dst.bottom, GL_COLOR_BUFFER_BIT,
                                scaled ? GL_LINEAR : GL_NEAREST);
        glEnable(GL_SCISSOR_TEST);
    }

    // Without a window no buffer swap ends the frame, and the driver would go on gathering the
    // work of every frame: Mesa's software rasteriser keeps it all in memory until something
    // flushes. The frame is handed to GL here and, as a double-buffered swap does, at most one
    // earlier frame is left in flight.
    void EndOffscreenFrame() {
        // With fences, the new frame is flushed and fenced, and the previous frame's fence is
        // waited on, so that at most this frame stays queued. Without fences, glFinish waits for
        // all work instead.
        GLsync fence = gl_.FenceSync ? gl_.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0) : nullptr;
        if (fence)
            glFlush();
        else
            glFinish();
        if (frameFence_) {
            constexpr GLuint64 kSecond = 1000000000;
            GLenum r = GL_TIMEOUT_EXPIRED;
            while (r == GL_TIMEOUT_EXPIRED) r = gl_.ClientWaitSync(frameFence_, 0, kSecond);
            gl_.DeleteSync(frameFence_);
        }
        frameFence_ = fence;
    }

    // The device whose context is current on this thread. It is per thread because a GL context is
    // current per thread.
    static DeviceGL*& Current() {
        static thread_local DeviceGL* current = nullptr;
        return current;
    }

    // Makes this device's context the current one.
    bool Use() {
        // If MakeCurrent fails, the thread is left with no current device, so the next Use tries
        // again.
        if (Current() == this) return true;
        if (Current()) {
            Current()->ctx_->Release();
            Current() = nullptr;
        }
        if (!ctx_->MakeCurrent()) return false;
        Current() = this;
        return true;
    }

    // Returns a pointer into textures_. It stays valid until that entry is erased, since
    // unordered_map keeps element addresses across inserts.
    Texture* Find(TextureHandle h) {
        auto it = textures_.find(h);
        return it == textures_.end() ? nullptr : &it->second;
    }

    void DeleteTexture(Texture& t) {
        if (t.fbo) gl_.DeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.id);
    }

    // Writes new names into backFbo_, backColor_ and backDepth_, so callers must keep any old
    // names elsewhere; the new back buffer is left bound. Depth is 16-bit. Success needs a
    // complete framebuffer and no GL error from these steps, after earlier errors are drained. On
    // failure the names stay in the members for DeleteBackBuffer.
    bool MakeBackBuffer(int32_t width, int32_t height, bool depth) {
        while (glGetError() != GL_NO_ERROR) {
        }
        gl_.GenFramebuffers(1, &backFbo_);
        gl_.GenRenderbuffers(1, &backColor_);
        gl_.BindRenderbuffer(GL_RENDERBUFFER, backColor_);
        gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, width, height);
        gl_.BindFramebuffer(GL_FRAMEBUFFER, backFbo_);
        gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                    backColor_);
        if (depth) {
            gl_.GenRenderbuffers(1, &backDepth_);
            gl_.BindRenderbuffer(GL_RENDERBUFFER, backDepth_);
            gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
            gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                        backDepth_);
        }
        bool ok = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
                  glGetError() == GL_NO_ERROR;
        if (ok) {
            // A new back buffer starts black, not with whatever the memory held.
            glDisable(GL_SCISSOR_TEST);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | (depth ? GL_DEPTH_BUFFER_BIT : 0));
            glEnable(GL_SCISSOR_TEST);
        }
        return ok;
    }

    void DeleteBackBuffer() {
        if (backFbo_) gl_.DeleteFramebuffers(1, &backFbo_);
        if (backColor_) gl_.DeleteRenderbuffers(1, &backColor_);
        if (backDepth_) gl_.DeleteRenderbuffers(1, &backDepth_);
        backFbo_ = backColor_ = backDepth_ = 0;
    }

    // Attaches level 0 of the texture to a framebuffer of its own, once. BindTarget then restores
    // the draw binding. When this texture is the target, that call returns through the t.fbo check
    // above, since fbo is already set.
    bool TextureFbo(Texture& t) {
        if (t.fbo) return true;
        gl_.GenFramebuffers(1, &t.fbo);
        gl_.BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.id, 0);
        bool ok = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        BindTarget();
        if (!ok) {
            gl_.DeleteFramebuffers(1, &t.fbo);
            t.fbo = 0;
        }
        return ok;
    }

    // The size of the target texture; the back buffer's size when no target is set or the handle
    // is unknown.
    void TargetSize(int32_t& w, int32_t& h) {
        w = width_, h = height_;
        if (Texture* t = target_ ? Find(target_) : nullptr) w = t->width, h = t->height;
    }

    // Binds the current render target for drawing; the viewport is reset to cover it when
    // the target changed or when `cover` asks for it.
    bool BindTarget(bool cover = false) {
        // Fails only when the target texture is missing or its framebuffer cannot be completed.
        // viewportDirty_ is set on every call, so the next draw or clear sends the viewport and
        // scissor again.
        GLuint fbo = backFbo_;
        if (target_ != 0) {
            Texture* t = Find(target_);
            if (!t || !TextureFbo(*t)) return false;
            fbo = t->fbo;
        }
        gl_.BindFramebuffer(GL_FRAMEBUFFER, fbo);
        int32_t w = 0, h = 0;
        TargetSize(w, h);
        if (cover || boundTarget_ != target_ || boundWidth_ != w || boundHeight_ != h) {
            boundTarget_ = target_;
            boundWidth_ = w;
            boundHeight_ = h;
            viewport_ = RViewport{0, 0, w, h, 0.0f, 1.0f};
            matricesDirty_ = true;
            statesDirty_ = true; // the depth test depends on the target
        }
        viewportDirty_ = true;
        return true;
    }

    // The scissor follows the viewport because glClear ignores the viewport; this keeps Clear
    // inside it.
    void ApplyViewport() {
        if (!viewportDirty_) return;
        // Rows of every buffer are stored top first, so Direct3D's y is GL's window y.
        glViewport(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
        glScissor(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
        glDepthRange(viewport_.minZ, viewport_.maxZ);
        viewportDirty_ = false;
    }

    // Direct3D's clip space to GL's for the current viewport: y flipped (rows top first),
    // z from [0, 1] to [-1, 1], and the pixel-centre shift.
    RMatrix ClipToGL() const {
        // A row-vector matrix applied after the projection. It gives y' = -y and z' = 2z - w, and
        // adds w times 2·kCentreShift/width to x, so the shift of kCentreShift pixels survives the
        // divide by w. For example, at width 640 the x term is 0.9921875/640, about 0.00155.
        RMatrix a = RMatrix::Identity();
        a.m[1][1] = -1.0f;
        a.m[2][2] = 2.0f;
        a.m[3][2] = -1.0f;
        a.m[3][0] = 2.0f * kCentreShift / float(viewport_.width);
        a.m[3][1] = 2.0f * kCentreShift / float(viewport_.height);
        return a;
    }

    // Reloads both GL matrices when something marked them, or when draws switch between screen and
    // world vertices. For screen vertices, a viewport at x 0 with width 640 maps pixel x 0 to -1
    // and 640 to +1, and pixel y 0 (the top) to +1.
    void ApplyMatrices(EVertexFormat format) {
        bool screen = format == EVertexFormat::ScreenTextured;
        if (!matricesDirty_ && screen == screenMatrices_) return;
        RMatrix proj, modelView;
        if (screen) {
            // Render-target pixels to Direct3D's clip space of the viewport.
            RMatrix s = RMatrix::Identity();
            s.m[0][0] = 2.0f / float(viewport_.width);
            s.m[1][1] = -2.0f / float(viewport_.height);
            s.m[3][0] = -1.0f - 2.0f * float(viewport_.x) / float(viewport_.width);
            s.m[3][1] = 1.0f + 2.0f * float(viewport_.y) / float(viewport_.height);
            proj = Multiply(s, ClipToGL());
            modelView = RMatrix::Identity();
        } else {
            proj = Multiply(transform_[size_t(ETransform::Projection)], ClipToGL());
            // With row vectors, a vertex is multiplied by World and then by View.
            modelView = Multiply(transform_[size_t(ETransform::World)],
                                 transform_[size_t(ETransform::View)]);
        }
        // A row-vector matrix stored by rows is the column-vector matrix GL reads by columns.
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(&proj.m[0][0]);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(&modelView.m[0][0]);
        matricesDirty_ = false;
        screenMatrices_ = screen;
    }

    // Lit vertices get their colour here, before GL sees them, as Direct3D's software
    // vertex processing lights them.
    GLVertex Convert(EVertexFormat format, const uint8_t* p) {
        // Lighting is prepared once per change of lights or world and view transforms, not once
        // per vertex; screen vertices keep their own colour.
        RVertexAny v = DecodeVertex(format, p);
        if (format != EVertexFormat::ScreenTextured && R(ERenderState::Lighting)) {
            if (lightsDirty_) {
                lighting_.Prepare(transform_[size_t(ETransform::World)],
                                  transform_[size_t(ETransform::View)], lights_, lightOn_);
                lightsDirty_ = false;
            }
            v.color = lighting_.Light(v);
        }
        return ToGL(format, v);
    }

    uint32_t R(ERenderState s) const { return render_[size_t(s)]; }
    uint32_t T(ETextureState s) const { return texState_[size_t(s)]; }

    // Sends every fixed-function state at once whenever any of them is marked.
    void ApplyStates() {
        if (!statesDirty_) return;
        // Blending
        if (R(ERenderState::AlphaBlendEnable))
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        uint32_t src = R(ERenderState::SrcBlend), dst = R(ERenderState::DestBlend);
        GLenum gs = BlendFactor(src), gd = BlendFactor(dst);
        // The two Both modes derive source and destination from SrcBlend alone, whatever DestBlend
        // holds.
        if (EBlend(src) == EBlend::BothSrcAlpha) gs = GL_SRC_ALPHA, gd = GL_ONE_MINUS_SRC_ALPHA;
        if (EBlend(src) == EBlend::BothInvSrcAlpha) gs = GL_ONE_MINUS_SRC_ALPHA, gd = GL_SRC_ALPHA;
        glBlendFunc(gs, gd);
        // Alpha test
        if (R(ERenderState::AlphaTestEnable))
            glEnable(GL_ALPHA_TEST);
        else
            glDisable(GL_ALPHA_TEST);
        // The reference 0..255 is scaled to 0..1; for example, 128 becomes about 0.502.
        glAlphaFunc(Compare(R(ERenderState::AlphaFunc)), float(R(ERenderState::AlphaRef)) / 255.0f);
        // Depth: only the back buffer has a depth buffer.
        if (R(ERenderState::ZEnable) && target_ == 0 && backDepth_) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(Compare(R(ERenderState::ZFunc)));
            glDepthMask(R(ERenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        // Culling. The flipped rows keep Direct3D's screen winding, which GL counts the other
        // way round: Direct3D's counter-clockwise faces are GL's clockwise (back) ones.
        switch (ECull(R(ERenderState::CullMode))) {
        case ECull::None:
            glDisable(GL_CULL_FACE);
            break;
        case ECull::CounterClockwise:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            break;
        case ECull::Clockwise:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            break;
        }
        // Any shade mode other than Flat gives smooth shading.
        glShadeModel(EShade(R(ERenderState::ShadeMode)) == EShade::Flat ? GL_FLAT : GL_SMOOTH);
        // Fog: per pixel from the eye depth, the way Direct3D's vertex fog and its table fog
        // under a perspective projection (one that puts the eye depth in w) compute it. Under
        // any other projection table fog reads the depth-buffer z (0 ... 1), which an affine
        // projection gives as z_eye * m22 + m32: start and end are moved to eye depth.
        const bool table = R(ERenderState::FogTableMode) != uint32_t(EFogMode::None);
        uint32_t fogMode = table ? R(ERenderState::FogTableMode) : R(ERenderState::FogVertexMode);
        if (R(ERenderState::FogEnable) && fogMode != uint32_t(EFogMode::None)) {
            glEnable(GL_FOG);
            // Fog modes other than Exp and Exp2 give linear fog.
            glFogi(GL_FOG_MODE, fogMode == uint32_t(EFogMode::Exp)    ? GL_EXP
                                : fogMode == uint32_t(EFogMode::Exp2) ? GL_EXP2
                                                                      : GL_LINEAR);
            float start = StateFloat(R(ERenderState::FogStart));
            float end = StateFloat(R(ERenderState::FogEnd));
            const auto& proj = transform_[size_t(ETransform::Projection)].m;
            if (table && proj[2][3] != 1.0f && proj[2][2] != 0.0f) {
                // For example, an orthographic projection with m22 = 0.01 and m32 = 0 turns fog
                // start 0.5 into eye depth 50. A perspective projection, recognised by m23 = 1, is
                // left alone.
                start = (start - proj[3][2]) / proj[2][2];
                end = (end - proj[3][2]) / proj[2][2];
            }
            glFogf(GL_FOG_START, start);
            glFogf(GL_FOG_END, end);
            float fog[4];
            ColorFloats(R(ERenderState::FogColor), fog);
            glFogfv(GL_FOG_COLOR, fog);
        } else {
            glDisable(GL_FOG);
        }
        // Texture stage 0 combiner. Without a texture, an operation that would read it
        // passes the diffuse colour on instead, as Direct3D drivers do.
        bool hasTexture = Find(bound_) != nullptr;
        // Every argument other than Texture reads the primary colour, the interpolated vertex
        // colour.
        auto source = [](uint32_t arg) {
            return ETextureArg(arg) == ETextureArg::Texture ? GL_TEXTURE : GL_PRIMARY_COLOR;
        };
        // Sets one half, colour or alpha, of the GL_COMBINE environment. SelectArg2 replaces with
        // arg2, Modulate and Add combine both arguments, and every other op replaces with arg1.
        // For example, Modulate of Texture and Current with no texture bound becomes SelectArg1 of
        // Current, which passes the vertex colour on.
        auto combine = [&](ETextureOp op, uint32_t a1, uint32_t a2, bool alpha) {
            GLenum mode = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
            GLenum s0 = alpha ? GL_SOURCE0_ALPHA : GL_SOURCE0_RGB;
            GLenum s1 = alpha ? GL_SOURCE1_ALPHA : GL_SOURCE1_RGB;
            GLenum o0 = alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB;
            GLenum o1 = alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB;
            // The RGB half reads the sources' colour and the alpha half reads their alpha.
            GLenum operand = alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
            bool uses1 = op != ETextureOp::SelectArg2 && op != ETextureOp::Disable;
            bool uses2 = op != ETextureOp::SelectArg1 && op != ETextureOp::Disable;
            bool readsTexture = (uses1 && ETextureArg(a1) == ETextureArg::Texture) ||
                                (uses2 && ETextureArg(a2) == ETextureArg::Texture);
            // A disabled alpha stage passes the diffuse alpha on.
            if (op == ETextureOp::Disable || (!hasTexture && readsTexture)) {
                op = ETextureOp::SelectArg1;
                a1 = uint32_t(ETextureArg::Current);
            }
            glTexEnvi(GL_TEXTURE_ENV, o0, operand);
            glTexEnvi(GL_TEXTURE_ENV, o1, operand);
            switch (op) {
            case ETextureOp::SelectArg2:
                glTexEnvi(GL_TEXTURE_ENV, mode, GL_REPLACE);
                glTexEnvi(GL_TEXTURE_ENV, s0, source(a2));
                break;
            case ETextureOp::Modulate:
            case ETextureOp::Add:
                glTexEnvi(GL_TEXTURE_ENV, mode, op == ETextureOp::Add ? GL_ADD : GL_MODULATE);
                glTexEnvi(GL_TEXTURE_ENV, s0, source(a1));
                glTexEnvi(GL_TEXTURE_ENV, s1, source(a2));
                break;
            default:
                glTexEnvi(GL_TEXTURE_ENV, mode, GL_REPLACE);
                glTexEnvi(GL_TEXTURE_ENV, s0, source(a1));
                break;
            }
        };
        combine(ETextureOp(T(ETextureState::ColorOp)), T(ETextureState::ColorArg1),
                T(ETextureState::ColorArg2), false);
        combine(ETextureOp(T(ETextureState::AlphaOp)), T(ETextureState::AlphaArg1),
                T(ETextureState::AlphaArg2), true);
        // A disabled colour stage disables the stage: the diffuse colour and alpha pass.
        if (ETextureOp(T(ETextureState::ColorOp)) == ETextureOp::Disable)
            glDisable(GL_TEXTURE_2D);
        else
            glEnable(GL_TEXTURE_2D);
        statesDirty_ = false;
        textureDirty_ = true; // sampler states live in the texture object
    }

    // Binds the set texture, or white_ when none is set. It then sends only the sampler parameters
    // that differ from those last sent to that object. For example, sprites alternating between
    // two textures with equal states send four parameters on each texture's first bind and none
    // after.
    void ApplyTexture() {
        if (!textureDirty_) return;
        Texture* t = Find(bound_);
        glBindTexture(GL_TEXTURE_2D, t ? t->id : white_);
        auto address = [](uint32_t a) -> GLint {
            switch (ETextureAddress(a)) {
            case ETextureAddress::Wrap:
                return GL_REPEAT;
            case ETextureAddress::Mirror:
                return GL_MIRRORED_REPEAT;
            case ETextureAddress::Clamp:
                return GL_CLAMP_TO_EDGE;
            }
            return GL_REPEAT;
        };
        auto filter = [](uint32_t f) -> GLint {
            return ETextureFilter(f) == ETextureFilter::Linear ? GL_LINEAR : GL_NEAREST;
        };
        // Sampler states live in the texture object: only changes are sent, so that drawing
        // sprites of many textures costs a bind per change of texture.
        const SamplerParams want = {
            address(T(ETextureState::AddressU)), address(T(ETextureState::AddressV)),
            filter(T(ETextureState::MagFilter)), filter(T(ETextureState::MinFilter))};
        SamplerParams& have = t ? t->params : whiteParams_;
        const GLenum names[4] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_MAG_FILTER,
                                 GL_TEXTURE_MIN_FILTER};
        for (size_t i = 0; i < 4; ++i)
            if (have[i] != want[i]) glTexParameteri(GL_TEXTURE_2D, names[i], want[i]);
        have = want;
        textureDirty_ = false;
    }

    // ApplyStates must run before ApplyTexture, because it marks the texture dirty. The client
    // arrays point into v and are read during glDrawArrays, so v can be cleared once this returns.
    // An empty v draws nothing and sends no state.
    void Submit(GLenum mode, EVertexFormat format, const std::vector<GLVertex>& v) {
        if (v.empty()) return;
        ApplyViewport();
        ApplyStates();
        ApplyTexture();
        ApplyMatrices(format);
        const GLsizei stride = sizeof(GLVertex);
        glVertexPointer(4, GL_FLOAT, stride, &v[0].x);
        glNormalPointer(GL_FLOAT, stride, &v[0].nx);
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, &v[0].rgba[0]);
        glTexCoordPointer(2, GL_FLOAT, stride, &v[0].u);
        glDrawArrays(mode, 0, GLsizei(v.size()));
        ++drawCalls_;
    }

    // Draws the batch as one triangle list in its own format and empties it.
    void Flush() {
        if (batch_.empty()) return;
        Submit(GL_TRIANGLES, batchFormat_, batch_);
        batch_.clear();
    }

    // Sizes out to w*h words and fills it from GL's row y upward, each word packed like
    // UploadTexture's words. Init's 4-byte pack alignment keeps the rows tight.
    void ReadPixels(int32_t x, int32_t y, int32_t w, int32_t h, std::vector<uint32_t>& out) {
        out.assign(size_t(w) * size_t(h), 0);
        glReadPixels(x, y, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out.data());
    }

    std::unique_ptr<GLContext> ctx_;
    GLFunctions gl_;
    // The back buffer's size; TargetSize gives the size of a texture target instead.
    int32_t width_ = 0, height_ = 0;
    int32_t maxTextureSize_ = 0;
    // The offscreen back buffer. backDepth_ is 0 without a depth buffer, which turns off depth
    // testing and depth clears.
    GLuint backFbo_ = 0, backColor_ = 0, backDepth_ = 0;
    GLuint white_ = 0;
    // The sampler parameters last sent to white_, compared by ApplyTexture as a texture's own
    // params are.
    SamplerParams whiteParams_ = kUnknownParams;
    std::unordered_map<TextureHandle, Texture> textures_;
    // Only increases, so a handle is not reused within one device.
    TextureHandle nextHandle_ = 1;
    TextureHandle bound_ = 0;
    TextureHandle target_ = 0;
    // The target and size that BindTarget last covered. The initial values match no real target or
    // size, which forces the first BindTarget to cover.
    TextureHandle boundTarget_ = ~TextureHandle(0);
    int32_t boundWidth_ = -1, boundHeight_ = -1;

    std::array<uint32_t, size_t(ERenderState::Count)> render_{};
    std::array<uint32_t, size_t(ETextureState::Count)> texState_{};
    std::array<RMatrix, 3> transform_{};
    std::array<RLight, kMaxLights> lights_{};
    std::array<bool, kMaxLights> lightOn_{};
    CVertexLighting lighting_;
    RViewport viewport_;

    // Each flag makes the next Submit, or Clear for the viewport, send its part again; all start
    // set, so the first draw sends everything.
    bool statesDirty_ = true;
    bool textureDirty_ = true;
    bool matricesDirty_ = true;
    bool lightsDirty_ = true;
    bool viewportDirty_ = true;
    // Whether the loaded matrices are the screen-space ones; a change of vertex kind forces a
    // reload.
    bool screenMatrices_ = false;

    // Counts glDrawArrays calls; GLDrawCalls reads it.
    uint64_t drawCalls_ = 0;
    // Set by the first windowed Present; ReadWindow needs it for lastSource_ and lastDest_.
    bool presented_ = false;
    GLsync frameFence_ = nullptr; // the end of the last offscreen frame
    // Packed colour for the window area outside the destination rectangle; ComposeWindow ignores
    // its alpha.
    uint32_t windowColor_ = 0xFF000000u;
    RRect lastSource_, lastDest_;

    // Pending triangle-list vertices, all in batchFormat_.
    std::vector<GLVertex> batch_;
    EVertexFormat batchFormat_ = EVertexFormat::Color;
    // A member so that its storage is reused from one unbatched draw to the next.
    std::vector<GLVertex> scratch_;
};

// Mesa's software rasteriser allocates and frees blocks of several megabytes for every batch
// of drawing. With glibc's adaptive thresholds those come and go with mmap or by trimming the
// heap, and each time the kernel faults in and zeroes the pages again: frames of many draws
// then cost ten to twenty times more, depending on the order earlier blocks came in. Fixed
// thresholds above those sizes keep the blocks in the heap for reuse.
void KeepDriverBlocksInHeap() {
#if defined(__GLIBC__)
    // The static initialiser runs once per process, on the first device. 32 << 20 is 32 MiB and
    // 128 << 20 is 128 MiB. Setting either threshold also turns off glibc's dynamic adjustment of
    // it.
    static const bool done = [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 128 << 20);
        return true;
    }();
    (void)done;
#endif
}

// Shared by the three factories. A null context means its Create has already set error. The
// back-buffer size is checked after the allocator setting, and a failed Init destroys the device,
// whose destructor frees what Init made.
std::unique_ptr<Device> Finish(std::unique_ptr<GLContext> ctx, int32_t width, int32_t height,
                               std::string& error) {
    if (!ctx) return nullptr;
    KeepDriverBlocksInHeap();
    if (width < 1 || height < 1) {
        error = "the back buffer needs a size of at least 1 x 1";
        return nullptr;
    }
    auto device = std::make_unique<DeviceGL>(std::move(ctx));
    if (!device->Init(width, height, error)) return nullptr;
    return device;
}

} // namespace

// Each call creates its own context on the one shared EGL display.
std::unique_ptr<Device> CreateHeadlessDevice(int32_t width, int32_t height, std::string& error) {
    return Finish(EglContext::Create(error), width, height, error);
}

// The caller keeps the window: the context is created with ownsWindow false, so destroying the
// device leaves the window and SDL video in place.
std::unique_ptr<Device> CreateWindowDevice(SDL_Window* window, int32_t width, int32_t height,
                                           std::string& error) {
    if (!window) {
        error = "no window";
        return nullptr;
    }
    return Finish(SdlContext::Create(window, false, error), width, height, error);
}

// windowWidth and windowHeight size the window, while width and height size the back buffer;
// Present's rectangles scale between the two. It starts SDL video, opens a double-buffered OpenGL
// window, waits for the window to be exposed, and hands the window to an SdlContext that owns it.
std::unique_ptr<Device> OpenWindowDevice(const std::string& title, int32_t windowWidth,
                                         int32_t windowHeight, int32_t width, int32_t height,
                                         std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // GL attributes take effect only for windows created after they are set.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         windowWidth, windowHeight, SDL_WINDOW_OPENGL);
    if (!window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // Until the desktop has mapped the window its pixels do not exist; wait (at most a
    // second) for it to be shown.
    for (uint32_t start = SDL_GetTicks(); SDL_GetTicks() - start < 1000;) {
        SDL_Event e;
        bool exposed = false;
        // Drains every pending event on each pass and discards the unrelated ones.
        while (SDL_PollEvent(&e))
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED)
                exposed = true;
        if (exposed) break;
        // Pauses 5 ms between polls.
        SDL_Delay(5);
    }
    auto ctx = SdlContext::Create(window, true, error);
    if (!ctx) {
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return Finish(std::move(ctx), width, height, error);
}

// Gives 0 for a device of another kind.
uint64_t GLDrawCalls(const Device& device) {
    auto* gl = dynamic_cast<const DeviceGL*>(&device);
    return gl ? gl->DrawCalls() : 0;
}

// Gives false for a device of another kind, as well as when DeviceGL::ReadWindow fails.
bool ReadWindow(Device& device, int32_t& width, int32_t& height, std::vector<uint32_t>& out) {
    auto* gl = dynamic_cast<DeviceGL*>(&device);
    return gl && gl->ReadWindow(width, height, out);
}

} // namespace quarrow::platform
