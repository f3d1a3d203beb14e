/*
 * Wraps the std::chrono steady and system clocks, thread sleep and yield, and the reentrant
 * localtime_r.
 */
#include "platform/Platform_Clock.h"

#include <chrono>
#include <thread>

namespace quarrow::platform {

int64_t SteadyMicroseconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

uint64_t ClockTicks() {
    // Raw ticks in the clock's own period, unconverted, so only differences mean anything.
    return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
}

void SleepMicroseconds(int64_t us) {
    if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
}

void YieldThread() {
    std::this_thread::yield();
}

std::tm LocalNow(int* milliseconds) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    if (milliseconds) {
        const auto ms = duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
        *milliseconds = int(((ms % 1000) + 1000) % 1000);
    }
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

} // namespace quarrow::platform
