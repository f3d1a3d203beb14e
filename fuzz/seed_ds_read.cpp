// Writes the seed corpus of fuzz_ds_read: one text of each kind written by the structures
// themselves, as the bytes the text stands for behind the kind's selector.
#include "data/Support_Stream.h"
#include "system/Support_Data_Structures.h"

#include <fstream>
#include <string>

using namespace quarrow;

namespace {

// Writes the selector byte and then the stream's raw bytes. fuzz_ds_read keeps bytes 1 onward as
// raw bytes whenever bit 0x80 of the selector is clear, so selectors 0 to 5 reach the matching
// case of its `selector % 6` switch.
void Save(const std::string& path, uint8_t selector, const CStream& s) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.put(char(selector));
    f.write(reinterpret_cast<const char*>(s.Bytes().data()), std::streamsize(s.Size()));
}

// Writes the structure into a fresh stream and saves that stream under the given selector.
template <class T> void Save(const std::string& path, uint8_t selector, const T& ds) {
    CStream s;
    ds.Write(s);
    Save(path, selector, s);
}

} // namespace

int main(int argc, char** argv) {
    // The only argument is the folder the seeds go into; any other count exits with 2.
    if (argc != 2) return 2;
    const std::string dir = argv[1];
    const double p = 1e-8;
    CDS_Stack stack;
    stack.Push(RValue(1.5));
    stack.Push(RValue("text"));
    Save(dir + "/stack", 0, stack);
    CDS_Queue queue;
    for (int i = 0; i < 20; ++i) queue.Enqueue(RValue(double(i)));
    // Twenty values go in and one comes out, which leaves 19 in the queue.
    queue.Dequeue();
    Save(dir + "/queue", 1, queue);
    CDS_List list;
    list.Add(RValue("b"));
    list.Add(RValue(2.0));
    // This value differs from 1.0 by less than the 1e-8 precision that the fuzzer's list and map
    // calls use.
    list.Add(RValue(1.0 + 0.5e-8));
    Save(dir + "/list", 2, list);
    CDS_Map map;
    map.Add(RValue(3.0), RValue("three"), p);
    map.Add(RValue("key"), RValue(4.0), p);
    // Key 3.0 is added a second time, so the map's text is whatever the map makes of a repeated
    // key.
    map.Add(RValue(3.0), RValue("again"), p);
    Save(dir + "/map", 3, map);
    CDS_Priority prio;
    prio.Add(RValue("a"), RValue(2.0));
    prio.Add(RValue("b"), RValue(-1.0));
    Save(dir + "/priority", 4, prio);
    CDS_Grid grid;
    // Only cells (1,1) and (2,0) of the 3 by 2 grid are set; the rest stay as Resize left them.
    grid.Resize(3, 2);
    grid.Cell(1, 1).Combine(DSCombine::kSet, RValue("cell"));
    grid.Cell(2, 0).Combine(DSCombine::kSet, RValue(9.0));
    Save(dir + "/grid", 5, grid);
    return 0;
}
