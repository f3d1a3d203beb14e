local a = {}
local s = 0
for k = 0, 99 do
  for i = 0, 31999 do a[i] = i + k end
  for i = 0, 31999 do s = s + a[i] end
end
print(s)
