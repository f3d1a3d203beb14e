// The heads-up display: a translucent panel, the title with a shadow, the bounce count and
// a bar that shows how far right the ball is.
var l, t;
l = 24
t = 4
draw_set_alpha(0.6)
draw_rectangle_color(l, t, l + 146, t + 42, c_black, c_black, c_navy, c_navy, false)
draw_set_alpha(1)
draw_set_color(c_white)
draw_rectangle(l, t, l + 146, t + 42, true)
draw_set_font(fnt_hud)
draw_set_halign(fa_left)
draw_text_color(l + 7, t + 5, "Quarrow demo", c_black, c_black, c_black, c_black, 0.5)
draw_text_color(l + 6, t + 4, "Quarrow demo", c_yellow, c_yellow, c_orange, c_orange, 1)
draw_text(l + 6, t + 20, "bounces: " + string(global.bounces))
draw_healthbar(l + 76, t + 24, l + 140, t + 32, obj_ball.x / room_width * 100, c_black, c_red, c_lime, 0, true, true)
