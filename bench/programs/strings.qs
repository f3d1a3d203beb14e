// String building: appending to one string, making and comparing short ones.
var i, s, p, t, n;
s = "";
p = "xy";
n = 0;
for (i = 0; i < 1000000; i += 1) {
    s += p;
    t = p + "z";
    if (t == "xyz") n += 1;
}
show_debug_message("string of " + string(string_length(s)) + " bytes");
