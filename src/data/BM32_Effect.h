// Transparency treatments of loaded images, applied in this order when a loader asks for
// them: colour key, smooth edges, colour bleeding.
#pragma once

#include "data/BM32_Bitmap.h"

#include <cstdint>

namespace quarrow {

// Over the size both images share, each alpha is multiplied by (red + green + blue) / 765 of
// the other image's pixel at the same place (integer division), so a grey picture acts as a
// mask.
void AlphaFromImage(TBitmap32& img, const TBitmap32& other);

// Every pixel whose red, green and blue (and alpha too when `compareAlpha`) each differ from
// `from` by at most `tolerance` takes the colour of `to`, and its alpha when `setAlpha`.
void ReplaceColor(TBitmap32& img, uint32_t from, uint32_t to, int32_t tolerance, bool compareAlpha,
                  bool setAlpha);

// The bottom-left pixel's colour is the key: matching pixels get that colour with alpha 0.
void MakeTransparent(TBitmap32& img, int32_t tolerance = 0);

// Each alpha-0 pixel, in row order, takes 32 of alpha from every pixel of its 3 x 3
// neighbourhood that still has at least 32.
void SmoothEdges(TBitmap32& img);

// Each alpha-0 pixel takes the colour of its first visible neighbour (left, right, above,
// below) and stays transparent, so filtering at the edges does not pull in dark fringes.
void ColorBleed(TBitmap32& img);

} // namespace quarrow
