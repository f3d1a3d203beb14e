// ds_bench [N]: maps and lists of N entries (default a million) through the language's ds_
// functions beside Lua 5.4 tables doing the same work (bench/ds_vs_lua.lua, run as lua5.4 in
// the same run): each phase's processor time on both sides and the ratio ours / Lua. Both
// sides' checksums must agree.
#include "../tests/script/Script_TestHost.h"

#include "Bench_Format.h"
#include "script/Code_Compile.h"
#include "script/Function_Table.h"
#include "script/Script_Main.h"
#include "script/Script_State.h"
#include "system/Function_Data_Structures.h"
#include "system/System_State.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace quarrow;

namespace {

// One phase of the comparison; its name must match the first word of a line the Lua side prints,
// because that is how its timing and checksum are found.
struct RPhase {
    const char* name;
    std::string code; // N stands for the size
};

// The phases run in this order and share state through globals: map_find and map_delete use the
// map made by map_insert, map_find_string uses global.sm, and list_get, list_sort and list_delete
// use the list from list_add. Reordering them breaks the later phases. For N = 1000, map_find sums
// every stored value 0..999, giving 499500.
const std::vector<RPhase> kPhases = {
    {"map_insert", "var i, m; m = ds_map_create(); global.m = m;"
                   "for (i = 0; i < N; i += 1) ds_map_add(m, (i * 7919) mod N, i); return 0;"},
    {"map_find", "var i, m, s; m = global.m; s = 0;"
                 "for (i = 0; i < N; i += 1) s += ds_map_find_value(m, i); return s;"},
    {"map_delete", "var i, m; m = global.m;"
                   "for (i = 0; i < N; i += 1) ds_map_delete(m, i); return ds_map_size(m);"},
    {"map_insert_string",
     "var i, m; m = ds_map_create(); global.sm = m;"
     "for (i = 0; i < N; i += 1) ds_map_add(m, 'k' + string(i), i); return 0;"},
    {"map_find_string", "var i, m, s; m = global.sm; s = 0;"
                        "for (i = 0; i < N; i += 1) s += ds_map_find_value(m, 'k' + string(i));"
                        "return s;"},
    {"list_add", "var i, l; l = ds_list_create(); global.l = l;"
                 "for (i = 0; i < N; i += 1) ds_list_add(l, (i * 7919) mod 1000003); return 0;"},
    {"list_get", "var i, l, s; l = global.l; s = 0;"
                 "for (i = 0; i < N; i += 1) s += ds_list_find_value(l, i); return s;"},
    {"list_sort", "var l; l = global.l; ds_list_sort(l, 1);"
                  "return ds_list_find_value(l, 0) + ds_list_find_value(l, N - 1);"},
    {"list_delete",
     "var i, l; l = global.l;"
     "for (i = 0; i < N; i += 1) ds_list_delete(l, N - 1 - i); return ds_list_size(l);"},
    {"list_sort_random", "var i, l; l = ds_list_create();"
                         "for (i = 0; i < N; i += 1) ds_list_add(l, random(1));"
                         "ds_list_sort(l, 1); return 0;"},
};

// Nanoseconds per lookup of a present key in a map of n real keys, called directly.
double LookupNanoseconds(int64_t n) {
    // The keys are (i * 7919) % n. For the sizes main passes, 7919 shares no factor with n, so the
    // keys are exactly 0..n-1 and every lookup below finds a present key.
    CDS_Map map;
    for (int64_t i = 0; i < n; ++i)
        map.Add(RValue(double((i * 7919) % n)), RValue(double(i)), 1e-8);
    // The lookup count is fixed whatever n is, so only the map's size changes between calls.
    const int64_t lookups = 2000000;
    double sum = 0;
    const std::clock_t start = std::clock();
    for (int64_t i = 0; i < lookups; ++i) {
        const RValue key(double((i * 104729) % n));
        if (const RValue* v = map.Find(key, 1e-8)) sum += v->Real();
    }
    const double took = double(std::clock() - start) / CLOCKS_PER_SEC;
    // The sum is never negative, because every value is a non-negative index; the test only gives
    // the lookups a visible use.
    if (sum < 0) std::printf("impossible\n");
    // Seconds per lookup scaled to nanoseconds: 0.1 s over 2000000 lookups gives 50.
    return took / double(lookups) * 1e9;
}

// Returns the code with each free-standing N replaced by the decimal size, so for n = 1000, "i <
// N" becomes "i < 1000".
std::string WithSize(std::string code, int64_t n) {
    const std::string size = std::to_string(n);
    // The search resumes just past the replaced position; the inserted digits contain no N, so
    // nothing is replaced twice.
    for (size_t at = code.find('N'); at != std::string::npos; at = code.find('N', at + 1)) {
        // Only the free-standing N, never a letter of a name.
        const bool alone =
            (at == 0 || !std::isalnum(static_cast<unsigned char>(code[at - 1]))) &&
            (at + 1 == code.size() || !std::isalnum(static_cast<unsigned char>(code[at + 1])));
        if (alone) code.replace(at, 1, size);
    }
    return code;
}

} // namespace

int main(int argc, char** argv) {
    const int64_t n = argc > 1 ? std::atoll(argv[1]) : 1000000;
    // The LUA environment variable, when set, names the interpreter to run.
    const std::string lua = std::getenv("LUA") ? std::getenv("LUA") : "lua5.4";

    // Lua first, in its own process, so neither side runs in the other's memory.
    std::map<std::string, std::pair<double, std::string>> theirs;
    // QUARROW_BENCH_DIR is a string literal joined to its neighbours at compile time.
    const std::string command = lua + " " + QUARROW_BENCH_DIR "/ds_vs_lua.lua " + std::to_string(n);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        std::cerr << "cannot run " << command << "\n";
        return 2;
    }
    char line[256];
    // Each line holds a phase name, its time in microseconds and its checksum as text; the time is
    // kept in seconds.
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream in(line);
        std::string name, check;
        double us = 0;
        in >> name >> us >> check;
        theirs[name] = {us / 1e6, check};
    }
    // A nonzero exit or a phase count that differs from kPhases fails the run. The map collapses
    // repeated names, so repeats also fail the size check.
    if (pclose(pipe) != 0 || theirs.size() != kPhases.size()) {
        std::cerr << command << " failed\n";
        return 2;
    }

    // Scripts need the system state, a script state with the data-structure functions added, and
    // an instance host; the one instance serves as both self and other.
    CSystem system;
    RFunctionFamilies families = LanguageFunctions();
    families.push_back({"Function_Data_Structures", DataStructureFunctions()});
    CScriptState state(families);
    TestHost host;
    SetInstanceHost(&host);
    CInstance* self = host.Add(0);
    std::vector<int> scripts;
    for (const RPhase& p : kPhases)
        scripts.push_back(AddScript(std::make_unique<CScript>(p.name, WithSize(p.code, n))));
    // All phases compile together before the globals are initialised and any phase runs.
    if (!CompileScripts()) {
        std::cerr << LastCodeError() << "\n";
        return 1;
    }
    InitGlobals();

    std::printf("%-18s %12s %12s %8s   (N = %lld)\n", "phase", "ours s", "lua s", "ratio",
                static_cast<long long>(n));
    int status = 0;
    for (size_t i = 0; i < kPhases.size(); ++i) {
        RValue args[kMaxArguments];
        RValue result;
        // clock() measures processor time, matching what the Lua side reports.
        const std::clock_t start = std::clock();
        if (!CallScript(state, scripts[i], self, self, args, 0, result)) {
            std::cerr << LastCodeError() << "\n";
            return 3;
        }
        const double ours = double(std::clock() - start) / CLOCKS_PER_SEC;
        const auto& [lua_s, check] = theirs[kPhases[i].name];
        char buf[64];
        // The shortest text form of the result is compared with Lua's checksum as a string, so
        // 499500 must print as "499500" on both sides.
        const std::string mine(buf, std::to_chars(buf, buf + sizeof buf, result.Real()).ptr);
        // The random list's values differ between the two generators; its sum is not compared.
        const bool same = std::string(kPhases[i].name) == "list_sort_random" || check == mine;
        // A mismatch marks the exit status but the remaining phases still run.
        if (!same) status = 1;
        std::printf("%-18s %12s %12s %8s%s\n", kPhases[i].name, bench::Fixed(ours, 3).c_str(),
                    bench::Fixed(lua_s, 3).c_str(), bench::Fixed(ours / lua_s, 2).c_str(),
                    same ? "" : ("   checksum differs: " + mine + " vs " + check).c_str());
    }
    // These lookups call the map directly, with no script in between.
    std::printf("\nmap lookup, called directly (ns per lookup by size):");
    for (int64_t size : {1000, 10000, 100000, 1000000})
        std::printf(" %lld: %s", static_cast<long long>(size),
                    bench::Fixed(LookupNanoseconds(size), 0).c_str());
    std::printf("\n");
    // The exit status is 0 when every checksum agreed and 1 otherwise; earlier returns use 2 for a
    // Lua failure, 1 for a compile error and 3 for a failed script call.
    return status;
}
