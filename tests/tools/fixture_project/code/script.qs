// doubles its argument
var n;
n = argument0;
return n + n // “twice”
