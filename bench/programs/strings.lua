local parts = {}
local p = "xy"
local n = 0
for i = 0, 999999 do
  parts[#parts + 1] = p
  local t = p .. "z"
  if t == "xyz" then n = n + 1 end
end
local s = table.concat(parts)
print("string of " .. #s .. " bytes")
