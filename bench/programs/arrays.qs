// Array fill and sum.
var k, i, s;
s = 0;
for (k = 0; k < 100; k += 1) {
    for (i = 0; i < 32000; i += 1) a[i] = i + k;
    for (i = 0; i < 32000; i += 1) s += a[i];
}
show_debug_message(s);
