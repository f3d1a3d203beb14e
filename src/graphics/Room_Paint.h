// The pixels of room drawing: background layers tiled over the drawn rectangle, tiles as
// parts of their backgrounds, the sprites of instances without a draw event and the custom
// cursor, all drawn with the display's device at the depth room drawing gives.
#pragma once

#include "graphics/Room_Draw.h"

namespace quarrow {

// A painter with the layer, tile, sprite and cursor hooks filled.
RRoomPainter Room_Painter();

// The painter the screen is drawn with, the current display state's: the hooks the other
// units add (caption), and Room_Painter's and the particle systems' where they are unset.
RRoomPainter& Screen_Painter();

// Draws the current room into the display's device with Screen_Painter; nothing without a
// device.
void Screen_DrawRoom();

} // namespace quarrow
