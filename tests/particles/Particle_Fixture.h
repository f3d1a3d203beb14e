// Particles driven through the script functions: a started fixture game with one caller
// instance whose variables hold the ids, a display state of the test's own, and a random
// generator seeded the same way every time. The drawing tests add the headless device.
#pragma once

#include "Paint_Fixture.h"

#include "graphics/Particle_Main.h"
#include "script/Function_Math.h"

#include <string>
#include <vector>

namespace quarrow::test {

class ParticleTest : public PaintTest {
  protected:
    void SetUp() override {
        PaintTest::SetUp();
        if (IsSkipped()) return;
        caller_ = AddObject("caller");
        Start();
        self = Place(caller_);
        SetRandomSeed(12345);
    }
    RValue Do(const std::string& code) { return Run(self, code); }
    double Num(const std::string& expr) { return Do("return " + expr).Real(); }
    // The system whose id is in the caller's variable `name`.
    RParticleSystem& Sys(const std::string& name = "ps") {
        RParticleSystem* s = PartSystem_Get(int32_t(Num(name)));
        EXPECT_TRUE(s);
        static RParticleSystem none;
        return s ? *s : none;
    }
    std::vector<RParticle>& Parts(const std::string& name = "ps") { return Sys(name).particles; }
    bool ErrorsContain(const std::string& text) const {
        for (const std::string& e : errors)
            if (e.find(text) != std::string::npos) return true;
        return false;
    }
    // The next value of the game's generator after `seed`, as [0, 1).
    static double Next(uint32_t& seed) {
        seed = seed * 134775813u + 1u;
        return seed / 4294967296.0;
    }

    CInstance* self = nullptr;

  private:
    int caller_ = -1;
};

} // namespace quarrow::test
