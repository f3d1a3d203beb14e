// The vertex lighting arithmetic of the fixed-function pipeline, worked out by hand: normals
// through the inverse transpose of world x view and not normalised, light directions
// normalised, point lights cut off at their range and attenuated by distance.
#include "platform/Device_Light.h"

#include <gtest/gtest.h>

namespace quarrow::test {
namespace {

using namespace platform;

RLight Directional(float dx, float dy, float dz) {
    RLight l;
    l.type = ELight::Directional;
    l.diffuse = {1, 1, 1, 0};
    l.direction = {dx, dy, dz};
    return l;
}

RLight Point(float x, float y, float z, float range) {
    RLight l;
    l.type = ELight::Point;
    l.diffuse = {1, 1, 1, 0};
    l.position = {x, y, z};
    l.range = range;
    l.attenuation0 = 1;
    l.attenuation1 = range > 0 ? 4 / range : 0;
    return l;
}

RMatrix Scale(float sx, float sy, float sz) {
    RMatrix m = RMatrix::Identity();
    m.m[0][0] = sx, m.m[1][1] = sy, m.m[2][2] = sz;
    return m;
}

RMatrix Translate(float x, float y, float z) {
    RMatrix m = RMatrix::Identity();
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

TEST(VertexLighting, ByHand) {
    struct Case {
        const char* what;
        RLight light;
        RMatrix world, view;
        RVertexAny vertex;
        int grey; // the expected red, green and blue
    };
    auto at = [](float x, float y, float z, float nx, float ny, float nz) {
        RVertexAny v;
        v.x = x, v.y = y, v.z = z, v.nx = nx, v.ny = ny, v.nz = nz;
        v.color = 0x80FFFFFFu;
        return v;
    };
    const RMatrix id = RMatrix::Identity();
    const Case cases[] = {
        {"facing the light", Directional(0, 0, 5), id, id, at(0, 0, 0, 0, 0, -1), 255},
        {"at an angle", Directional(0, -0.6f, 0.8f), id, id, at(0, 0, 0, 0, 0, -1), 204},
        {"facing away", Directional(0, 0, 1), id, id, at(0, 0, 0, 0, 0, 1), 0},
        {"no normal", Directional(0, 0, 1), id, id, at(0, 0, 0, 0, 0, 0), 0},
        {"a short normal is not lengthened", Directional(0, 0, 1), id, id,
         at(0, 0, 0, 0, 0, -0.25f), 64},
        // x stretched by 4: the normal (1, 0, 0) shrinks to a quarter.
        {"inverse transpose", Directional(-1, 0, 0), Scale(4, 1, 1), id, at(0, 0, 0, 1, 0, 0), 64},
        // The view moves light and vertex alike.
        {"view", Point(0, 0, -10, 20), id, Translate(100, 0, 0), at(0, 0, 0, 0, 0, -1), 85},
        // 1 / (1 + 4 d / range) with d = 10, range 20.
        {"point in range", Point(0, 0, -10, 20), id, id, at(0, 0, 0, 0, 0, -1), 85},
        {"point at its range", Point(0, 0, -10, 10), id, id, at(0, 0, 0, 0, 0, -1), 51},
        {"point beyond its range", Point(0, 0, -10, 9.99f), id, id, at(0, 0, 0, 0, 0, -1), 0},
        {"world moves the vertex", Point(0, 0, -10, 40), Translate(0, 0, -5), id,
         at(0, 0, 0, 0, 0, -1), 170},
    };
    for (const Case& k : cases) {
        std::array<RLight, kMaxActiveLights> lights{};
        std::array<bool, kMaxActiveLights> on{};
        lights[3] = k.light;
        on[3] = true;
        CVertexLighting lighting;
        lighting.Prepare(k.world, k.view, lights, on);
        const uint32_t c = lighting.Light(k.vertex);
        EXPECT_EQ(c >> 24, 0x80u) << k.what; // the vertex's alpha
        for (int s = 0; s < 24; s += 8) EXPECT_EQ(int((c >> s) & 0xFF), k.grey) << k.what;
    }
}

TEST(VertexLighting, LightsSumAndClamp) {
    std::array<RLight, kMaxActiveLights> lights{};
    std::array<bool, kMaxActiveLights> on{};
    lights[0] = Directional(0, 0, 1);
    lights[0].diffuse = {0.75f, 0.25f, 0, 0};
    lights[1] = Directional(0, 0, 1);
    lights[1].diffuse = {0.75f, 0.25f, 0.5f, 0};
    on[0] = on[1] = true;
    CVertexLighting lighting;
    lighting.Prepare(RMatrix::Identity(), RMatrix::Identity(), lights, on);
    RVertexAny v;
    v.nz = -1;
    v.color = 0xFFFF8040u; // red 255, green 128, blue 64
    // Red 1.5 clamped to 1; green 0.5 of 128; blue 0.5 of 64.
    EXPECT_EQ(lighting.Light(v), 0xFFFF4020u);
}

TEST(VertexLighting, TheDeviceRefusesLightsItCannotUse) {
    RLight negative = Point(0, 0, 0, -1);
    RLight zero = Directional(0, 0, 0);
    EXPECT_FALSE(ValidLight(negative));
    EXPECT_FALSE(ValidLight(zero));
    EXPECT_TRUE(ValidLight(Point(0, 0, 0, 0)));
    EXPECT_TRUE(ValidLight(Directional(1, 0, 0)));
}

} // namespace
} // namespace quarrow::test
