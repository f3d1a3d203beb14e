/*
 * Draws the scripts' 3D shapes and models, and manages the 3D device state: the 3D mode switch,
 * view and projection, the world transform with its push/pop stack, and lights. Primitives go
 * through one vertex list in R3DState. D3D_PrimitiveBegin resets the list, D3D_Vertex appends to
 * it up to kMax3DVertices, and D3D_PrimitiveEnd binds the texture and draws, so calls must come in
 * that order. The round shapes take their points from an RRing of cosines and sines. Shapes draw
 * inside a CRepeat, which turns texture repeat on and restores the game's setting afterwards.
 * Models replay their records through the same begin, vertex, end and shape calls, offset by a
 * position.
 */
#include "graphics/Graphics_3D.h"

#include "data/Support_Real.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_D3DX8.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_State.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace quarrow {

using namespace platform;

namespace {

// Returns null when there is no device, and the drawing functions here then do nothing.
Device* Dev() {
    return Display().device;
}

float Float(double v) {
    constexpr double kMax = std::numeric_limits<float>::max();
    // NaN becomes 0 and other values are clamped to the float range, so 1e40 becomes the float
    // maximum rather than infinity.
    if (std::isnan(v)) return 0.0f;
    return float(v > kMax ? kMax : (v < -kMax ? -kMax : v));
}

double Radians(double degrees) {
    // Degrees are negated as they become radians, so 90 gives -π/2 to the matrix helpers.
    return -degrees * M_PI / 180.0;
}

RLight Light(int32_t colour) {
    RLight l;
    const uint32_t c = uint32_t(colour);
    // The low byte becomes the first diffuse component, the next byte the second and the third
    // byte the third, each divided by 255; alpha is 0. For example, colour 255 gives {1, 0, 0, 0}.
    l.diffuse = {float(c & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f,
                 float((c >> 16) & 0xFF) / 255.0f, 0.0f};
    return l;
}

// Indices the device takes: a negative one is a huge unsigned number there.
bool LightIndex(int64_t index, uint32_t& out) {
    // Values that do not fit an unsigned 32-bit index are rejected; both -1 and 4294967296 return
    // false.
    if (index < 0 || index > int64_t(UINT32_MAX)) return false;
    out = uint32_t(index);
    return true;
}

// A vertex of a shape in the drawing colour.
void ShapeVertex(double x, double y, double z, double nx, double ny, double nz, double u,
                 double v) {
    // Each vertex takes the current drawing colour word.
    D3D_Vertex(x, y, z, nx, ny, nz, u, v, DrawState().colorWord);
}

// Shapes draw with repeating textures and put the game's setting back afterwards.
class CRepeat {
  public:
    // The setting is saved before repeat is switched on, and the destructor puts it back even when
    // a shape returns early.
    CRepeat() : was_(Display().states.repeat) { Display_SetRepeat(true); }
    ~CRepeat() { Display_SetRepeat(was_); }
    // Copying is deleted, so only one object restores the setting.
    CRepeat(const CRepeat&) = delete;
    CRepeat& operator=(const CRepeat&) = delete;

  private:
    bool was_;
};

// The ring shared by cylinder, cone and ellipsoid.
struct RRing {
    int32_t steps;
    double cx, cy, rx, ry;
    // Holds 129 entries: at most 128 steps plus the closing entry at i == steps, which repeats
    // angle 0.
    double c[129], s[129];
    RRing(const RShape& sh, int32_t n) {
        // Steps are clamped to the range 3 to 128, so 1 becomes 3 and 500 becomes 128.
        steps = std::clamp(n, 3, 128);
        cx = (sh.x1 + sh.x2) / 2, cy = (sh.y1 + sh.y2) / 2;
        rx = (sh.x2 - sh.x1) / 2, ry = (sh.y2 - sh.y1) / 2;
        // i runs up to steps inclusive, so the last point lands on the first and closes the loop
        // without wrapping the index.
        for (int32_t i = 0; i <= steps; ++i) {
            c[i] = std::cos(2 * M_PI * i / steps);
            s[i] = std::sin(2 * M_PI * i / steps);
        }
    }
    double X(int32_t i) const { return cx + c[i] * rx; }
    double Y(int32_t i) const { return cy + s[i] * ry; }
};

constexpr int32_t kFan = int32_t(EPrimitive::TriangleFan);
constexpr int32_t kStrip = int32_t(EPrimitive::TriangleStrip);

// The bottom cap at z1, facing down.
void BottomCap(const RShape& sh, const RRing& r) {
    D3D_PrimitiveBegin(kFan, sh.texture);
    // The centre comes first, then the rim in reverse order, so this cap winds the opposite way to
    // a cap drawn forwards.
    ShapeVertex(r.cx, r.cy, sh.z1, 0, 0, -1, 0, 0);
    for (int32_t i = r.steps; i >= 0; --i) ShapeVertex(r.X(i), r.Y(i), sh.z1, 0, 0, -1, 0, 0);
    D3D_PrimitiveEnd();
}

} // namespace

// The stack is filled with identity matrices, and the vertex list is sized up front so D3D_Vertex
// can write by index.
R3DState::R3DState()
    : stack(size_t(kTransformStackSize), RMatrix::Identity()), list(size_t(kMax3DVertices)) {}

R3DState& State3D() {
    return Graphics().d3d;
}

bool D3D_SetMode(bool on) {
    RDisplay& d = Display();
    // Switching to the mode already in use does nothing and reports success.
    if (d.mode3d == on) return true;
    d.mode3d = on;
    d.perspective = on;
    Display_SetHidden(on);
    if (Display_ResetDevice()) return true;
    const std::string message = "Failed to use 3D mode.";
    // The failure message goes to the showMessage callback when one is set, otherwise to stderr.
    if (const auto& show = State3D().showMessage)
        show(message);
    else
        std::fprintf(stderr, "%s\n\n", message.c_str());
    // Falls back to 2D, restores the hidden setting stored in the game's state and resets the
    // device again, then reports failure.
    d.mode3d = false;
    Display_SetHidden(d.states.hidden);
    Display_ResetDevice();
    return false;
}

void D3D_SetDepth(double z) {
    // NaN becomes 0 and other values are clamped to ±kMax3DDepth before being stored.
    Draw_SetDepth(std::isnan(z) ? 0.0 : std::clamp(z, -kMax3DDepth, kMax3DDepth));
}

static RMatrix LookAt(const RCamera& c) {
    auto v = [](const double* p) { return RVector3{p[0], p[1], p[2]}; };
    return MatrixLookAtLH(v(c.from), v(c.to), v(c.up));
}

void D3D_SetView(const RCamera& camera) {
    // Sets only the view transform; the projection is left as it was.
    if (Device* dev = Dev()) dev->SetTransform(ETransform::View, LookAt(camera));
}

void D3D_SetViewPerspective(const RCamera& camera, double angle, double aspect, double zNear,
                            double zFar) {
    Device* dev = Dev();
    if (!dev) return;
    dev->SetTransform(ETransform::View, LookAt(camera));
    // The field-of-view angle is converted from degrees to radians here without the negation that
    // Radians applies.
    dev->SetTransform(ETransform::Projection,
                      MatrixPerspectiveFovLH(angle * M_PI / 180.0, aspect, zNear, zFar));
}

void D3D_SetProjectionOrtho(double x, double y, double w, double h, double angle) {
    if (Device* dev = Dev()) Display_SetOrthoProjection(*dev, x, y, w, h, angle);
}

void D3D_SetProjectionPerspective(double x, double y, double w, double h, double angle) {
    if (Device* dev = Dev()) Display_SetPerspectiveProjection(*dev, x, y, w, h, angle);
}

void D3D_TransformSet(const RMatrix& m) {
    if (Device* dev = Dev()) dev->SetTransform(ETransform::World, m);
}

void D3D_TransformAdd(const RMatrix& m) {
    // m is multiplied before the current world matrix. With Direct3D's row vectors, this means m
    // acts on vertices before the existing transform.
    if (Device* dev = Dev())
        dev->SetTransform(ETransform::World,
                          MatrixMultiply(m, dev->GetTransform(ETransform::World)));
}

RMatrix D3D_RotationX(double degrees) {
    return MatrixRotationX(Radians(degrees));
}
RMatrix D3D_RotationY(double degrees) {
    return MatrixRotationY(Radians(degrees));
}
RMatrix D3D_RotationZ(double degrees) {
    return MatrixRotationZ(Radians(degrees));
}
RMatrix D3D_RotationAxis(double xa, double ya, double za, double degrees) {
    return MatrixRotationAxis(RVector3{xa, ya, za}, Radians(degrees));
}

void D3D_StackClear() {
    // top == -1 marks the stack as empty; the entries themselves are not cleared.
    State3D().top = -1;
}

bool D3D_StackEmpty() {
    return State3D().top < 0;
}

bool D3D_StackPush() {
    R3DState& s = State3D();
    // top can reach at most kTransformStackSize - 1, and a push beyond that fails.
    if (s.top >= kTransformStackSize - 1) return false;
    Device* dev = Dev();
    // Without a device, the identity matrix is pushed.
    s.stack[size_t(++s.top)] = dev ? dev->GetTransform(ETransform::World) : RMatrix::Identity();
    return true;
}

bool D3D_StackPop() {
    R3DState& s = State3D();
    if (s.top < 0) return false;
    // Applies the top entry as the world transform, then drops it.
    D3D_TransformSet(s.stack[size_t(s.top--)]);
    return true;
}

bool D3D_StackTop() {
    R3DState& s = State3D();
    if (s.top < 0) return false;
    // Applies the top entry but leaves it on the stack.
    D3D_TransformSet(s.stack[size_t(s.top)]);
    return true;
}

bool D3D_StackDiscard() {
    R3DState& s = State3D();
    if (s.top < 0) return false;
    // Drops the top entry without applying it.
    --s.top;
    return true;
}

void D3D_LightDirection(int64_t index, double dx, double dy, double dz, int32_t colour) {
    uint32_t i = 0;
    Device* dev = Dev();
    if (!dev || !LightIndex(index, i)) return;
    RLight l = Light(colour);
    l.type = ELight::Directional;
    l.direction = {Float(dx), Float(dy), Float(dz)};
    dev->SetLight(i, l);
}

void D3D_LightPoint(int64_t index, double x, double y, double z, double range, int32_t colour) {
    uint32_t i = 0;
    Device* dev = Dev();
    if (!dev || !LightIndex(index, i)) return;
    RLight l = Light(colour);
    l.type = ELight::Point;
    l.position = {Float(x), Float(y), Float(z)};
    l.range = Float(range);
    l.attenuation0 = 1.0f;
    // Constant attenuation is 1 and linear attenuation is 4/range. With range 100 this gives 0.04,
    // so at distance 100 the light falls to 1/(1 + 4), or 0.2. A range of 0 or less sets linear
    // attenuation to 0, which avoids a division by zero.
    l.attenuation1 = range > 0 ? Float(4.0 / range) : 0.0f;
    dev->SetLight(i, l);
}

void D3D_LightEnable(int64_t index, bool on) {
    uint32_t i = 0;
    if (Device* dev = Dev(); dev && LightIndex(index, i)) dev->LightEnable(i, on);
}

void D3D_PrimitiveBegin(int32_t kind, int32_t texture) {
    R3DState& s = State3D();
    // Only the count is reset, so an unfinished earlier list is discarded without being drawn.
    s.listKind = kind;
    s.listTexture = texture;
    s.listCount = 0;
}

void D3D_Vertex(double x, double y, double z, double nx, double ny, double nz, double u, double v,
                uint32_t color) {
    R3DState& s = State3D();
    // Vertices beyond kMax3DVertices are silently dropped.
    if (s.listCount >= kMax3DVertices) return;
    s.list[size_t(s.listCount++)] = RVertexNormal{
        Float(x), Float(y), Float(z), Float(nx), Float(ny), Float(nz), color, Float(u), Float(v)};
}

uint32_t D3D_PrimitiveEnd() {
    CGraphics& g = Graphics();
    R3DState& s = g.d3d;
    // Draw_PrimitiveCount turns the vertex count into a primitive count for the kind; below 1
    // nothing is drawn.
    const int32_t count = Draw_PrimitiveCount(s.listKind, s.listCount);
    Device* dev = g.display.device;
    if (!dev || count < 1) return 0;
    g.textures.Bind(s.listTexture);
    // Sprite quads force clamping on the device; lists use what the game chose.
    Display_SetRepeat(g.display.states.repeat);
    dev->Draw(EPrimitive(s.listKind), uint32_t(count), s.list.data());
    // The texture is unset after the draw, so later drawing does not inherit it.
    dev->SetTexture(0);
    return uint32_t(count);
}

void D3D_DrawBlock(const RShape& sh) {
    if (!Dev()) return;
    CRepeat repeat;
    const double x1 = sh.x1, y1 = sh.y1, z1 = sh.z1, x2 = sh.x2, y2 = sh.y2, z2 = sh.z2;
    // h and v are the texture repeat counts across and up each face.
    const double h = sh.hrepeat, v = sh.vrepeat;
    struct RFace {
        double n[3];
        double p[4][3];
    };
    // The faces are, in order: bottom at z1, top at z2, then +y, +x, -y and -x. Each face is four
    // corners drawn as a fan with its own normal.
    const RFace faces[6] = {
        {{0, 0, -1}, {{x1, y1, z1}, {x1, y2, z1}, {x2, y2, z1}, {x2, y1, z1}}},
        {{0, 0, 1}, {{x1, y1, z2}, {x2, y1, z2}, {x2, y2, z2}, {x1, y2, z2}}},
        {{0, 1, 0}, {{x1, y2, z1}, {x1, y2, z2}, {x2, y2, z2}, {x2, y2, z1}}},
        {{1, 0, 0}, {{x2, y2, z1}, {x2, y2, z2}, {x2, y1, z2}, {x2, y1, z1}}},
        {{0, -1, 0}, {{x2, y1, z1}, {x2, y1, z2}, {x1, y1, z2}, {x1, y1, z1}}},
        {{-1, 0, 0}, {{x1, y1, z1}, {x1, y1, z2}, {x1, y2, z2}, {x1, y2, z1}}},
    };
    // The top face runs along x then y; the others go up first.
    const double topUV[4][2] = {{0, 0}, {h, 0}, {h, v}, {0, v}};
    const double sideUV[4][2] = {{0, 0}, {0, v}, {h, v}, {h, 0}};
    for (int f = 0; f < 6; ++f) {
        const RFace& face = faces[f];
        const auto& uv = f == 1 ? topUV : sideUV;
        // Each face is a separate begin/end pair, so a block makes six draws.
        D3D_PrimitiveBegin(kFan, sh.texture);
        for (int i = 0; i < 4; ++i)
            ShapeVertex(face.p[i][0], face.p[i][1], face.p[i][2], face.n[0], face.n[1], face.n[2],
                        uv[i][0], uv[i][1]);
        D3D_PrimitiveEnd();
    }
}

void D3D_DrawCylinder(const RShape& sh, bool closed, int32_t steps) {
    if (!Dev()) return;
    CRepeat repeat;
    const RRing r(sh, steps);
    if (closed) {
        D3D_PrimitiveBegin(kFan, sh.texture);
        // The top cap lies at z2 with an upward normal, and all its texture coordinates are (0,
        // vrepeat).
        ShapeVertex(r.cx, r.cy, sh.z2, 0, 0, 1, 0, sh.vrepeat);
        for (int32_t i = 0; i <= r.steps; ++i)
            ShapeVertex(r.X(i), r.Y(i), sh.z2, 0, 0, 1, 0, sh.vrepeat);
        D3D_PrimitiveEnd();
    }
    D3D_PrimitiveBegin(kStrip, sh.texture);
    for (int32_t i = 0; i <= r.steps; ++i) {
        // u runs from 0 to hrepeat around the ring; with 4 steps and hrepeat 1 it takes the values
        // 0, 0.25, 0.5, 0.75 and 1.
        const double u = i * sh.hrepeat / r.steps;
        // The side normals come from the circle's cosines and sines and are not scaled by rx and
        // ry.
        ShapeVertex(r.X(i), r.Y(i), sh.z2, r.c[i], r.s[i], 0, u, sh.vrepeat);
        ShapeVertex(r.X(i), r.Y(i), sh.z1, r.c[i], r.s[i], 0, u, 0);
    }
    D3D_PrimitiveEnd();
    if (closed) BottomCap(sh, r);
}

void D3D_DrawCone(const RShape& sh, bool closed, int32_t steps) {
    if (!Dev()) return;
    CRepeat repeat;
    const RRing r(sh, steps);
    D3D_PrimitiveBegin(kStrip, sh.texture);
    for (int32_t i = 0; i <= r.steps; ++i) {
        const double u = i * sh.hrepeat / r.steps;
        // The apex at the centre of z2 is repeated at each step, so the strip forms triangles from
        // the apex down to the base rim.
        ShapeVertex(r.cx, r.cy, sh.z2, 0, 0, 1, u, sh.vrepeat);
        ShapeVertex(r.X(i), r.Y(i), sh.z1, r.c[i], r.s[i], 0, u, 0);
    }
    D3D_PrimitiveEnd();
    if (closed) BottomCap(sh, r);
}

void D3D_DrawEllipsoid(const RShape& sh, int32_t steps) {
    if (!Dev()) return;
    CRepeat repeat;
    const RRing r(sh, steps);
    const double rz = (sh.z2 - sh.z1) / 2, cz = (sh.z1 + sh.z2) / 2;
    // The band count is half the steps rounded up, so 8 steps give 4 bands and 3 steps give 2.
    const int32_t rings = (r.steps + 1) / 2;
    // Places point i at polar angle t from +z: t = 0 is the top pole at cz + rz and t = π is the
    // bottom pole. The normal is the unit-sphere direction.
    auto point = [&](int32_t i, double t, double vt) {
        const double st = std::sin(t), ct = std::cos(t);
        ShapeVertex(r.cx + r.rx * st * r.c[i], r.cy + r.ry * st * r.s[i], cz + rz * ct, st * r.c[i],
                    st * r.s[i], ct, i * sh.hrepeat / r.steps, vt);
    };
    for (int32_t j = 0; j < rings; ++j) {
        // Band j spans the polar angles a to b, and its v coordinates run from j/rings to
        // (j+1)/rings of vrepeat.
        const double a = j * M_PI / rings, b = (j + 1) * M_PI / rings;
        D3D_PrimitiveBegin(kStrip, sh.texture);
        for (int32_t i = 0; i <= r.steps; ++i) {
            point(i, a, sh.vrepeat * j / rings);
            point(i, b, sh.vrepeat * (j + 1) / rings);
        }
        D3D_PrimitiveEnd();
    }
}

void D3D_DrawWall(const RShape& sh) {
    if (!Dev()) return;
    const double dx = sh.x2 - sh.x1, dy = sh.y2 - sh.y1;
    const double d = std::sqrt(dx * dx + dy * dy);
    // A wall of zero length returns before CRepeat is created, so no state changes.
    if (d == 0) return;
    CRepeat repeat;
    // The normal is perpendicular to the wall in the xy plane; a wall with dx = 1 and dy = 0 gets
    // (0, -1).
    const double nx = dy / d, ny = -dx / d;
    const double h = sh.hrepeat, v = sh.vrepeat;
    D3D_PrimitiveBegin(kFan, sh.texture);
    ShapeVertex(sh.x1, sh.y1, sh.z1, nx, ny, 0, 0, 0);
    ShapeVertex(sh.x2, sh.y2, sh.z1, nx, ny, 0, h, 0);
    ShapeVertex(sh.x2, sh.y2, sh.z2, nx, ny, 0, h, v);
    ShapeVertex(sh.x1, sh.y1, sh.z2, nx, ny, 0, 0, v);
    D3D_PrimitiveEnd();
}

void D3D_DrawFloor(const RShape& sh) {
    if (!Dev()) return;
    CRepeat repeat;
    const double h = sh.hrepeat, v = sh.vrepeat;
    D3D_PrimitiveBegin(kFan, sh.texture);
    ShapeVertex(sh.x1, sh.y1, sh.z1, 0, 0, 1, 0, 0);
    ShapeVertex(sh.x1, sh.y2, sh.z1, 0, 0, 1, 0, v);
    // The x2 corners use z2 while the x1 corners use z1, so the floor can slope along x; the
    // normal stays (0, 0, 1) either way.
    ShapeVertex(sh.x2, sh.y2, sh.z2, 0, 0, 1, h, v);
    ShapeVertex(sh.x2, sh.y1, sh.z2, 0, 0, 1, h, 0);
    D3D_PrimitiveEnd();
}

void D3D_ModelDraw(const C3D_Model& model, double x, double y, double z, int32_t texture) {
    if (!Dev()) return;
    // The drawing colour is read once, before the loop.
    const uint32_t colour = DrawState().colorWord;
    // The record's colour is rounded to an integer and combined with its alpha into a colour word.
    auto word = [](double col, double alpha) { return Draw_ColorWord(RoundToInt32(col), alpha); };
    for (const RModelRecord& r : model.Records()) {
        const auto& v = r.values;
        // Both corners of every record are offset by x, y and z; the texture argument replaces the
        // record's own.
        const double px = v[0] + x, py = v[1] + y, pz = v[2] + z;
        RShape sh{px, py, pz, v[3] + x, v[4] + y, v[5] + z, texture, v[6], v[7]};
        switch (r.kind) {
        case kModelBegin:
            // v[0] holds the primitive kind, rounded to an integer.
            D3D_PrimitiveBegin(RoundToInt32(v[0]), texture);
            break;
        case kModelEnd:
            D3D_PrimitiveEnd();
            break;
        case kModelVertex:
            // Vertices without a normal or texture coordinates get zeros for them.
            D3D_Vertex(px, py, pz, 0, 0, 0, 0, 0, colour);
            break;
        case kModelVertexColor:
            D3D_Vertex(px, py, pz, 0, 0, 0, 0, 0, word(v[3], v[4]));
            break;
        case kModelVertexTexture:
            D3D_Vertex(px, py, pz, 0, 0, 0, v[3], v[4], colour);
            break;
        case kModelVertexTextureColor:
            D3D_Vertex(px, py, pz, 0, 0, 0, v[3], v[4], word(v[5], v[6]));
            break;
        case kModelVertexNormal:
            D3D_Vertex(px, py, pz, v[3], v[4], v[5], 0, 0, colour);
            break;
        case kModelVertexNormalColor:
            D3D_Vertex(px, py, pz, v[3], v[4], v[5], 0, 0, word(v[6], v[7]));
            break;
        case kModelVertexNormalTexture:
            D3D_Vertex(px, py, pz, v[3], v[4], v[5], v[6], v[7], colour);
            break;
        case kModelVertexNormalTextureColor:
            D3D_Vertex(px, py, pz, v[3], v[4], v[5], v[6], v[7], word(v[8], v[9]));
            break;
        case kModelBlock:
            D3D_DrawBlock(sh);
            break;
        case kModelCylinder:
            // v[8] is the closed flag and v[9] the step count.
            D3D_DrawCylinder(sh, RealIsTrue(v[8]), RoundToInt32(v[9]));
            break;
        case kModelCone:
            D3D_DrawCone(sh, RealIsTrue(v[8]), RoundToInt32(v[9]));
            break;
        case kModelEllipsoid:
            D3D_DrawEllipsoid(sh, RoundToInt32(v[8]));
            break;
        case kModelWall:
            D3D_DrawWall(sh);
            break;
        case kModelFloor:
            D3D_DrawFloor(sh);
            break;
        // Records of any other kind are skipped.
        default:
            break;
        }
    }
}

} // namespace quarrow
