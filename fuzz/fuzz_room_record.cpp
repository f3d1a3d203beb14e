// The saved-game record of a run-time room, instances and their variables included, on
// arbitrary bytes; a record that reads must write back to the bytes it was read from.
#include "data/Support_Stream.h"
#include "world/Room_Class.h"

#include <cstdlib>

using namespace quarrow;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CStream s(std::vector<uint8_t>(data, data + size));
    CRunRoom room;
    try {
        if (!room.Read(s)) return 0;
    } catch (const StreamError&) {
        return 0;
    }
    CStream out;
    room.Write(out);
    CStream again(out.Bytes());
    CRunRoom copy;
    if (!copy.Read(again)) std::abort();
    CStream twice;
    copy.Write(twice);
    if (twice.Bytes() != out.Bytes()) std::abort();
    return 0;
}
