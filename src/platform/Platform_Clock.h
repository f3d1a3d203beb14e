// Time as the operating system keeps it: a monotonic clock, sleeping and the local date.
#pragma once

#include <cstdint>
#include <ctime>

namespace quarrow::platform {

// Microseconds of a monotonic clock from an arbitrary origin.
int64_t SteadyMicroseconds();
// Ticks of the same clock at its full resolution; only their change matters (seeds).
uint64_t ClockTicks();
// Sleeps at least `us` microseconds (nothing for 0 or less).
void SleepMicroseconds(int64_t us);
// Gives the rest of the time slice to other threads.
void YieldThread();
// The local date and time now; the milliseconds of the second in `milliseconds` when given.
std::tm LocalNow(int* milliseconds = nullptr);

} // namespace quarrow::platform
