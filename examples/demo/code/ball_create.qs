scr_start_moving(4)
image_speed = 0.25
alarm[0] = room_speed
