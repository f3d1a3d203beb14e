var i, s;
s = 0;
for (i = 0; i < 3000000; i += 1) s = add(s, i);
return s;

#script add
return argument0 + argument1;
