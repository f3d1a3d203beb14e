/*
 * Keeps one headless device for the whole test process, created on first request and released by a
 * test environment's teardown before static destruction. RestoreDefaults returns that device's
 * states, target and size to their defaults for each test.
 */
#include "Device_Fixture.h"

namespace quarrow::test {

namespace {

struct SharedDevice {
    std::unique_ptr<Device> device;
    std::string error;
    bool tried = false;
};

SharedDevice& Shared() {
    static SharedDevice shared;
    return shared;
}

// Ends the shared device while the process is still whole, before static destruction.
class DeviceEnvironment : public ::testing::Environment {
  public:
    void TearDown() override { Shared().device.reset(); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);

} // namespace

Device* SharedHeadlessDevice(std::string& error) {
    SharedDevice& s = Shared();
    // Creation is tried only once: a failure is remembered, and its error is handed to every later
    // caller instead of being retried.
    if (!s.tried) {
        s.tried = true;
        // 16 x 12 is only the starting size, because RestoreDefaults resizes the back buffer
        // through Reset.
        s.device = CreateHeadlessDevice(16, 12, s.error);
    }
    error = s.error;
    return s.device.get();
}

void RestoreDefaults(Device& d, int32_t w, int32_t h, bool depthBuffer) {
    d.SetRenderTarget(0);
    EXPECT_TRUE(d.Reset(w, h, depthBuffer));
    for (uint32_t i = 0; i < uint32_t(ERenderState::Count); ++i)
        d.SetRenderState(ERenderState(i), DefaultRenderState(ERenderState(i)));
    for (uint32_t i = 0; i < uint32_t(ETextureState::Count); ++i)
        d.SetTextureState(ETextureState(i), DefaultTextureState(ETextureState(i)));
    for (ETransform t : {ETransform::World, ETransform::View, ETransform::Projection})
        d.SetTransform(t, RMatrix::Identity());
    // All eight light slots, 0 to 7, are switched off.
    for (uint32_t i = 0; i < 8; ++i) d.LightEnable(i, false);
    d.SetTexture(0);
}

} // namespace quarrow::test
