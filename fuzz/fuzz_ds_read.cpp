// The readers of the data structures' texts on arbitrary input. The first byte picks the kind
// (low bits) and whether the rest is taken as text as it stands or as the bytes the text
// stands for. A refused text must leave the structure as it was; an accepted one must write a
// text that reads back to itself, and the structure must still answer its usual questions.
#include "data/Support_Stream.h"
#include "script/Script_State.h"
#include "system/Support_Data_Structures.h"

#include <cstdlib>
#include <string>

using namespace quarrow;

namespace {

constexpr double kPrecision = 1e-8;

template <class T> std::string Text(const T& ds) {
    CStream s;
    ds.Write(s);
    return StreamToHex(s);
}

template <class T, class Read, class Use> void Check(const std::string& text, Read read, Use use) {
    T ds;
    use(ds); // something in it before the read
    const std::string before = Text(ds);
    if (!read(ds, text)) {
        if (Text(ds) != before) std::abort();
        return;
    }
    const std::string once = Text(ds);
    T again;
    if (!read(again, once) || Text(again) != once) std::abort();
    use(ds);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static CScriptState state; // the shuffles draw from its random generator
    const uint8_t selector = data[0];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!(selector & 0x80))
        text = StreamToHex(CStream(std::vector<uint8_t>(data + 1, data + size)));
    const RValue one(1.0), word("w");
    switch (selector % 6) {
    case 0:
        Check<CDS_Stack>(
            text, [](CDS_Stack& s, const std::string& t) { return s.Read(t); },
            [&](CDS_Stack& s) {
                s.Push(word);
                s.Pop();
                s.Push(one);
            });
        break;
    case 1:
        Check<CDS_Queue>(
            text, [](CDS_Queue& q, const std::string& t) { return q.Read(t); },
            [&](CDS_Queue& q) {
                q.Enqueue(word);
                q.Head();
                q.Tail();
                q.Dequeue();
                q.Enqueue(one);
            });
        break;
    case 2:
        Check<CDS_List>(
            text, [](CDS_List& l, const std::string& t) { return l.Read(t); },
            [&](CDS_List& l) {
                l.Add(word);
                l.Insert(1, one);
                l.FindIndex(one, kPrecision);
                if (l.Size() < 2000) l.Sort(true, kPrecision);
                l.Delete(0);
            });
        break;
    case 3:
        Check<CDS_Map>(
            text, [](CDS_Map& m, const std::string& t) { return m.Read(t); },
            [&](CDS_Map& m) {
                m.Add(word, one, kPrecision);
                m.Find(one, kPrecision);
                m.Previous(word, kPrecision);
                m.Next(one, kPrecision);
                m.Delete(word, kPrecision);
            });
        break;
    case 4:
        Check<CDS_Priority>(
            text, [](CDS_Priority& p, const std::string& t) { return p.Read(t); },
            [&](CDS_Priority& p) {
                p.Add(word, one);
                const int32_t lo = p.MinIndex(kPrecision);
                const int32_t hi = p.MaxIndex(kPrecision);
                if (lo < 0 || hi < 0 || lo >= p.Size() || hi >= p.Size()) std::abort();
                p.Remove(lo);
            });
        break;
    default:
        Check<CDS_Grid>(
            text, [](CDS_Grid& g, const std::string& t) { return g.Read(t); },
            [&](CDS_Grid& g) {
                if (g.Width() == 0) g.Resize(2, 2);
                if (g.Inside(1, 1)) g.Cell(1, 1).Combine(DSCombine::kAdd, word);
                if (int64_t(g.Width()) * g.Height() < 4096) g.Shuffle();
            });
        break;
    }
    return 0;
}
