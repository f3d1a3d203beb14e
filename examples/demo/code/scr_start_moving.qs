// scr_start_moving(speed): sets off in a random direction.
direction = random(360)
speed = argument0
