// The data structures: their exact text forms, readers that refuse what does not fit, the
// functions scripts call with their edge cases, and the fast searches and sort checked against
// the plain walks they stand for.
#include "data/Support_Stream.h"
#include "script/Code_Error.h"
#include "script/Function_Math.h"
#include "script/Script_State.h"
#include "system/Function_Data_Structures.h"
#include "system/System_State.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace quarrow;

namespace {

// Serialises any structure through its Write into a CStream and returns the stream as hexadecimal,
// the same text form the Read methods take. The tests use it both for golden comparisons and as
// input for another structure's Read.
template <class T> std::string Hex(const T& ds) {
    CStream s;
    ds.Write(s);
    return StreamToHex(s);
}

// Hexadecimal of one stored value.
std::string Real(const char* bytes) {
    // As the golden cases lay it out, a stored value is a type word, eight bytes of real, then a
    // string length and the characters. A real has type word zero and length zero, so only its
    // eight real bytes are passed in.
    return std::string("00000000") + bytes + "00000000";
}
// kZero is the stored form of 0.0 and kOne that of 1.0. The queue case uses kZero to fill array
// slots that hold no item.
const std::string kZero = Real("0000000000000000");
const std::string kOne = Real("000000000000F03F");

// Concatenates n copies of s; an n of zero or less gives an empty string.
std::string Rep(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(DataStructureText, GoldenFormsAndRoundTrips) {
    CDS_Stack stack;
    // The empty stack pins the shortest text: the stack's version word and a zero count.
    CDS_Stack emptyStack;
    stack.Push(RValue(2.5));
    stack.Push(RValue("ab"));

    CDS_Queue queue;
    queue.Enqueue(RValue(1.0));
    queue.Enqueue(RValue(2.0));
    // Dequeuing one of two items leaves the dequeued 1.0 in the array with the head moved to 1.
    // The text below must therefore carry that slot and that head index, not just the live item.
    queue.Dequeue();

    CDS_List list;
    list.Add(RValue(3.0));
    list.Add(RValue("a"));

    CDS_Map map;
    map.Add(RValue(1.0), RValue("x"), 1e-8);

    CDS_Priority prio;
    prio.Add(RValue("v"), RValue(5.0));

    CDS_Grid grid;
    ASSERT_TRUE(grid.Resize(1, 2));
    grid.Cell(0, 0).Combine(DSCombine::kSet, RValue(7.0));
    grid.Cell(0, 0).Combine(DSCombine::kSet, RValue("s")); // keeps the 7 beside the text

    struct Case {
        const char* name;
        std::string hex;
        std::string expected;
    };
    // Every expected text starts with the kind's version word. Stack, list, map and priority then
    // give a count and their stored values. The queue gives its tail index, head index and array
    // length, then every array slot. The grid gives width and height, then its cells. For example,
    // the queue reads tail 2, head 1, length 16, then 1.0, 2.0 and fourteen zero slots.
    const std::vector<Case> cases = {
        {"empty stack", Hex(emptyStack), "6500000000000000"},
        {"stack", Hex(stack),
         "6500000002000000" + Real("0000000000000440") + "01000000" + "0000000000000000" +
             "02000000" + "6162"},
        {"queue", Hex(queue),
         "C9000000020000000100000010000000" + kOne + Real("0000000000000040") + Rep(kZero, 14)},
        {"list", Hex(list),
         "2D01000002000000" + Real("0000000000000840") + "01000000" + "0000000000000000" +
             "01000000" + "61"},
        {"map", Hex(map),
         "9101000001000000" + kOne + "01000000" + "0000000000000000" + "01000000" + "78"},
        {"priority", Hex(prio),
         "F501000001000000" + Real("0000000000001440") + "01000000" + "0000000000000000" +
             "01000000" + "76"},
        {"grid", Hex(grid),
         "590200000100000002000000" + std::string("01000000") + "0000000000001C40" + "01000000" +
             "73" + kZero},
    };
    // The case name is printed on failure, so the message says which kind's layout moved.
    for (const Case& c : cases) EXPECT_EQ(c.hex, c.expected) << c.name;

    CDS_Stack stack2;
    CDS_Queue queue2;
    CDS_List list2;
    CDS_Map map2;
    CDS_Priority prio2;
    CDS_Grid grid2;
    // Each golden text is read into a fresh structure. Writing that structure again must give the
    // same text byte for byte.
    EXPECT_TRUE(stack2.Read(Hex(stack)));
    EXPECT_TRUE(queue2.Read(Hex(queue)));
    EXPECT_TRUE(list2.Read(Hex(list)));
    EXPECT_TRUE(map2.Read(Hex(map)));
    EXPECT_TRUE(prio2.Read(Hex(prio)));
    EXPECT_TRUE(grid2.Read(Hex(grid)));
    EXPECT_EQ(Hex(stack2), Hex(stack));
    EXPECT_EQ(Hex(queue2), Hex(queue));
    // The head index survives the round trip, so Read restores the array position as well as the
    // live items.
    EXPECT_EQ(queue2.HeadIndex(), 1);
    EXPECT_EQ(Hex(list2), Hex(list));
    EXPECT_EQ(Hex(map2), Hex(map));
    EXPECT_EQ(Hex(prio2), Hex(prio));
    EXPECT_EQ(Hex(grid2), Hex(grid));
    // The grid cell's stored real stays in the text, but the value read back is still the string.
    EXPECT_EQ(grid2.Cell(0, 0).Value().Str(), "s");
    // Lower-case digits read as well.
    CDS_Stack lower;
    std::string text = Hex(stack);
    // Lowercases the whole text, hex letters included, before reading it.
    for (char& ch : text) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(lower.Read(text));
    EXPECT_EQ(Hex(lower), Hex(stack));
}

TEST(DataStructureText, LargeStructuresRoundTrip) {
    CDS_Map map;
    CDS_List list;
    std::mt19937 rng(7);
    // Keys come from 500 strings and 2000 reals over 3000 adds, so many keys repeat. The size
    // check of 3000 below shows that every duplicate is kept as its own entry and survives the
    // text.
    for (int i = 0; i < 3000; ++i) {
        RValue key =
            (i % 3 == 0) ? RValue("k" + std::to_string(rng() % 500)) : RValue(double(rng() % 2000));
        map.Add(key, RValue(double(i)), 1e-8);
        list.Add(key);
    }
    CDS_Map map2;
    CDS_List list2;
    ASSERT_TRUE(map2.Read(Hex(map)));
    ASSERT_TRUE(list2.Read(Hex(list)));
    EXPECT_EQ(Hex(map2), Hex(map));
    EXPECT_EQ(Hex(list2), Hex(list));
    EXPECT_EQ(map2.Size(), 3000);
}

// Each malformed text is given to a structure that already holds something; it must refuse
// and keep it.
TEST(DataStructureText, MalformedTextsLeaveTheStructure) {
    // A complete stored real, used to build texts that stay valid up to the one fault each case
    // names.
    const std::string value = kOne;
    struct Case {
        const char* name;
        std::string text;
    };
    // Prepends the kind's version word, so a case differs from a valid text only where its name
    // says.
    auto withVersion = [](const char* version, const std::string& rest) {
        return std::string(version) + rest;
    };
    // "other kind" carries another structure's version word. "huge count" declares the largest
    // positive 32-bit count with one value after it, so the count must be checked against the text
    // that follows. For the queue the three words are tail, head and array length, and the cases
    // break 0 ≤ head ≤ tail ≤ length or give fewer values than the length. "cell count overflows"
    // uses a width and height whose product exceeds int32.
    const std::vector<std::pair<std::string, std::vector<Case>>> kinds = {
        {"stack",
         {{"empty text", ""},
          {"other kind", "2D01000000000000"},
          {"count past the end", withVersion("65000000", "02000000" + value)},
          {"huge count", withVersion("65000000", "FFFFFF7F" + value)},
          {"negative count", withVersion("65000000", "FFFFFFFF")},
          {"cut in a value", withVersion("65000000", "01000000" + value.substr(0, 20))},
          {"string past the end",
           withVersion("65000000",
                       "0100000001000000" + std::string(16, '0') + "05000000" + "6162")}}},
        {"queue",
         {{"other kind", "6500000000000000"},
          {"head after tail",
           withVersion("C9000000", "0100000002000000" + std::string("02000000") + value + value)},
          {"tail past the items",
           withVersion("C9000000", "0300000000000000" + std::string("02000000") + value + value)},
          {"negative head",
           withVersion("C9000000", "01000000FFFFFFFF" + std::string("02000000") + value + value)},
          {"items past the end",
           withVersion("C9000000", "0000000000000000" + std::string("03000000") + value)}}},
        {"list",
         {{"other kind", "6500000000000000"},
          {"count past the end", withVersion("2D010000", "03000000" + value + value)}}},
        {"map",
         {{"other kind", "2D01000000000000"},
          {"values missing",
           withVersion("91010000", "02000000" + value + Real("0000000000000040"))},
          {"key cut short", withVersion("91010000", "01000000" + value.substr(0, 30))}}},
        {"priority",
         {{"other kind", "9101000000000000"},
          {"values missing", withVersion("F5010000", "01000000" + value)}}},
        {"grid",
         {{"other kind", "F501000000000000"},
          {"negative width", withVersion("59020000", "FFFFFFFF01000000")},
          {"cells past the end",
           withVersion("59020000", "0200000002000000" + value + value + value)},
          {"cell count overflows", withVersion("59020000", "FFFFFF7FFFFFFF7F" + value)}}},
    };
    // Each structure holds one "keep" entry before the bad Read. Its text must be unchanged
    // afterwards, so a refused Read may not leave a partly filled structure.
    for (const auto& [kind, cases] : kinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(kind + ": " + c.name);
            if (kind == "stack") {
                CDS_Stack s;
                s.Push(RValue("keep"));
                const std::string before = Hex(s);
                EXPECT_FALSE(s.Read(c.text));
                EXPECT_EQ(Hex(s), before);
            } else if (kind == "queue") {
                CDS_Queue q;
                q.Enqueue(RValue("keep"));
                const std::string before = Hex(q);
                EXPECT_FALSE(q.Read(c.text));
                EXPECT_EQ(Hex(q), before);
                // Beyond the text, the live head item is still the kept one.
                EXPECT_EQ(q.Head().Str(), "keep");
            } else if (kind == "list") {
                CDS_List l;
                l.Add(RValue("keep"));
                const std::string before = Hex(l);
                EXPECT_FALSE(l.Read(c.text));
                EXPECT_EQ(Hex(l), before);
            } else if (kind == "map") {
                CDS_Map m;
                m.Add(RValue("keep"), RValue(1.0), 1e-8);
                const std::string before = Hex(m);
                EXPECT_FALSE(m.Read(c.text));
                EXPECT_EQ(Hex(m), before);
            } else if (kind == "priority") {
                CDS_Priority p;
                p.Add(RValue("keep"), RValue(1.0));
                const std::string before = Hex(p);
                EXPECT_FALSE(p.Read(c.text));
                EXPECT_EQ(Hex(p), before);
                // The kept entry is still found as the minimum at index 0.
                EXPECT_EQ(p.MinIndex(1e-8), 0);
            } else {
                CDS_Grid g;
                // A 2×1 grid with the kept string in cell (1,0), so the prior size and content
                // both show in the text.
                ASSERT_TRUE(g.Resize(2, 1));
                g.Cell(1, 0).Assign(RValue("keep"));
                const std::string before = Hex(g);
                EXPECT_FALSE(g.Read(c.text));
                EXPECT_EQ(Hex(g), before);
            }
        }
    }
}

// ---- the functions as scripts call them ----

class DataStructureFunctions_ : public ::testing::Test {
  protected:
    // Routes every error report into errors instead of showing it, so each test can count how many
    // reports a call raised.
    DataStructureFunctions_() {
        ErrorHooks().show = [this](const std::string& text, bool) {
            errors.push_back(text);
            return false;
        };
    }

    // Finds the function by name in the table scripts use and calls its handler directly, with
    // null for its first two arguments. The arguments are copied into a 16-slot array, so a call
    // passes at most 16 of them. An unknown name fails the test and returns a default RValue.
    RValue Call(const char* name, std::vector<RValue> args = {}) {
        for (const RFunctionImpl& f : DataStructureFunctions()) {
            if (std::string_view(f.name) != name) continue;
            RValue a[16];
            for (size_t i = 0; i < args.size(); ++i) a[i] = args[i];
            RValue result;
            f.handler(nullptr, nullptr, int(args.size()), result, a);
            return result;
        }
        ADD_FAILURE() << "no function " << name;
        return RValue();
    }
    // N and S also check the result's type, so reading a number where a string came back fails at
    // the call.
    double N(const char* name, std::vector<RValue> args = {}) {
        RValue r = Call(name, std::move(args));
        EXPECT_TRUE(r.IsReal()) << name;
        return r.Real();
    }
    std::string S(const char* name, std::vector<RValue> args = {}) {
        RValue r = Call(name, std::move(args));
        EXPECT_TRUE(r.IsString()) << name;
        return std::string(r.Str());
    }
    // Renders a list through the script functions: its size first, then each index. Strings are
    // quoted and reals are truncated to int.
    std::vector<std::string> ListItems(double id) {
        std::vector<std::string> out;
        const int n = int(N("ds_list_size", {id}));
        for (int i = 0; i < n; ++i) {
            RValue v = Call("ds_list_find_value", {id, double(i)});
            out.push_back(v.IsString() ? "'" + std::string(v.Str()) + "'"
                                       : std::to_string(int(v.Real())));
        }
        return out;
    }

    CScriptState state;
    CSystem system;
    // Messages caught by the hook, in order. Tests clear it before a call whose report count they
    // check.
    std::vector<std::string> errors;
};

// Ids are counted per kind, so the first list gets 0 though two stacks exist. After stack 0 is
// destroyed, the next stack takes 0 again, and the one after that takes 2 because 1 is still live.
TEST_F(DataStructureFunctions_, IdsAreReusedLowestFirstPerKind) {
    EXPECT_EQ(N("ds_stack_create"), 0);
    EXPECT_EQ(N("ds_stack_create"), 1);
    EXPECT_EQ(N("ds_list_create"), 0);
    Call("ds_stack_destroy", {0.0});
    EXPECT_EQ(N("ds_stack_create"), 0);
    EXPECT_EQ(N("ds_list_create"), 1);
    EXPECT_EQ(N("ds_stack_create"), 2);
    EXPECT_TRUE(errors.empty());
}

TEST_F(DataStructureFunctions_, MissingIdsReportAndChangeNothing) {
    const double list = N("ds_list_create");
    Call("ds_list_add", {list, 4.0});
    struct Case {
        const char* name;
        std::vector<RValue> args;
    };
    // Each case names an id that was never made: 5, -1, or 0 for a kind with none. For
    // ds_list_copy, a good list is paired with a missing one on either side. Each call must return
    // real 0 and report exactly one error.
    const std::vector<Case> cases = {
        {"ds_list_size", {5.0}},          {"ds_list_size", {-1.0}},
        {"ds_stack_pop", {0.0}},          {"ds_map_find_value", {0.0, 1.0}},
        {"ds_list_copy", {list, 3.0}},    {"ds_list_copy", {7.0, list}},
        {"ds_grid_get", {0.0, 0.0, 0.0}}, {"ds_priority_delete_min", {0.0}},
        {"ds_queue_dequeue", {0.0}},
    };
    for (const Case& c : cases) {
        errors.clear();
        RValue r = Call(c.name, c.args);
        EXPECT_TRUE(r.IsReal() && r.Real() == 0) << c.name;
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_NE(errors[0].find("Data structure with index does not exist."), std::string::npos);
    }
    // The list made before is untouched by all the failing calls.
    EXPECT_EQ(ListItems(list), std::vector<std::string>{"4"});
    // An id rounds half to even: 0.5 names list 0.
    errors.clear();
    EXPECT_EQ(N("ds_list_size", {0.5}), 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(DataStructureFunctions_, StackAndQueue) {
    const double s = N("ds_stack_create");
    EXPECT_EQ(S("ds_stack_write", {s}), "6500000000000000");
    // Popping an empty stack gives real 0.
    EXPECT_EQ(N("ds_stack_pop", {s}), 0);
    Call("ds_stack_push", {s, 1.0});
    Call("ds_stack_push", {s, RValue("two")});
    EXPECT_EQ(S("ds_stack_top", {s}), "two");
    EXPECT_EQ(S("ds_stack_pop", {s}), "two");
    EXPECT_EQ(N("ds_stack_size", {s}), 1);

    const double q = N("ds_queue_create");
    EXPECT_EQ(N("ds_queue_dequeue", {q}), 0);
    EXPECT_EQ(N("ds_queue_size", {q}), 0);
    // Seventeen items exceed the 16 slots a new queue's text shows, so the array grows; the
    // capacity check below finds 32.
    for (int i = 0; i < 17; ++i) Call("ds_queue_enqueue", {q, double(i)});
    EXPECT_EQ(N("ds_queue_head", {q}), 0);
    EXPECT_EQ(N("ds_queue_tail", {q}), 16);
    for (int i = 0; i < 17; ++i) EXPECT_EQ(N("ds_queue_dequeue", {q}), i);
    CDS_Queue* queue = DataStructures().queues.Get(int32_t(q));
    // Once emptied by dequeues, head and tail are both back at 0 while the array keeps its 32
    // slots.
    EXPECT_EQ(queue->HeadIndex(), 0);
    EXPECT_EQ(queue->TailIndex(), 0);
    EXPECT_EQ(queue->Capacity(), 32u);
    EXPECT_EQ(N("ds_queue_empty", {q}), 1);
    // The text keeps the dequeued items of the array.
    EXPECT_EQ(S("ds_queue_write", {q}).substr(0, 32), "C9000000000000000000000020000000");

    const double copy = N("ds_queue_create");
    Call("ds_queue_enqueue", {q, 5.0});
    Call("ds_queue_copy", {copy, q});
    // The copy's text equals the source's, array layout and indices included.
    EXPECT_EQ(S("ds_queue_write", {copy}), S("ds_queue_write", {q}));
    Call("ds_queue_clear", {q});
    // Clearing resets tail, head and array length all to zero, unlike dequeuing everything, which
    // kept 32 slots.
    EXPECT_EQ(S("ds_queue_write", {q}), "C9000000000000000000000000000000");
}

TEST_F(DataStructureFunctions_, PrecisionDecidesEquality) {
    const double l = N("ds_list_create");
    // 0.1 + 0.2 is not exactly 0.3 as a double, but it lies within the default precision, so the
    // search finds index 0. The string "0.3" never equals a real.
    Call("ds_list_add", {l, 0.1 + 0.2});
    EXPECT_EQ(N("ds_list_find_index", {l, 0.3}), 0);
    EXPECT_EQ(N("ds_list_find_index", {l, RValue("0.3")}), -1);
    const double m = N("ds_map_create");
    Call("ds_map_add", {m, 1.0, RValue("one")});
    // 1.000000001 is 1e-9 from key 1, inside the default precision.
    EXPECT_EQ(N("ds_map_exists", {m, 1.000000001}), 1);
    EXPECT_EQ(S("ds_map_find_value", {m, 1.000000001}), "one");
    Call("ds_set_precision", {0.0});
    // With precision 0, the same key no longer matches in the map.
    EXPECT_EQ(N("ds_map_exists", {m, 1.000000001}), 0);
    EXPECT_EQ(N("ds_list_find_index", {l, 0.3}), 0); // within the relative tolerance
    Call("ds_set_precision", {-0.5});
    // The negative precision is stored by magnitude, so -0.5 becomes 0.5. Key 1 then matches 1.4,
    // which is 0.4 away.
    EXPECT_EQ(DataStructures().precision, 0.5);
    EXPECT_EQ(N("ds_map_exists", {m, 1.4}), 1);
}

TEST_F(DataStructureFunctions_, ListEditsAndSort) {
    const double l = N("ds_list_create");
    Call("ds_list_add", {l, 3.0});
    Call("ds_list_add", {l, RValue("a")});
    Call("ds_list_add", {l, 1.0});
    // Ascending puts reals before strings, giving 1, 3, 'a'; descending gives the reverse.
    Call("ds_list_sort", {l, 1.0});
    EXPECT_EQ(ListItems(l), (std::vector<std::string>{"1", "3", "'a'"}));
    Call("ds_list_sort", {l, 0.0});
    EXPECT_EQ(ListItems(l), (std::vector<std::string>{"'a'", "3", "1"}));
    // Trace from 'a', 3, 1. Inserting at 3 appends 9, and inserting at 0 gives 7, 'a', 3, 1, 9.
    // Replacing index 4 makes the last item 6, and deleting index 1 drops 'a', leaving 7, 3, 1, 6.
    // Indexes past the end or below 0 change nothing.
    Call("ds_list_insert", {l, 3.0, 9.0}); // at the end
    Call("ds_list_insert", {l, 5.0, 8.0}); // past it: nothing
    Call("ds_list_insert", {l, 0.0, 7.0});
    Call("ds_list_replace", {l, 4.0, 6.0});
    Call("ds_list_replace", {l, 5.0, 5.0}); // nothing
    Call("ds_list_delete", {l, 1.0});
    Call("ds_list_delete", {l, -1.0}); // nothing
    EXPECT_EQ(ListItems(l), (std::vector<std::string>{"7", "3", "1", "6"}));
    // Index 4 is past the end and reads as real 0.
    EXPECT_EQ(N("ds_list_find_value", {l, 4.0}), 0);
    // A shuffle keeps the items and follows the shared random generator.
    SetRandomSeed(42);
    Call("ds_list_shuffle", {l});
    std::vector<std::string> first = ListItems(l);
    Call("ds_list_read", {l, RValue(S("ds_list_write", {l}))});
    // Only the items are compared, sorted as strings, so the check holds for whatever order the
    // seed gives.
    std::vector<std::string> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"1", "3", "6", "7"}));
}

TEST_F(DataStructureFunctions_, MapOrderAndNeighbours) {
    const double m = N("ds_map_create");
    Call("ds_map_add", {m, 5.0, RValue("a")});
    // Adding an existing key keeps both entries, so the size of 4 counts the two 5s.
    Call("ds_map_add", {m, 5.0, RValue("b")});
    Call("ds_map_add", {m, RValue("k"), 1.0});
    Call("ds_map_add", {m, 2.0, 3.0});
    EXPECT_EQ(N("ds_map_size", {m}), 4);
    EXPECT_EQ(S("ds_map_find_value", {m, 5.0}), "a"); // the first of the equal keys
    // Replace changes the first of the equal keys. The delete further on removes that same entry,
    // which is why "b" then remains under 5.
    Call("ds_map_replace", {m, 5.0, RValue("c")});
    Call("ds_map_replace", {m, 6.0, RValue("d")}); // no such key: nothing
    EXPECT_EQ(N("ds_map_size", {m}), 4);
    // Keys order reals first, ascending, then strings: 2, 5, 5, "k".
    EXPECT_EQ(N("ds_map_find_first", {m}), 2);
    EXPECT_EQ(S("ds_map_find_last", {m}), "k");
    // Next skips every key equal to the given one, so after 5 comes "k", not the second 5. When
    // nothing lies after or before, the answer is real 0.
    EXPECT_EQ(N("ds_map_find_next", {m, 2.0}), 5);
    EXPECT_EQ(S("ds_map_find_next", {m, 5.0}), "k");
    EXPECT_EQ(N("ds_map_find_next", {m, RValue("z")}), 0);
    EXPECT_EQ(N("ds_map_find_previous", {m, 2.0}), 0);
    // 1.0 is not a key, yet Previous still searches by order and finds nothing below it.
    EXPECT_EQ(N("ds_map_find_previous", {m, 1.0}), 0);
    EXPECT_EQ(N("ds_map_find_previous", {m, 5.0}), 2);
    // "z" is absent, and its previous is "k", the last key ordered before it.
    EXPECT_EQ(S("ds_map_find_previous", {m, RValue("z")}), "k");
    Call("ds_map_delete", {m, 5.0});
    EXPECT_EQ(N("ds_map_size", {m}), 3);
    EXPECT_EQ(S("ds_map_find_value", {m, 5.0}), "b");
    // The string "5" never equals the real 5.
    EXPECT_EQ(N("ds_map_exists", {m, RValue("5")}), 0);
    // A NaN key sorts first and the map it is in reads back from its own text.
    Call("ds_map_add", {m, std::nan("")});
    EXPECT_TRUE(std::isnan(N("ds_map_find_first", {m})));
    const std::string text = S("ds_map_write", {m});
    const double copy = N("ds_map_create");
    Call("ds_map_read", {copy, RValue(text)});
    EXPECT_EQ(S("ds_map_write", {copy}), text);
    // The four keys are NaN, 2, 5 and "k".
    EXPECT_EQ(N("ds_map_size", {copy}), 4);
}

TEST_F(DataStructureFunctions_, PriorityQueue) {
    const double p = N("ds_priority_create");
    // Deleting the minimum of an empty priority queue gives real 0.
    EXPECT_EQ(N("ds_priority_delete_min", {p}), 0);
    Call("ds_priority_add", {p, RValue("a"), 3.0});
    Call("ds_priority_add", {p, RValue("b"), 1.0});
    Call("ds_priority_add", {p, RValue("c"), 3.0});
    Call("ds_priority_add", {p, RValue("d"), 1.0});
    // Among equal priorities, the entry added first wins at both ends: "b" before "d" for the
    // minimum, "a" before "c" for the maximum.
    EXPECT_EQ(S("ds_priority_find_min", {p}), "b");
    EXPECT_EQ(S("ds_priority_find_max", {p}), "a");
    Call("ds_priority_change_priority", {p, RValue("c"), 9.0});
    EXPECT_EQ(N("ds_priority_find_priority", {p, RValue("c")}), 9);
    // A value that is not held reports priority 0.
    EXPECT_EQ(N("ds_priority_find_priority", {p, RValue("x")}), 0);
    EXPECT_EQ(S("ds_priority_delete_max", {p}), "c");
    EXPECT_EQ(S("ds_priority_delete_min", {p}), "b");
    Call("ds_priority_delete_value", {p, RValue("a")});
    EXPECT_EQ(N("ds_priority_size", {p}), 1);
    // After the removals only "d" is left, so it is both the minimum and the maximum.
    EXPECT_EQ(S("ds_priority_find_max", {p}), "d");
}

TEST_F(DataStructureFunctions_, GridCellsAndRegions) {
    const double g = N("ds_grid_create", {3.0, 2.0});
    EXPECT_EQ(N("ds_grid_width", {g}), 3);
    EXPECT_EQ(N("ds_grid_height", {g}), 2);
    Call("ds_grid_set", {g, 0.0, 0.0, RValue("a")});
    Call("ds_grid_add", {g, 0.0, 0.0, RValue("b")});
    // Adding a string to a string cell concatenates.
    EXPECT_EQ(S("ds_grid_get", {g, 0.0, 0.0}), "ab");
    Call("ds_grid_set", {g, 1.0, 0.0, 2.0});
    Call("ds_grid_add", {g, 1.0, 0.0, RValue("b")});
    // Adding a string to a real cell replaces the real with the string.
    EXPECT_EQ(S("ds_grid_get", {g, 1.0, 0.0}), "b");
    // Multiplying a string cell, or multiplying by a string, leaves the cell as it was.
    Call("ds_grid_multiply", {g, 1.0, 0.0, 3.0});
    Call("ds_grid_multiply", {g, 0.0, 0.0, RValue("x")});
    EXPECT_EQ(S("ds_grid_get", {g, 1.0, 0.0}), "b");
    EXPECT_EQ(S("ds_grid_get", {g, 0.0, 0.0}), "ab");
    Call("ds_grid_set", {g, 5.0, 0.0, 1.0}); // outside: nothing
    EXPECT_EQ(N("ds_grid_get", {g, 5.0, 0.0}), 0);

    // Only strings, or nothing at all, covered.
    EXPECT_EQ(N("ds_grid_get_max", {g, 0.0, 0.0, 1.0, 0.0}), -100000000);
    // A region with no reals gives max -100000000, min 100000000 and mean 0. A region wholly
    // outside the grid gives the same sentinels.
    EXPECT_EQ(N("ds_grid_get_min", {g, 0.0, 0.0, 1.0, 0.0}), 100000000);
    EXPECT_EQ(N("ds_grid_get_mean", {g, 0.0, 0.0, 1.0, 0.0}), 0);
    EXPECT_EQ(N("ds_grid_get_max", {g, 10.0, 10.0, 20.0, 20.0}), -100000000);
    // The corners x 2..1 and y 1..5 become x 1..2, y 1..5, and y is clipped to the last row, 1, so
    // cells (1,1) and (2,1) get 4.
    Call("ds_grid_set_region", {g, 2.0, 1.0, 1.0, 5.0, 4.0}); // corners in any order, clipped
    // Column 2, rows 0 and 1, gain 1: (2,0) goes from 0 to 1 and (2,1) from 4 to 5.
    Call("ds_grid_add_region", {g, 2.0, 0.0, 2.0, 1.0, 1.0});
    // The sum skips the two string cells. The mean divides by the four real cells (0, 1, 4, 5),
    // not by all six.
    EXPECT_EQ(N("ds_grid_get_sum", {g, -5.0, -5.0, 5.0, 5.0}), 4 + 5 + 1);
    EXPECT_EQ(N("ds_grid_get_mean", {g, 0.0, 0.0, 2.0, 1.0}), 10.0 / 4);
    EXPECT_EQ(N("ds_grid_get_max", {g, 0.0, 0.0, 2.0, 1.0}), 5);

    // Value searches: x is 0 both when found in column 0 and when absent.
    Call("ds_grid_set", {g, 0.0, 1.0, 7.0});
    // value_x is 0 both when 7 sits in column 0 and when 99 is absent, so only value_exists tells
    // the two apart.
    EXPECT_EQ(N("ds_grid_value_x", {g, 0.0, 0.0, 2.0, 1.0, 7.0}), 0);
    EXPECT_EQ(N("ds_grid_value_y", {g, 0.0, 0.0, 2.0, 1.0, 7.0}), 1);
    EXPECT_EQ(N("ds_grid_value_exists", {g, 0.0, 0.0, 2.0, 1.0, 7.0}), 1);
    EXPECT_EQ(N("ds_grid_value_x", {g, 0.0, 0.0, 2.0, 1.0, 99.0}), 0);
    EXPECT_EQ(N("ds_grid_value_exists", {g, 0.0, 0.0, 2.0, 1.0, 99.0}), 0);
    EXPECT_EQ(N("ds_grid_value_x", {g, 0.0, 0.0, 2.0, 1.0, RValue("b")}), 1);
    // A disk of radius 1 round (0,0) reaches (1,0), where "b" is, so a cell at exactly the radius
    // counts as inside; radius 0.9 falls short.
    EXPECT_EQ(N("ds_grid_value_disk_exists", {g, 0.0, 0.0, 1.0, RValue("b")}), 1);
    EXPECT_EQ(N("ds_grid_value_disk_exists", {g, 0.0, 0.0, 0.9, RValue("b")}), 0);
}

TEST_F(DataStructureFunctions_, GridDisks) {
    const double g = N("ds_grid_create", {5.0, 5.0});
    // Radius 1 at (2,2) covers the centre and its four edge neighbours. The diagonals, about 1.41
    // away, stay out, giving the plus shape in the rows.
    Call("ds_grid_set_disk", {g, 2.0, 2.0, 1.0, 1.0});
    std::string rows;
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) rows += N("ds_grid_get", {g, double(x), double(y)}) ? '#' : '.';
        rows += '/';
    }
    EXPECT_EQ(rows, "...../..#../.###./..#../...../");
    // Radius 1.5 takes in the diagonals too, nine cells. Their sum is 5, and the mean divides by
    // all nine, the zeros included.
    EXPECT_EQ(N("ds_grid_get_disk_sum", {g, 2.0, 2.0, 1.5}), 5);
    EXPECT_EQ(N("ds_grid_get_disk_mean", {g, 2.0, 2.0, 1.5}), 5.0 / 9);
    // Radius 0.5 at the corner covers only (0,0). Radius 0 at the next call covers only the
    // centre, which becomes 1 × 10.
    Call("ds_grid_add_disk", {g, 0.0, 0.0, 0.5, 2.0});
    Call("ds_grid_multiply_disk", {g, 2.0, 2.0, 0.0, 10.0});
    EXPECT_EQ(N("ds_grid_get", {g, 0.0, 0.0}), 2);
    EXPECT_EQ(N("ds_grid_get", {g, 2.0, 2.0}), 10);
    // The single cell covered at (4,4) is empty, so the maximum is 0.
    EXPECT_EQ(N("ds_grid_get_disk_max", {g, 4.0, 4.0, 0.5}), 0);
    // A search of radius 3 from the centre finds 10 at (2,2) itself.
    EXPECT_EQ(N("ds_grid_value_disk_x", {g, 2.0, 2.0, 3.0, 10.0}), 2);
    EXPECT_EQ(N("ds_grid_value_disk_y", {g, 2.0, 2.0, 3.0, 10.0}), 2);
}

TEST_F(DataStructureFunctions_, GridRegionCopiesReadBeforeTheyWrite) {
    auto row = [&](double g, int w) {
        std::string out;
        for (int x = 0; x < w; ++x)
            out += std::to_string(int(N("ds_grid_get", {g, double(x), 0.0})));
        return out;
    };
    struct Case {
        double x1, x2, xpos;
        const char* expected;
    };
    // The source row is 1..5. {0,3,1} copies 1,2,3,4 to x 1..4, giving 11234; a copy writing while
    // reading left to right would give 11111. With xpos -2, the first two source cells land off
    // the grid and 3,4,5 fill x 0..2. With xpos 3, only 1 and 2 fit.
    const std::vector<Case> cases = {
        {0, 3, 1, "11234"},  // right by one
        {1, 4, 0, "23455"},  // left by one
        {0, 4, -2, "34545"}, // a negative target cuts the source's start
        {0, 4, 3, "12312"},  // cut at the right edge
    };
    for (const Case& c : cases) {
        const double g = N("ds_grid_create", {5.0, 1.0});
        for (int x = 0; x < 5; ++x) Call("ds_grid_set", {g, double(x), 0.0, double(x + 1)});
        // The arguments are target, source, the source corners x1 y1 x2 y2, then the target
        // corner; here the grid copies onto itself.
        Call("ds_grid_set_grid_region", {g, g, c.x1, 0.0, c.x2, 0.0, c.xpos, 0.0});
        EXPECT_EQ(row(g, 5), c.expected) << c.x1 << " " << c.x2 << " " << c.xpos;
        Call("ds_grid_destroy", {g});
    }
    const double a = N("ds_grid_create", {2.0, 2.0});
    const double b = N("ds_grid_create", {2.0, 2.0});
    Call("ds_grid_clear", {a, 3.0});
    Call("ds_grid_clear", {b, 2.0});
    // Adding a's 2×2 region of 3s onto b's 2s makes every cell 5. Multiplying a's one-cell region
    // into b at (1,1) then makes that cell 15, hence 5+5+5+15.
    Call("ds_grid_add_grid_region", {b, a, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0});
    Call("ds_grid_multiply_grid_region", {b, a, 0.0, 0.0, 0.0, 0.0, 1.0, 1.0});
    EXPECT_EQ(N("ds_grid_get_sum", {b, 0.0, 0.0, 1.0, 1.0}), 5 + 5 + 5 + 15);
}

TEST_F(DataStructureFunctions_, GridResizeCopyAndLimits) {
    const double g = N("ds_grid_create", {2.0, 2.0});
    Call("ds_grid_set", {g, 1.0, 1.0, RValue("x")});
    // Shrinking to 3×1 drops row 1 with its "x", so growing back to 2×2 brings fresh cells that
    // read 0.
    Call("ds_grid_resize", {g, 3.0, 1.0});
    EXPECT_EQ(N("ds_grid_width", {g}), 3);
    Call("ds_grid_resize", {g, 2.0, 2.0});
    EXPECT_EQ(N("ds_grid_get", {g, 1.0, 1.0}), 0); // cut off, then new
    const double c = N("ds_grid_create", {0.0, 0.0});
    // Copying into a 0×0 grid takes on the source's size, so both texts match.
    Call("ds_grid_copy", {c, g});
    EXPECT_EQ(S("ds_grid_write", {c}), S("ds_grid_write", {g}));
    // A negative width gives an empty grid without an error, and sums over it are 0.
    const double empty = N("ds_grid_create", {-3.0, 4.0});
    EXPECT_EQ(N("ds_grid_width", {empty}), 0);
    EXPECT_EQ(N("ds_grid_get_sum", {empty, 0.0, 0.0, 9.0, 9.0}), 0);
    EXPECT_TRUE(errors.empty());
    // 100000 × 100000 cells is refused with -1 and one error. The 1e9 resize also reports an error
    // and leaves the width at 2.
    EXPECT_EQ(N("ds_grid_create", {100000.0, 100000.0}), -1);
    EXPECT_EQ(errors.size(), 1u);
    Call("ds_grid_resize", {g, 1e9, 1e9});
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(N("ds_grid_width", {g}), 2);
    // Shuffling keeps the cells.
    Call("ds_grid_clear", {g, 1.0});
    // The cells hold 5, 1, 1 and 1, summing to 8 before the shuffle and after it.
    Call("ds_grid_set", {g, 0.0, 0.0, 5.0});
    Call("ds_grid_shuffle", {g});
    EXPECT_EQ(N("ds_grid_get_sum", {g, 0.0, 0.0, 1.0, 1.0}), 8);
}

TEST_F(DataStructureFunctions_, ReadThroughFunctionsKeepsOnMismatch) {
    const double s = N("ds_stack_create");
    const double l = N("ds_list_create");
    Call("ds_list_add", {l, 1.0});
    Call("ds_stack_push", {s, 2.0});
    const std::string stackText = S("ds_stack_write", {s});
    Call("ds_list_read", {l, RValue(stackText)}); // a stack's text
    // The stack's text carries the stack version word, so the list refuses it and keeps its 1.
    EXPECT_EQ(ListItems(l), std::vector<std::string>{"1"});
    Call("ds_list_read", {l, 5.0}); // not text at all
    EXPECT_EQ(ListItems(l), std::vector<std::string>{"1"});
    Call("ds_stack_clear", {s});
    Call("ds_stack_read", {s, RValue(stackText + "Z")}); // an odd last character is ignored
    EXPECT_EQ(N("ds_stack_top", {s}), 2);
}

// ---- the fast paths against the plain walks ----

// The insertion sort as the description gives it.
void ReferenceSort(std::vector<RValue>& items, bool ascending, double precision) {
    // Insertion sort: each item moves left while it belongs before its neighbour. Ascending swaps
    // only while the left item is greater, so equal items keep their input order. Descending stops
    // only when the left item is greater, so it swaps equals too and ties end up reversed.
    // DS_SortValues must match both.
    for (size_t i = 1; i < items.size(); ++i)
        for (size_t j = i; j >= 1; --j) {
            const int c = DS_Compare(items[j - 1], items[j], precision);
            if ((c > 0) != ascending) break;
            std::swap(items[j - 1], items[j]);
        }
}

// %.17g prints enough digits to tell any two distinct doubles apart, so near ties 0.4e-8 apart
// show as different text. Strings are quoted, so one never prints like a real.
std::string Show(const std::vector<RValue>& items) {
    std::string out;
    for (const RValue& v : items) {
        if (v.IsString())
            out += "'" + std::string(v.Str()) + "' ";
        else {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%.17g ", v.Real());
            out += buf;
        }
    }
    return out;
}

RValue RandomValue(std::mt19937& rng, int flavour) {
    // pick is 0..19. With flavour 1 or more, picks 0–2 give NaN, +infinity and −infinity. The rest
    // below 6 give one of four one-letter strings, those below 12 a whole real 0..5, and the
    // remaining picks the near ties.
    const int pick = int(rng() % 20);
    if (flavour >= 1 && pick == 0) return RValue(std::numeric_limits<double>::quiet_NaN());
    if (flavour >= 1 && pick == 1) return RValue(std::numeric_limits<double>::infinity());
    if (flavour >= 1 && pick == 2) return RValue(-std::numeric_limits<double>::infinity());
    if (pick < 6) return RValue(std::string(1, char('a' + rng() % 4)));
    if (pick < 12) return RValue(double(rng() % 6));
    // Reals a fraction of the precision apart, so chains of near ties form.
    return RValue(1.0 + double(rng() % 12) * 0.4e-8);
}

TEST(DataStructureSort, MatchesTheInsertionSort) {
    std::mt19937 rng(11);
    for (int round = 0; round < 330; ++round) {
        // Flavour 2 acts as 1 in RandomValue, so two rounds in three include NaN and infinities.
        const int flavour = round % 3;
        // The first 300 rounds sort 1..14 items; the last 30 sort up to 200.
        const size_t n = 1 + rng() % (round < 300 ? 14 : 200);
        std::vector<RValue> items;
        for (size_t i = 0; i < n; ++i) items.push_back(RandomValue(rng, flavour));
        // Precision 0, 0.5, infinity and NaN run alongside the default, in both directions. Show
        // compares exact printed values, so distinct items that compare equal must still end in
        // the same places.
        for (double precision : {1e-8, 0.0, 0.5, double(HUGE_VAL), double(NAN)}) {
            for (bool ascending : {true, false}) {
                std::vector<RValue> expect = items, got = items;
                ReferenceSort(expect, ascending, precision);
                DS_SortValues(got, ascending, precision);
                ASSERT_EQ(Show(got), Show(expect)) << "from " << Show(items) << " ascending "
                                                   << ascending << " precision " << precision;
            }
        }
    }
}

TEST(DataStructurePriority, ExtremesAndValueSearchesMatchTheWalk) {
    std::mt19937 rng(5);
    for (int round = 0; round < 40; ++round) {
        CDS_Priority p;
        std::vector<RValue> prios, values;
        // The precision cycles through five values by round.
        const double precision =
            std::vector<double>{1e-8, 0.5, 0.0, double(NAN), double(HUGE_VAL)}[size_t(round % 5)];
        // Every fourth round draws NaN and infinities among the values and priorities.
        const int flavour = round % 4 == 0 ? 1 : 0;
        // Only a strictly better priority replaces best, so the lowest index wins ties. An empty
        // set gives -1.
        auto walk = [&](bool max) {
            int32_t best = 0;
            for (size_t i = 1; i < prios.size(); ++i) {
                const int c = DS_Compare(prios[i], prios[size_t(best)], precision);
                if (max ? c > 0 : c < 0) best = int32_t(i);
            }
            return prios.empty() ? -1 : best;
        };
        // The index of the first value comparing equal to v, or -1.
        auto find = [&](const RValue& v) {
            for (size_t i = 0; i < values.size(); ++i)
                if (DS_Compare(values[i], v, precision) == 0) return int32_t(i);
            return int32_t(-1);
        };
        for (int step = 0; step < 300; ++step) {
            const int op = int(rng() % 10);
            // Half the steps add, and an add is forced when empty, since remove and change need an
            // entry. Two in ten remove and three in ten change a priority.
            if (op < 5 || prios.empty()) {
                RValue pr = RandomValue(rng, flavour);
                RValue v = RandomValue(rng, flavour);
                p.Add(v, pr);
                prios.push_back(pr);
                values.push_back(v);
            } else if (op < 7) {
                const int32_t i = int32_t(rng() % prios.size());
                p.Remove(i);
                // The mirror moves the last entry into the removed slot. The asserts below
                // therefore require Remove to fill the hole the same way, or the index answers
                // would diverge.
                prios[size_t(i)] = prios.back();
                prios.pop_back();
                values[size_t(i)] = values.back();
                values.pop_back();
            } else {
                const int32_t i = int32_t(rng() % prios.size());
                // New priorities use flavour 0, so they are never NaN or infinite.
                RValue pr = RandomValue(rng, 0);
                p.ChangePriority(i, pr);
                prios[size_t(i)] = pr;
            }
            ASSERT_EQ(p.MinIndex(precision), walk(false)) << "round " << round << " step " << step;
            ASSERT_EQ(p.MaxIndex(precision), walk(true)) << "round " << round << " step " << step;
            const RValue query = RandomValue(rng, flavour);
            ASSERT_EQ(p.FindValue(query, precision), find(query))
                << "round " << round << " step " << step << " query " << Show({query});
        }
    }
}

// The map against a sorted array searched plainly, across many blocks, with keys whose
// order is strict apart from the clusters that compare equal (whole numbers, strings, and
// "twins" a hair away from a whole number). The runs differ in how often keys repeat and
// whether the precision changes between calls, which moves the map between its hashed and
// searched lookups.
struct RMapRun {
    bool repeats;    // keys added again while present
    bool twins;      // keys within the tolerance of another
    bool precisions; // each call under one of three precisions
};

class DataStructureMap : public ::testing::TestWithParam<RMapRun> {};

TEST_P(DataStructureMap, MatchesTheSortedArray) {
    const RMapRun run = GetParam();
    std::mt19937 rng(3);
    // In runs with changing precision, each step picks one of these three.
    const double kPrecisions[] = {1e-8, 0, 0.25};
    double precision = 1e-8;
    struct Entry {
        RValue key, value;
    };
    std::vector<Entry> ref;
    // A linear scan for the first key not below k under the current precision; -1 if every key is
    // below.
    auto firstNotLess = [&](const RValue& k) {
        for (size_t i = 0; i < ref.size(); ++i)
            if (DS_Compare(ref[i].key, k, precision) >= 0) return int64_t(i);
        return int64_t(-1);
    };
    // A scan from the end for the last key not above k; -1 if every key is above.
    auto lastNotGreater = [&](const RValue& k) {
        for (size_t i = ref.size(); i-- > 0;)
            if (DS_Compare(ref[i].key, k, precision) <= 0) return int64_t(i);
        return int64_t(-1);
    };
    // A quarter of keys are strings "s0".."s299"; the rest are whole reals -200..1299. In twin
    // runs, one real in eight is moved by a relative 1e-14, or set to 1e-13 in place of 0, a hair
    // from its whole number.
    auto key = [&] {
        if (rng() % 4 == 0) return RValue("s" + std::to_string(rng() % 300));
        const double k = double(int(rng() % 1500) - 200);
        if (run.twins && rng() % 8 == 0) return RValue(k == 0 ? 1e-13 : k * (1 + 1e-14));
        return RValue(k);
    };
    // An exact SameAs match, so runs without repeats skip only identical keys; a twin may still
    // join its whole number.
    auto present = [&](const RValue& k) {
        for (const Entry& e : ref)
            if (e.key.SameAs(k)) return true;
        return false;
    };
    auto show = [](const RValue* v) { return v ? Show({*v}) : std::string("none"); };
    CDS_Map map;
    for (int step = 0; step < 6000; ++step) {
        if (run.precisions) precision = kPrecisions[rng() % 3];
        const RValue k = key();
        const int op = int(rng() % 8);
        if (op < 4) {
            if (!run.repeats && present(k)) continue;
            const RValue v(static_cast<double>(step));
            map.Add(k, v, precision);
            // Inserting after the last key not greater puts the new key behind all keys equal to
            // it. The first equal key is thus the oldest one, which Find must return.
            ref.insert(ref.begin() + (lastNotGreater(k) + 1), Entry{k, v});
        } else if (op < 6) {
            // The first equal key is the one deleted, and Delete's result says whether any key
            // matched.
            const int64_t i = firstNotLess(k);
            const bool found = i >= 0 && DS_Compare(ref[size_t(i)].key, k, precision) == 0;
            EXPECT_EQ(map.Delete(k, precision), found);
            if (found) ref.erase(ref.begin() + i);
        }
        const int64_t lo = firstNotLess(k);
        const bool found = lo >= 0 && DS_Compare(ref[size_t(lo)].key, k, precision) == 0;
        RValue* v = map.Find(k, precision);
        ASSERT_EQ(v != nullptr, found) << step;
        if (found) {
            ASSERT_TRUE(v->SameAs(ref[size_t(lo)].value)) << step;
        }
        // Previous is the entry before the first key not less than k, or the last entry when all
        // keys are less. Next is the entry after the last key not greater.
        const int64_t prev = lo < 0 ? int64_t(ref.size()) - 1 : lo - 1;
        const int64_t next = lastNotGreater(k) + 1;
        ASSERT_EQ(show(map.Previous(k, precision)),
                  prev >= 0 ? show(&ref[size_t(prev)].key) : "none");
        ASSERT_EQ(show(map.Next(k, precision)),
                  next < int64_t(ref.size()) ? show(&ref[size_t(next)].key) : "none");
        ASSERT_EQ(map.Size(), int32_t(ref.size()));
    }
    // Entries must list the whole map in the reference's order, values included.
    std::vector<CDS_Map::Entry> all = map.Entries();
    ASSERT_EQ(all.size(), ref.size());
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_TRUE(all[i].key.SameAs(ref[i].key));
        EXPECT_TRUE(all[i].value.SameAs(ref[i].value));
    }
    // A copy answers alike, and the text read back answers alike once counted again.
    CDS_Map copy = map;
    CDS_Map read;
    CStream s;
    map.Write(s);
    ASSERT_TRUE(read.Read(StreamToHex(s)));
    // The lookups run under the precision left by the last step, on the copy and on the text read
    // back.
    for (int i = 0; i < 300; ++i) {
        const RValue k = key();
        const RValue* want = map.Find(k, precision);
        for (CDS_Map* other : {&copy, &read}) {
            const RValue* got = other->Find(k, precision);
            ASSERT_EQ(got != nullptr, want != nullptr) << i;
            if (want) {
                ASSERT_TRUE(got->SameAs(*want)) << i;
            }
        }
    }
}

// The five runs are: repeats only; no repeats or twins; twins; twins under changing precision; and
// all three together.
INSTANTIATE_TEST_SUITE_P(Runs, DataStructureMap,
                         ::testing::Values(RMapRun{true, false, false},
                                           RMapRun{false, false, false},
                                           RMapRun{false, true, false}, RMapRun{false, true, true},
                                           RMapRun{true, true, true}));

// Neighbours that compare equal only under some precisions: a lookup finds the first of them
// under each, as the search does, even when the exact key is held further on.
TEST(DataStructureMapPrecision, FindsTheFirstEqualUnderEachPrecision) {
    CDS_Map map;
    // All three keys are added at precision 0.
    map.Add(RValue(1.0), RValue("one"), 0);
    map.Add(RValue(1.2), RValue("one point two"), 0);
    map.Add(RValue(3.0), RValue("three"), 0);
    struct Case {
        double key, precision;
        const char* want;
    } cases[] = {{1.2, 0, "one point two"}, {1.2, 0.5, "one"},  {1.2, 0, "one point two"},
                 {1.1, 0.5, "one"},         {1.1, 0, nullptr},  {3.0, 0.5, "three"},
                 {2.6, 0.5, "three"},       {2.4, 0.5, nullptr}};
    // 1.2 at precision 0 matches only itself. At 0.5, key 1 comes first and is 0.2 away, so it
    // wins over the exact 1.2. The third case repeats the first to show the 0.5 answer does not
    // carry over. 2.6 is 0.4 from 3 and is found; 2.4 is 0.6 from 3 and 1.2 from 1.2, so it finds
    // nothing.
    for (const Case& c : cases) {
        const RValue* got = map.Find(RValue(c.key), c.precision);
        if (!c.want) {
            EXPECT_EQ(got, nullptr) << c.key << " at " << c.precision;
        } else {
            ASSERT_NE(got, nullptr) << c.key << " at " << c.precision;
            EXPECT_EQ(got->Str(), c.want) << c.key << " at " << c.precision;
        }
    }
    // A NaN key equals nothing, itself included.
    map.Add(RValue(std::nan("")), RValue("nan"), 0);
    EXPECT_EQ(map.Find(RValue(std::nan("")), 0), nullptr);
}

} // namespace
