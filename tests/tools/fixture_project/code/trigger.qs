return y > room_height - 10
