// Compiles arbitrary text as a program and runs it against a small world of three instances.
// Loops are bounded so that an endless loop ends; recursion and nesting bound themselves.
#include "../tests/script/Script_TestHost.h"

#include "script/Code_Function.h"
#include "script/Function_Math.h"
#include "script/Function_Misc.h"
#include "script/Function_Table.h"

#include <string_view>

using namespace quarrow;

namespace {

void Identity(CInstance*, CInstance*, int argc, RValue& result, RValue* args) {
    if (argc > 0) result = args[0];
}

// A fresh state for each input, so that the same input runs the same way.
struct World {
    World() {
        RegisterFunction("f", Identity, -1);
        DebugMessageHook() = [](const std::string&) {};
        ErrorSettings().displayErrors = false;
        SetLoopBudget(20000);
        SetInstanceHost(&host);
        host.Add(0);
        host.Add(1);
        host.Add(2);
        AddScript(std::make_unique<CScript>("scr", "return scr2(argument0 - 1)"));
        AddScript(std::make_unique<CScript>("scr2", "if (argument0 > 0) return scr(argument0); "
                                                    "return argument1"));
        CompileScripts();
    }
    TestHost host;
    // The built-in functions too, so that arbitrary arguments reach the implemented ones.
    CScriptState state{LanguageFunctions()};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World world;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (bool expression : {false, true}) {
        CCode code(text, expression);
        if (!code.Compile()) continue;
        RValue result;
        CInstance* self = world.host.active[0].get();
        Execute(code, self, world.host.active[1].get(), result);
    }
    return 0;
}
