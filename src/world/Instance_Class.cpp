#include "world/Instance_Class.h"

namespace quarrow {

void CInstance::ZeroFields() {
    *this = CInstance();
    // Then the fields that do not start at zero.
    sprite_index = 0;
    image_speed = 0;
    image_xscale = 0;
    image_yscale = 0;
    image_alpha = 0;
    image_blend = 0;
    mask_index = 0;
    gravity_direction = 0;
    visible = false;
    for (int32_t& a : alarm) a = 0;
    path_index = 0;
    path_scale = 0;
    timeline_index = 0;
    timeline_speed = 0;
}

} // namespace quarrow
