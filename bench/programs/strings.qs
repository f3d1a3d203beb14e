var i, s, p, t, n;
s = "";
p = "xy";
n = 0;
for (i = 0; i < 1000000; i += 1) {
    s += p;
    t = p + "z";
    if (t == "xyz") n += 1;
}
return s;
