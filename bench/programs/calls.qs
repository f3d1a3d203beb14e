// Many small script calls. The file is the script `calls`: called with two numbers it adds
// them; run from the command line (a string argument) it calls itself three million times.
if (is_real(argument0)) return argument0 + argument1;
var i, s;
s = 0;
for (i = 0; i < 3000000; i += 1) s = calls(s, i);
show_debug_message(s);
