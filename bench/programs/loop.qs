// A numeric loop.
var i, s;
s = 0;
for (i = 0; i < 10000000; i += 1) {
    s += i mod 7 * 2;
}
show_debug_message(s);
