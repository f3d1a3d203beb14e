// A small stand-in for the world: instances with ids, objects and a destroyed flag, in one
// active list. The language's tests run code against it.
#pragma once

#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Host.h"
#include "script/Constant_Main.h"
#include "script/Function_Table.h"
#include "script/Script_Main.h"
#include "script/Script_State.h"
#include "script/Variable_Class.h"
#include "script/Variable_Main.h"

#include <charconv>
#include <memory>
#include <string>
#include <vector>

namespace quarrow {

class CInstance {
  public:
    int id = 0;
    int object = 0;
    bool destroyed = false;
    CVariableList vars;
};

class TestHost : public IInstanceHost {
  public:
    CVariableList& Variables(CInstance* inst) override { return inst->vars; }
    bool IsDestroyed(CInstance* inst) override { return inst->destroyed; }
    int ActiveCount() override { return int(active.size()); }
    CInstance* ActiveAt(int i) override {
        return i >= 0 && size_t(i) < active.size() ? active[size_t(i)].get() : nullptr;
    }
    CInstance* FindInstance(int id) override {
        for (auto& p : active)
            if (p->id == id) return p.get();
        return nullptr;
    }
    // Object 1 is the parent of object 2: its family holds the instances of both.
    int FamilyCount(int object) override { return int(Family(object).size()); }
    CInstance* FamilyAt(int object, int i) override {
        std::vector<CInstance*> f = Family(object);
        return i >= 0 && size_t(i) < f.size() ? f[size_t(i)] : nullptr;
    }

    CInstance* Add(int object) {
        auto p = std::make_unique<CInstance>();
        p->id = nextId++;
        p->object = object;
        active.push_back(std::move(p));
        return active.back().get();
    }

    std::vector<std::unique_ptr<CInstance>> active;
    int nextId = 100001;

  private:
    std::vector<CInstance*> Family(int object) {
        std::vector<CInstance*> f;
        for (auto& p : active)
            if (p->object == object || (object == 1 && p->object == 2)) f.push_back(p.get());
        return f;
    }
};

// Shortest text of a real; strings in double quotes.
inline std::string FormatValue(const RValue& v) {
    if (v.IsString()) return "\"" + std::string(v.Str()) + "\"";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v.Real());
    return std::string(buf, r.ptr);
}

// Readable form of a message: carriage returns shown as "|".
inline std::string Flat(std::string s) {
    for (char& c : s)
        if (c == '\r') c = '|';
    return s;
}

} // namespace quarrow
