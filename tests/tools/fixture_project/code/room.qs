room_caption = "Second €"
