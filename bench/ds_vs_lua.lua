-- lua5.4 ds_vs_lua.lua N: the work of ds_bench's phases done with Lua tables, each phase's
-- processor time and checksum on one line: "NAME MICROSECONDS CHECKSUM".
local n = tonumber(arg[1]) or 1000000
local clock = os.clock
local function phase(name, f)
  local start = clock()
  local check = f()
  print(string.format("%s %d %.17g", name, math.floor((clock() - start) * 1e6), check))
end

local map, smap, list
phase("map_insert", function()
  map = {}
  for i = 0, n - 1 do map[(i * 7919) % n] = i end
  return 0
end)
phase("map_find", function()
  local s = 0
  for i = 0, n - 1 do s = s + map[i] end
  return s
end)
phase("map_delete", function()
  for i = 0, n - 1 do map[i] = nil end
  return next(map) == nil and 0 or 1
end)
phase("map_insert_string", function()
  smap = {}
  for i = 0, n - 1 do smap["k" .. i] = i end
  return 0
end)
phase("map_find_string", function()
  local s = 0
  for i = 0, n - 1 do s = s + smap["k" .. i] end
  return s
end)
phase("list_add", function()
  list = {}
  for i = 0, n - 1 do list[#list + 1] = (i * 7919) % 1000003 end
  return 0
end)
phase("list_get", function()
  local s = 0
  for i = 0, n - 1 do s = s + list[i + 1] end
  return s
end)
phase("list_sort", function()
  table.sort(list)
  return list[1] + list[n]
end)
phase("list_delete", function()
  for i = 0, n - 1 do table.remove(list) end
  return #list
end)
phase("list_sort_random", function()
  list = {}
  for i = 0, n - 1 do list[#list + 1] = math.random() end
  table.sort(list)
  return 0
end)
