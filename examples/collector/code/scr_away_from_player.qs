// Moves the calling instance to a random free place at least 64 pixels from the ship.
var tries;
for (tries = 0; tries < 20; tries += 1) {
    move_random(16, 16)
    if (distance_to_object(obj_player) >= 64) exit
}
