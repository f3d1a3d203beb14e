// quarrow_bench FILE [RUNS]: runs the program FILE inside the process RUNS times (default 1)
// for one instance, printing its debug messages of the first run on standard output and the
// fastest run's processor time on standard error, as bench/run_lua.lua does for Lua.
//
// FILE is a program as `quarrow --run-script` takes it: one script, named after the file,
// called with the one argument "main" (so recursive programs call the file's own name).
#include "../tests/script/Script_TestHost.h"

#include "script/Code_Compile.h"
#include "script/Function_Table.h"
#include "script/Script_Main.h"
#include "script/Script_State.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

using namespace quarrow;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: quarrow_bench FILE [RUNS]\n";
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 2;
    }
    std::stringstream buffer;
    buffer << file.rdbuf();
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;

    CScriptState state(LanguageFunctions());
    std::string output;
    bool firstRun = true;
    state.debugHook = [&](const std::string& text) {
        if (firstRun) output += text + "\n";
    };
    TestHost host;
    SetInstanceHost(&host);
    CInstance* self = host.Add(0);
    const std::string name = std::filesystem::path(argv[1]).stem().string();
    const int index = AddScript(std::make_unique<CScript>(name, buffer.str()));
    if (!CompileScripts()) return 1;

    if (std::getenv("QUARROW_BENCH_DUMP")) {
        const CProgram& p = Script(index)->Code().Program();
        std::cerr << p.registers << " registers, " << p.locals << " locals\n";
        for (size_t i = 0; i < p.code.size(); ++i) {
            const RInstr& in = p.code[i];
            std::cerr << i << ": op " << int(in.op) << " sub " << int(in.sub) << " a " << in.a
                      << " b " << in.b << " c " << in.c << " k " << in.k << " id " << in.id
                      << " target " << in.target << " flags " << int(in.flags) << "\n";
        }
    }

    double best = 0;
    for (int i = 0; i < runs; ++i) {
        self->vars.Clear();
        InitGlobals();
        RValue args[kMaxArguments];
        args[0].SetString("main");
        RValue result;
        const std::clock_t start = std::clock();
        const bool ok = CallScript(state, index, self, self, args, 1, result);
        const double took = double(std::clock() - start) / CLOCKS_PER_SEC;
        if (!ok) {
            std::cerr << LastCodeError() << "\n";
            return 3;
        }
        firstRun = false;
        if (i == 0 || took < best) best = took;
    }
    std::cout << output;
    std::cerr << "run: " << int64_t(best * 1e6) << " us\n";
    return 0;
}
