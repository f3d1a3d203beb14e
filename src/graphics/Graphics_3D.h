// The 3D mode on the display's device: switching it (a reset with a depth buffer), the
// projections, the world transform and its stack, lights, the one 3D primitive list with
// normals and texture coordinates, the ready-made shapes and the replay of models. Nothing
// is drawn while there is no device.
#pragma once

#include "graphics/Graphics_3D_Model.h"
#include "platform/Device.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quarrow {

inline constexpr int32_t kMax3DVertices = 32001;
inline constexpr int32_t kTransformStackSize = 1001;
inline constexpr double kMax3DDepth = 16000;

struct R3DState {
    R3DState();
    std::vector<platform::RMatrix> stack; // kTransformStackSize entries
    int32_t top = -1;
    // The primitive list; the shapes build their faces in it too.
    int32_t listKind = 0;
    int32_t listTexture = -1;
    int32_t listCount = 0;
    std::vector<platform::RVertexNormal> list; // kMax3DVertices entries
    C3D_ModelTable models;
    // Where "Failed to use 3D mode." goes; unset, standard error.
    std::function<void(const std::string&)> showMessage;
};
// The current display state's (Graphics_State.h).
R3DState& State3D();

// Switches the mode; true on success or when it is in force already. A failed reset shows
// its message and leaves 2D mode in force.
bool D3D_SetMode(bool on);
// Clamped to +-kMax3DDepth; 2D mode keeps every z at 0.
void D3D_SetDepth(double z);

// A camera at `from` looking at `to`, `up` pointing up.
struct RCamera {
    double from[3], to[3], up[3];
};
void D3D_SetView(const RCamera& camera);
// The view and a perspective of a vertical field of view in degrees.
void D3D_SetViewPerspective(const RCamera& camera, double angle, double aspect, double zNear,
                            double zFar);
void D3D_SetProjectionOrtho(double x, double y, double w, double h, double angle);
void D3D_SetProjectionPerspective(double x, double y, double w, double h, double angle);

// The world transform: replaced, or combined so that `m` acts on vertices before the
// transformation already in place.
void D3D_TransformSet(const platform::RMatrix& m);
void D3D_TransformAdd(const platform::RMatrix& m);
// Rotations of a script's angle in degrees: counter-clockwise as the screen shows it, the
// other way from the device's convention.
platform::RMatrix D3D_RotationX(double degrees);
platform::RMatrix D3D_RotationY(double degrees);
platform::RMatrix D3D_RotationZ(double degrees);
platform::RMatrix D3D_RotationAxis(double xa, double ya, double za, double degrees);

void D3D_StackClear();
bool D3D_StackEmpty();
bool D3D_StackPush();
bool D3D_StackPop();
bool D3D_StackTop();
bool D3D_StackDiscard();

// Lights by index; colours are game colours 0xBBGGRR.
void D3D_LightDirection(int64_t index, double dx, double dy, double dz, int32_t colour);
void D3D_LightPoint(int64_t index, double x, double y, double z, double range, int32_t colour);
void D3D_LightEnable(int64_t index, bool on);

// The primitive list: kinds 1 ... 6 as the 2D list's; vertices beyond kMax3DVertices are
// ignored.
void D3D_PrimitiveBegin(int32_t kind, int32_t texture);
void D3D_Vertex(double x, double y, double z, double nx, double ny, double nz, double u, double v,
                uint32_t color);
// Draws the list (it stays stored); answers the number of primitives drawn.
uint32_t D3D_PrimitiveEnd();

// The shapes, in the drawing colour, their texture repeating hrepeat x vrepeat times.
struct RShape {
    double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
    int32_t texture = -1;
    double hrepeat = 1, vrepeat = 1;
};
void D3D_DrawBlock(const RShape& s);
// Steps are clamped to 3 ... 128.
void D3D_DrawCylinder(const RShape& s, bool closed, int32_t steps);
void D3D_DrawCone(const RShape& s, bool closed, int32_t steps);
void D3D_DrawEllipsoid(const RShape& s, int32_t steps);
void D3D_DrawWall(const RShape& s);
void D3D_DrawFloor(const RShape& s);

// Replays the model's records moved by (x, y, z), with `texture` for every primitive and
// shape.
void D3D_ModelDraw(const C3D_Model& model, double x, double y, double z, int32_t texture);

} // namespace quarrow
