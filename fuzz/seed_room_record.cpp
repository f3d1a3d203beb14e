// Writes the seed corpus of fuzz_room_record: rooms written by the record's own writer, with
// instances in both lists, variables of every shape and tiles.
#include "data/Support_Stream.h"
#include "script/Variable_Main.h"
#include "world/Room_Class.h"

#include <fstream>
#include <string>

using namespace quarrow;

// No selector byte is written, because fuzz_room_record reads its whole input as the record.
static void Save(const std::string& path, const CStream& s) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(s.Bytes().data()), std::streamsize(s.Size()));
}

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string dir = argv[1];
    CRunRoom empty;
    CStream s;
    // An empty room gives the smallest record the writer makes.
    empty.Write(s);
    Save(dir + "/empty", s);

    CRunRoom full;
    full.caption = "Seed";
    // View 3 follows 100001, the value passed to the first instance's Create call.
    full.views[3].follow = 100001;
    full.tiles.push_back(RTile{1, 2, 0, 3, 4, 5, 6, 7, 10000001, 1.5, 2.5, 255, 0.5, false});
    for (int i = 0; i < 3; ++i) {
        auto inst = std::make_unique<CInstance>();
        inst->Create(i * 10, 5, 100001 + i, i);
        inst->creationCode = "x = 1";
        // Each instance carries a number at index 0 that differs per instance, plus a text value
        // under a second argument of 32001.
        inst->variables.SetValue(kFirstUserVariable + i, 0, RValue(double(i)));
        inst->variables.SetValue(kFirstUserVariable + 7, 32001, RValue("text"));
        inst->deactivated = i == 1;
        full.Append(std::move(inst));
    }
    // ApplyActivation is called only after every instance has been appended, so that instance 1's
    // deactivated flag takes effect before writing and the record holds instances in both lists.
    full.ApplyActivation();
    CStream f;
    full.Write(f);
    Save(dir + "/full", f);
    return 0;
}
