// Variable lists with their arrays, their stream form, and the global scope.
#include "script/Script_State.h"
#include "script/Variable_Class.h"
#include "script/Variable_Main.h"

#include "data/Support_Stream.h"

#include <gtest/gtest.h>

using namespace quarrow;

namespace {

// Each TEST_F below gets its own CScriptState member, built before the test body runs and
// destroyed after it; no test reads it by name.
class Variables : public ::testing::Test {
  protected:
    CScriptState state;
};

// The result is seeded with -99 so that a miss is visible: when GetValue returns false and leaves
// the value alone, the caller gets -99 back. The optional flag reports GetValue's own answer.
double Get(const CVariableList& l, int id, int index, bool* found = nullptr) {
    RValue v(-99.0);
    bool f = l.GetValue(id, index, v);
    if (found) *found = f;
    return v.Real();
}

// Writing index 3 of a new id creates one row of four zeroed elements (0..3). Index 4 is past that
// row, so it misses and the seed -99 comes back. An index is row * 32000 + column, so 5 is row 0,
// column 5, and 32000 is row 1, column 0.
TEST_F(Variables, ArrayElementsAndTheScalar) {
    CVariableList l;
    l.SetValue(100000, 3, RValue(5.0));
    bool found;
    EXPECT_EQ(Get(l, 100000, 0, &found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(l.At(0).rows.size(), 1u);
    EXPECT_EQ(l.At(0).rows[0].size(), 4u);
    EXPECT_EQ(Get(l, 100000, 2, &found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(Get(l, 100000, 4, &found), -99);
    EXPECT_FALSE(found);

    l.SetValue(100000, 0, RValue(7.0)); // a, a[0] and a[0,0] are one value
    EXPECT_EQ(Get(l, 100000, 0), 7);
    l.SetValue(100000, 5, RValue(8.0)); // a[5] is a[0,5]
    EXPECT_EQ(Get(l, 100000, 0 * 32000 + 5), 8);
    Get(l, 100000, 32000, &found); // a[1,0]: row 1 does not exist
    EXPECT_FALSE(found);
    // This is a global switch. Once it is on, a missing row and even an id never set (123456) read
    // as 0 with found true.
    SetTreatUninitializedAsZero(true);
    EXPECT_EQ(Get(l, 100000, 32000, &found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(Get(l, 123456, 0, &found), 0);
    EXPECT_TRUE(found);
}

// Setting the same id twice updates its one entry. Declare keeps an existing value (2 stays 2). On
// a new id it adds an entry that reads 0.
TEST_F(Variables, OneEntryPerIdAndDeclareKeepsValues) {
    CVariableList l;
    l.SetValue(100001, 0, RValue(1.0));
    l.SetValue(100001, 0, RValue(2.0));
    EXPECT_EQ(l.Count(), 1);
    l.Declare(100001);
    EXPECT_EQ(Get(l, 100001, 0), 2);
    l.Declare(100002);
    EXPECT_EQ(l.Count(), 2);
    EXPECT_EQ(Get(l, 100002, 0), 0);
}

TEST_F(Variables, ManyVariablesStayFindable) {
    // Past a few entries the list keeps an index; every id must still find its own slot.
    CVariableList l;
    // The ids are spaced 7 apart, so 100001 falls between two of them and has to miss rather than
    // land on a neighbour's slot.
    for (int i = 0; i < 500; ++i) l.SetValue(100000 + i * 7, 0, RValue(double(i)));
    for (int i = 0; i < 500; ++i) EXPECT_EQ(Get(l, 100000 + i * 7, 0), i);
    EXPECT_EQ(l.Find(100001), -1);
    // The copy is deep: setting 100000 in the copy to -1 leaves the original's 0 untouched.
    CVariableList copy(l);
    EXPECT_EQ(Get(copy, 100000 + 499 * 7, 0), 499);
    copy.SetValue(100000, 0, RValue(-1.0));
    EXPECT_EQ(Get(l, 100000, 0), 0); // a deep copy
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.Find(100000), -1);
}

TEST_F(Variables, StreamBytesByHand) {
    CVariableList l;
    l.SetValue(100004, 0, RValue("hi"));
    l.SetValue(100004, 1, RValue(0.5));
    CStream s;
    l.WriteToStream(s);
    // clang-format off
    std::vector<uint8_t> expected = {
        0xB8, 0x01, 0, 0,                       // 440
        1, 0, 0, 0,                             // one variable
        0xA4, 0x86, 0x01, 0x00,                 // id 100004
        1, 0, 0, 0,                             // kind string
        0, 0, 0, 0, 0, 0, 0, 0,                 // real 0
        2, 0, 0, 0, 'h', 'i',                   // "hi"
        1, 0, 0, 0,                             // one row
        2, 0, 0, 0,                             // two elements
        0, 0, 0, 0,                             // element 0: kind real
        0, 0, 0, 0, 0, 0, 0, 0,                 // 0
        0, 0, 0, 0,                             // ""
        0, 0, 0, 0,                             // element 1: kind real
        0, 0, 0, 0, 0, 0, 0xE0, 0x3F,           // 0.5
        0, 0, 0, 0,                             // ""
    };
    // clang-format on
    EXPECT_EQ(s.Bytes(), expected);
    // The stream has to be rewound before the same bytes can be read back into a fresh list.
    s.Seek(0);
    CVariableList back;
    ASSERT_TRUE(back.ReadFromStream(s));
    RValue v;
    ASSERT_TRUE(back.GetValue(100004, 0, v));
    EXPECT_EQ(v.Str(), "hi");
    ASSERT_TRUE(back.GetValue(100004, 1, v));
    EXPECT_EQ(v.Real(), 0.5);
}

// 441 is not the 440 that WriteToStream puts first. The read returns false and empties the list,
// dropping the entry that was already there.
TEST_F(Variables, StreamVersionMismatchLeavesTheListEmpty) {
    CStream s;
    s.WriteInteger(441);
    s.WriteInteger(1);
    s.Seek(0);
    CVariableList l;
    l.SetValue(100000, 0, RValue(1.0));
    EXPECT_FALSE(l.ReadFromStream(s));
    EXPECT_EQ(l.Count(), 0);
}

// Counts larger than the bytes left make the read throw StreamError. The first stream claims
// 1000000 variables. The second holds one complete id and value, then a row count of 0x7FFFFFFF.
TEST_F(Variables, StreamCountsBeyondTheDataThrow) {
    CStream s;
    s.WriteInteger(440);
    s.WriteInteger(1000000); // far more variables than bytes
    s.Seek(0);
    CVariableList l;
    EXPECT_THROW(l.ReadFromStream(s), StreamError);
    CStream t;
    t.WriteInteger(440);
    t.WriteInteger(1);
    t.WriteInteger(100000);
    WriteValue(t, RValue(1.0));
    t.WriteInteger(0x7FFFFFFF); // rows
    t.Seek(0);
    EXPECT_THROW(l.ReadFromStream(t), StreamError);
}

// InitGlobals clears the globalvar marks. Declaring an id marks it and makes GetGlobal find 0 for
// it. Ids below kFirstUserVariable, such as 5, are ignored, and ids past the current marks make
// the marks grow. WriteGlobals starts with 700. ReadGlobals restores both the marks and the
// values, and refuses 699 without changing anything.
TEST_F(Variables, GlobalScopeAndGlobalvarMarks) {
    InitGlobals();
    int32_t id = IdOfName("g_marked");
    EXPECT_FALSE(IsGlobalVar(id));
    DeclareGlobalVar(id);
    EXPECT_TRUE(IsGlobalVar(id));
    RValue v;
    ASSERT_TRUE(GetGlobal(id, 0, v));
    EXPECT_EQ(v.Real(), 0);
    DeclareGlobalVar(5); // built-in ids are ignored
    EXPECT_FALSE(IsGlobalVar(5));
    DeclareGlobalVar(kFirstUserVariable + 20000); // beyond the marks: they grow
    EXPECT_TRUE(IsGlobalVar(kFirstUserVariable + 20000));
    SetGlobal(id, 0, RValue("x"));

    CStream s;
    WriteGlobals(s);
    s.Seek(0);
    EXPECT_EQ(s.ReadInteger(), 700);
    s.Seek(0);
    InitGlobals();
    EXPECT_FALSE(IsGlobalVar(id));
    ASSERT_TRUE(ReadGlobals(s));
    EXPECT_TRUE(IsGlobalVar(id));
    EXPECT_TRUE(IsGlobalVar(kFirstUserVariable + 20000));
    ASSERT_TRUE(GetGlobal(id, 0, v));
    EXPECT_EQ(v.Str(), "x");

    CStream bad;
    bad.WriteInteger(699);
    bad.Seek(0);
    EXPECT_FALSE(ReadGlobals(bad));
    EXPECT_TRUE(IsGlobalVar(id)); // untouched
}

// A copied string is shared until one side changes it. Moving from a value leaves the source a
// real. The whole RValue fits in 16 bytes.
TEST_F(Variables, ValuesShareTheirStrings) {
    RValue a("abc");
    RValue b = a;
    b.AppendString("d"); // b's own copy; a keeps its text
    EXPECT_EQ(a.Str(), "abc");
    EXPECT_EQ(b.Str(), "abcd");
    RValue c = std::move(b);
    EXPECT_TRUE(b.IsReal());
    EXPECT_EQ(c.Str(), "abcd");
    EXPECT_TRUE(RValue("").IsString());
    EXPECT_TRUE(RValue("1").SameAs(RValue("1")));
    EXPECT_FALSE(RValue("1").SameAs(RValue(1.0)));
    EXPECT_EQ(sizeof(RValue), 16u);
}

} // namespace
