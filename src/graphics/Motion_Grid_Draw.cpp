// Drawing a motion planning grid: forbidden cells red, the others green.
#include "graphics/Function_Graphics.h"

#include "graphics/Graphics_Draw.h"
#include "script/Function_Args.h"
#include "world/Motion_Grid.h"
#include "world/Run_Global.h"

namespace quarrow {

namespace {

// Unknown grid ids draw nothing. Both colours carry the current draw alpha, and each cell gets its
// own rectangle.
void F_mp_grid_draw(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const CGrid* g = World().gridTable.Get(ArgInt(a, 0));
    if (!g) return;
    const double alpha = DrawState().alpha;
    // Colours are 0xBBGGRR words: 255 is full red, and 32768 is green at about half strength.
    const uint32_t red = Draw_ColorWord(255, alpha), green = Draw_ColorWord(32768, alpha);
    for (int32_t i = 0; i < g->hcells; ++i) {
        for (int32_t j = 0; j < g->vcells; ++j) {
            const uint32_t c = g->Cell(i, j) == kCellForbidden ? red : green;
            // Cell (i, j) starts at the grid's corner plus i widths and j heights. With left 0 and
            // cellwidth 16, column 2 spans x 32 to 48.
            const double x = double(g->left) + double(i) * g->cellwidth;
            const double y = double(g->top) + double(j) * g->cellheight;
            Draw_Rectangle(x, y, x + g->cellwidth, y + g->cellheight, {c, c, c, c}, false);
        }
    }
}

const RFunctionImpl kFunctions[] = {
    {"mp_grid_draw", F_mp_grid_draw},
};

} // namespace

// Exposes this file's name-to-function table.
std::span<const RFunctionImpl> GridDrawFunctions() {
    return kFunctions;
}

} // namespace quarrow
