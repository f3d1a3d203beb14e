// The ready-made effects: two systems of their own (below and above the instances) and the
// types of the twelve kinds, made on first use and set up anew by each call for its size,
// with speeds and lives scaled so that an effect lasts as long at any frame rate.
#pragma once

#include <cstdint>

namespace quarrow {

// Lives are divided and speeds multiplied by this: 1 at 30 steps per second or fewer.
double Effect_TimeFactor();
// Kinds 0 ... 11; sizes 0 small, 1 medium, 2 large (any other: medium). Other kinds do
// nothing.
void Effect_Create(bool above, int32_t kind, double x, double y, int32_t size, int32_t colour);
// Removes the particles of both effect systems.
void Effect_Clear();

} // namespace quarrow
