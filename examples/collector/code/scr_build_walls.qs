// The yard: a border of walls, a row of blocks across the middle with gaps, and two pillars.
var i;
for (i = 0; i < room_width; i += 16) {
    instance_create(i, 16, obj_wall)
    instance_create(i, room_height - 16, obj_wall)
}
for (i = 32; i < room_height - 16; i += 16) {
    instance_create(0, i, obj_wall)
    instance_create(room_width - 16, i, obj_wall)
}
for (i = 64; i < room_width - 64; i += 16) {
    if (i < 144 || i > 160) instance_create(i, 128, obj_wall)
}
instance_create(80, 64, obj_wall)
instance_create(224, 176, obj_wall)
