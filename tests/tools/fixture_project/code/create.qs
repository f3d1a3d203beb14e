hp = 10
name = "Zoë"
