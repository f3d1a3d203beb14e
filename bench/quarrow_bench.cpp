// quarrow_bench FILE [RUNS]: compiles FILE and runs it RUNS times (default 1) for one instance,
// printing the result on standard output and the fastest run's processor time on standard
// error.
//
// FILE holds the main program, then any number of scripts, each starting at a line
// "#script NAME"; the scripts may call each other and the main program may call them.
#include "../tests/script/Script_TestHost.h"

#include "script/Code_Compile.h"
#include "script/Function_Table.h"
#include "script/Script_State.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

using namespace quarrow;

namespace {

// The main program and the scripts of a benchmark file.
struct Program {
    std::string main;
    std::vector<std::pair<std::string, std::string>> scripts;
};

Program Split(const std::string& text) {
    Program p;
    std::string* into = &p.main;
    std::istringstream in(text);
    std::string line;
    const std::string mark = "#script ";
    while (std::getline(in, line)) {
        if (line.rfind(mark, 0) == 0) {
            p.scripts.emplace_back(line.substr(mark.size()), std::string());
            into = &p.scripts.back().second;
            continue;
        }
        *into += line;
        *into += '\n';
    }
    return p;
}

// Integral reals print as integers so the output matches the Lua programs'.
std::string Describe(const RValue& v) {
    if (v.IsString()) return "string of " + std::to_string(v.Str().size()) + " bytes";
    double d = v.Real();
    if (d == double(int64_t(d)) && d > -9e15 && d < 9e15) return std::to_string(int64_t(d));
    return FormatValue(v);
}

} // namespace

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
    const Program program = Split(buffer.str());
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;

    CScriptState state(LanguageFunctions());
    TestHost host;
    SetInstanceHost(&host);
    CInstance* self = host.Add(0);
    for (const auto& [name, text] : program.scripts)
        AddScript(std::make_unique<CScript>(name, text));
    if (!CompileScripts()) return 1;
    std::string error;
    auto code = CompileCode(program.main, false, &error);
    if (!code) {
        std::cerr << error << "\n";
        return 1;
    }

    if (std::getenv("QUARROW_BENCH_DUMP")) {
        const CProgram& p = (program.scripts.empty() || !std::getenv("QUARROW_BENCH_SCRIPT"))
                                ? code->Program()
                                : Script(0)->Code().Program();
        std::cerr << p.registers << " registers, " << p.locals << " locals\n";
        for (size_t i = 0; i < p.code.size(); ++i) {
            const RInstr& in = p.code[i];
            std::cerr << i << ": op " << int(in.op) << " sub " << int(in.sub) << " a " << in.a
                      << " b " << in.b << " c " << in.c << " k " << in.k << " id " << in.id
                      << " target " << in.target << " flags " << int(in.flags) << "\n";
        }
    }

    double best = 0;
    RValue result;
    for (int i = 0; i < runs; ++i) {
        self->vars.Clear();
        InitGlobals();
        result = RValue();
        const std::clock_t start = std::clock();
        bool ok = Execute(*code, self, self, result);
        const double took = double(std::clock() - start) / CLOCKS_PER_SEC;
        if (!ok) {
            std::cerr << LastCodeError() << "\n";
            return 3;
        }
        if (i == 0 || took < best) best = took;
    }
    std::cout << Describe(result) << "\n";
    std::cerr << "run: " << int64_t(best * 1e6) << " us\n";
    return 0;
}
