#include "platform/Platform_Clock.h"

#include <chrono>
#include <thread>

namespace quarrow::platform {

int64_t SteadyMicroseconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

uint64_t ClockTicks() {
    return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
}

void SleepMicroseconds(int64_t us) {
    if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
}

void YieldThread() {
    std::this_thread::yield();
}

std::tm LocalNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

} // namespace quarrow::platform
