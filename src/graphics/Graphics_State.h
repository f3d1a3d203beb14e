// The display's state in one object: the device in use with the states the game set, the
// texture table, the game window, the drawing and text state, the default font and the
// painter the screen is drawn with. Its user makes one (the runner for each game run, a test
// for itself); while it lives it is the current one, which the functions of this folder work
// on, and destroying it is the reset. The device and the platform window are not its own:
// they outlive it.
#pragma once

#include "graphics/Graphics_3D.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Graphics_Text.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Transition.h"
#include "graphics/Graphics_Window.h"
#include "graphics/Particle_State.h"
#include "graphics/Room_Draw.h"
#include "platform/Platform_Window.h"

#include <functional>
#include <memory>

namespace quarrow {

class CFont;

class CGraphics {
  public:
    // Becomes the current one until it is destroyed; the one current before comes back then.
    CGraphics();
    ~CGraphics();
    CGraphics(const CGraphics&) = delete;
    CGraphics& operator=(const CGraphics&) = delete;

    RDisplay display;
    // Textures on display.device; freed when the device changes and with the owner.
    CTextureTable textures;
    // Run before a device reset: frees the render-target textures (surfaces).
    std::function<void()> freeSurfaces;
    RSurfaceState surfaces;
    RTransitionState transitions;

    RWindowState window;
    // The window the window functions act on: the runner's, or a headless one of our own
    // made on first use.
    platform::Window* boundWindow = nullptr;
    std::unique_ptr<platform::Window> headlessWindow;

    RDrawState draw;
    RDrawBuffers buffers;
    // The 3D primitive list, transform stack and models.
    R3DState d3d;
    RTextState text;
    // Made on first use.
    std::unique_ptr<CFont> defaultFont;
    // Hooks the other units add to room drawing (caption); the pixels' and the particle
    // systems' hooks left unset are Screen_Painter's.
    RRoomPainter screenPainter;
    // Particle types and systems; their shape textures are in `textures`.
    RParticleState particles;

  private:
    CGraphics* previous_;
};

// The current display state. There must be one: the runner makes it before any code runs.
CGraphics& Graphics();
// Null while none exists.
CGraphics* CurrentGraphics();

} // namespace quarrow
