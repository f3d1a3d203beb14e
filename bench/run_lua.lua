-- lua5.4 run_lua.lua FILE [RUNS]: runs the program FILE RUNS times (default 1), prints its
-- output once and the fastest run's processor time on standard error, as quarrow_bench does.
local file, runs = arg[1], tonumber(arg[2]) or 1
local chunk = assert(loadfile(file))
local best
local print_once = print
for i = 1, runs do
  if i > 1 then print = function() end end
  local start = os.clock()
  chunk()
  local took = os.clock() - start
  if not best or took < best then best = took end
end
print = print_once
io.stderr:write(string.format("run: %d us\n", math.floor(best * 1e6)))
