/*
 * Covers the records and chunks a game file is made of: actions, events, objects, time lines,
 * scripts, sounds, paths, fonts, triggers and constants. Expected bytes are laid out with Bytes,
 * apart from CStream's writers, then read with each record's Read and written back through Written
 * to compare bytes. Records that name action functions read through a FakeLoader context, whose
 * messages show which lookups missed. A wrong version or an out-of-range value makes Read return
 * false. A count or size beyond the remaining bytes throws StreamError.
 */
#include "Record_Bytes.h"

#include "data/Action_Class.h"
#include "data/Constant_Class.h"
#include "data/Event_Class.h"
#include "data/Font_Class.h"
#include "data/Object_Class.h"
#include "data/Path_Class.h"
#include "data/Script_Class.h"
#include "data/Sound_Class.h"
#include "data/TimeLine_Class.h"
#include "data/Trigger_Class.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quarrow;
using quarrow::test::Bytes;
using quarrow::test::FakeLoader;
using quarrow::test::Written;

namespace {

// An action record laid out field by field; `kinds` and `texts` give the stored m values.
Bytes ActionBytes(int32_t execution, std::string_view function, int32_t argCount,
                  std::vector<int32_t> kinds, std::vector<std::string> texts) {
    Bytes b;
    b.I(440).I(1).I(101).I(0);  // version, library, action id, kind
    b.B(true).B(false).B(true); // may be relative, question, has target
    // Execution type, then the function name, then a second string left empty.
    b.I(execution).S(function).S("");
    // argCount is the declared argument count, while the kinds list carries its own stored count,
    // which may differ from it.
    b.I(argCount).I(int32_t(kinds.size()));
    for (int32_t k : kinds) b.I(k);
    b.I(-2).B(true); // applies to other, relative
    // The texts carry a separate stored count of their own.
    b.I(int32_t(texts.size()));
    for (const std::string& t : texts) b.S(t);
    // The final flag is read as invert.
    b.B(false);
    return b;
}

TEST(ActionRecord, ReadsEveryFieldAndWritesTheSameBytes) {
    // Two kinds, three texts and a declared count of 2 show that the three counts are kept apart.
    Bytes b = ActionBytes(1, "action_move", 2, {0, 1}, {"4", "hello", ""});
    FakeLoader loader;
    loader.functions["action_move"] = 17;
    CStream s = b.Stream();
    CAction a;
    ASSERT_TRUE(a.Read(s, loader.Context()));
    EXPECT_EQ(s.Remaining(), 0u);
    EXPECT_EQ(a.libraryId, 1);
    EXPECT_EQ(a.actionId, 101);
    EXPECT_TRUE(a.mayBeRelative);
    EXPECT_FALSE(a.isQuestion);
    EXPECT_TRUE(a.hasTarget);
    EXPECT_EQ(a.executionType, 1);
    EXPECT_EQ(a.functionName, "action_move");
    EXPECT_EQ(a.functionIndex, 17);
    EXPECT_EQ(a.argumentCount, 2);
    EXPECT_EQ(a.argumentKinds[1], 1);
    EXPECT_EQ(a.appliesTo, -2);
    EXPECT_TRUE(a.relative);
    EXPECT_EQ(a.argumentTexts[1], "hello");
    EXPECT_EQ(a.storedKindCount, 2);
    EXPECT_EQ(a.storedTextCount, 3);
    EXPECT_FALSE(a.invert);
    EXPECT_TRUE(loader.messages.empty());
    // Writing back reproduces both stored counts, so the bytes match exactly.
    EXPECT_EQ(Written(a), b.b);
}

TEST(ActionRecord, UnknownFunctionIsReportedOnlyForFunctionActions) {
    struct Case {
        int32_t execution;
        bool reported;
    };
    // Only execution type 1 reports a missing function; types 0 and 2 stay silent. In all three
    // the index is -1 and Read still succeeds.
    for (Case c : {Case{1, true}, Case{0, false}, Case{2, false}}) {
        FakeLoader loader;
        CStream s = ActionBytes(c.execution, "no_such_thing", 0, {}, {}).Stream();
        CAction a;
        EXPECT_TRUE(a.Read(s, loader.Context()));
        EXPECT_EQ(a.functionIndex, -1);
        std::vector<std::string> expected;
        if (c.reported) expected.push_back("Failed to locate action function no_such_thing");
        EXPECT_EQ(loader.messages, expected) << c.execution;
    }
}

TEST(ActionRecord, WrongVersionLeavesDefaultsAndFails) {
    Bytes b = ActionBytes(1, "x", 0, {}, {});
    // 440 is 0x1B8, so a low byte of 0xB9 makes 441.
    b.b[0] = 0xB9; // 441
    CStream s = b.Stream();
    FakeLoader loader;
    CAction a;
    // kind is set beforehand: after the failed read the action equals a default one, and the
    // stream stops right after the version, at position 4.
    a.kind = 7;
    EXPECT_FALSE(a.Read(s, loader.Context()));
    EXPECT_EQ(a, CAction());
    EXPECT_EQ(s.Position(), 4u);
    EXPECT_TRUE(loader.messages.empty());
}

TEST(ActionRecord, MoreThanEightArgumentsIsBadData) {
    std::vector<int32_t> nine(9, 0);
    std::vector<std::string> nineTexts(9, "1");
    struct Case {
        Bytes bytes;
        bool ok;
    };
    // Eight is the limit for the declared count, the stored kinds and the stored texts alike; 9 in
    // any one of them fails.
    std::vector<Case> cases = {
        {ActionBytes(0, "", 8, std::vector<int32_t>(8, 0), std::vector<std::string>(8)), true},
        {ActionBytes(0, "", 9, {}, {}), false},
        {ActionBytes(0, "", 1, nine, {}), false},
        {ActionBytes(0, "", 1, {}, nineTexts), false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        FakeLoader loader;
        CStream s = cases[i].bytes.Stream();
        CAction a;
        EXPECT_EQ(a.Read(s, loader.Context()), cases[i].ok) << i;
    }
}

TEST(ActionRecord, NegativeStoredCountsReadNothing) {
    Bytes b;
    // After version 440, three zero integers, three false flags, execution type 0 and two empty
    // strings.
    b.I(440).I(0).I(0).I(0).B(false).B(false).B(false).I(0).S("").S("");
    // Kinds count -3, applies-to -1, relative false, texts count -5 and invert true. The negative
    // counts read no entries, are kept as 0, and let the next field follow directly.
    b.I(0).I(-3).I(-1).B(false).I(-5).B(true);
    CStream s = b.Stream();
    FakeLoader loader;
    CAction a;
    ASSERT_TRUE(a.Read(s, loader.Context()));
    EXPECT_EQ(s.Remaining(), 0u);
    EXPECT_EQ(a.storedKindCount, 0);
    EXPECT_EQ(a.storedTextCount, 0);
    EXPECT_TRUE(a.invert);
}

TEST(EventRecord, EmptyEventBytesAndRoundTrip) {
    CEvent empty;
    // An empty event is version 400 (0x190) plus an action count of 0.
    EXPECT_EQ(Written(empty), (std::vector<uint8_t>{0x90, 0x01, 0, 0, 0, 0, 0, 0}));

    CEvent e;
    e.actions.resize(2);
    e.actions[0].kind = 7;
    e.actions[0].argumentTexts[0] = "x = 1";
    e.actions[1].executionType = 2;
    e.actions[1].code = "y = 2";
    e.actions[1].storedTextCount = 1;
    CStream s;
    e.Write(s);
    s.Seek(0);
    FakeLoader loader;
    CEvent back;
    ASSERT_TRUE(back.Read(s, loader.Context()));
    EXPECT_EQ(back, e);
}

TEST(EventRecord, WrongVersionOrFailingActionLeavesTheEventEmpty) {
    FakeLoader loader;
    CEvent e;
    e.actions.resize(1);
    // Version 401 clears the action already present instead of leaving it.
    CStream wrong = Bytes().I(401).I(0).Stream();
    EXPECT_FALSE(e.Read(wrong, loader.Context()));
    EXPECT_TRUE(e.actions.empty());

    Bytes bad;
    // The second record starts with version 439, so the first action is read and then discarded
    // along with the failure.
    bad.I(400).I(2).Raw(ActionBytes(0, "", 0, {}, {}).b).I(439);
    bad.Raw(std::vector<uint8_t>(60, 0)); // room for a second action record
    CStream s = bad.Stream();
    EXPECT_FALSE(e.Read(s, loader.Context()));
    EXPECT_TRUE(e.actions.empty());
}

TEST(EventRecord, HugeActionCountFailsBeforeAllocating) {
    FakeLoader loader;
    // Each action needs at least 64 bytes, so INT32_MAX actions cannot fit in the 4 bytes left.
    CStream s = Bytes().I(400).I(INT32_MAX).I(440).Stream();
    CEvent e;
    EXPECT_THROW(e.Read(s, loader.Context()), StreamError);
    // 2 actions need at least 128 bytes; 127 are not enough.
    Bytes shortBytes;
    shortBytes.I(400).I(2).Raw(std::vector<uint8_t>(127, 0));
    CStream t = shortBytes.Stream();
    EXPECT_THROW(e.Read(t, loader.Context()), StreamError);
}

// An object record with default properties whose events are given per type.
Bytes ObjectBytes(int32_t highest, const std::vector<std::vector<int32_t>>& numbersPerType) {
    Bytes b;
    // Version 430, then seven property fields at their default values, then the highest event type
    // stored.
    b.I(430).I(-1).B(false).B(true).I(0).B(false).I(-1).I(-1).I(highest);
    // A highest type beyond 12 only needs to be stored: reading must stop at it.
    for (int32_t t = 0; t <= std::min(highest, 12); ++t) {
        if (size_t(t) < numbersPerType.size())
            for (int32_t n : numbersPerType[size_t(t)]) b.I(n).I(400).I(0);
        b.I(-1);
    }
    return b;
}

TEST(ObjectRecord, DefaultObjectBytes) {
    Bytes expected = ObjectBytes(11, {});
    // Nine header integers, plus one -1 terminator for each of the 12 types 0..11.
    EXPECT_EQ(expected.b.size(), 9 * 4 + 12 * 4u);
    EXPECT_EQ(Written(CObject()), expected.b);
}

TEST(ObjectRecord, StoredNumbersZeroAndThreeGiveFourSlots) {
    // Numbers 0 and 3 make type 0 four slots long, with slots 1 and 2 filled by empty events.
    Bytes b = ObjectBytes(11, {{0, 3}});
    CStream s = b.Stream();
    FakeLoader loader;
    CObject o;
    ASSERT_TRUE(o.Read(s, loader.Context()));
    EXPECT_EQ(s.Remaining(), 0u);
    ASSERT_EQ(o.events[0].size(), 4u);
    EXPECT_TRUE(o.events[0][1].actions.empty());
    EXPECT_TRUE(o.events[0][2].actions.empty());
    for (int t = 1; t < CObject::kEventTypes; ++t) EXPECT_TRUE(o.events[size_t(t)].empty()) << t;
    // The stored events are empty too, and still come back; the filler slots do not.
    EXPECT_EQ(Written(o), b.b);
}

TEST(ObjectRecord, ReadsPropertiesAndEventsOfSeveralTypes) {
    CObject o;
    o.sprite = 3;
    o.solid = true;
    o.visible = false;
    o.depth = -10;
    o.persistent = true;
    o.parent = 2;
    o.mask = 4;
    // GetEvent creates slots on demand. (11, 0) has no actions yet still comes back after the
    // round trip, and (7, 10) holds two default actions.
    o.GetEvent(4, 2)->actions.resize(1);
    o.GetEvent(4, 2)->actions[0].executionType = 1;
    o.GetEvent(4, 2)->actions[0].functionName = "action_bounce";
    o.GetEvent(4, 2)->actions[0].functionIndex = 5;
    o.GetEvent(11, 0);
    o.GetEvent(7, 10)->actions.resize(2);
    CStream s;
    o.Write(s);
    s.Seek(0);
    FakeLoader loader;
    // action_bounce resolves to 5 on reading, matching the functionIndex stored in the object.
    loader.functions["action_bounce"] = 5;
    CObject back;
    ASSERT_TRUE(back.Read(s, loader.Context()));
    EXPECT_EQ(back, o);
}

TEST(ObjectRecord, ActionsAddedOutsideGetEventAreStillWritten) {
    CObject o;
    // Resizing events[3] directly gives two slots, and only slot 1 gains an action.
    o.events[3].resize(2);
    o.events[3][1].actions.resize(1);
    CStream s;
    o.Write(s);
    s.Seek(0);
    FakeLoader loader;
    CObject back;
    ASSERT_TRUE(back.Read(s, loader.Context()));
    ASSERT_NE(back.FindEvent(3, 1), nullptr);
    EXPECT_EQ(back.FindEvent(3, 1)->actions.size(), 1u);
    EXPECT_EQ(back.events[3].size(), 2u); // slot 0 is filler again
}

TEST(ObjectRecord, MissingFunctionIsShownAndLoadingGoesOn) {
    Bytes b;
    b.I(430).I(-1).B(false).B(true).I(0).B(false).I(-1).I(-1).I(11);
    // Type 0, event number 0, version 400 with two actions; the loader does not know gone.
    b.I(0).I(400).I(2);
    b.Raw(ActionBytes(1, "gone", 0, {}, {}).b);
    b.Raw(ActionBytes(1, "here", 0, {}, {}).b);
    for (int t = 0; t < 12; ++t) b.I(-1);
    CStream s = b.Stream();
    FakeLoader loader;
    loader.functions["here"] = 9;
    CObject o;
    ASSERT_TRUE(o.Read(s, loader.Context()));
    // The miss is shown once and reading continues, so the second action still resolves to 9.
    EXPECT_EQ(loader.messages, std::vector<std::string>{"Failed to locate action function gone"});
    ASSERT_EQ(o.events[0][0].actions.size(), 2u);
    EXPECT_EQ(o.events[0][0].actions[1].functionIndex, 9);
}

TEST(ObjectRecord, BadDataFailsCleanly) {
    FakeLoader loader;
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes wrongVersion = ObjectBytes(11, {});
    // 430 is 0x1AE, so 0xAF makes 431.
    wrongVersion.b[0] = 0xAF; // 431
    Bytes wrongEvent;
    // Type 0, event number 0, stored with event version 399.
    wrongEvent.I(430).I(-1).B(false).B(true).I(0).B(false).I(-1).I(-1).I(11).I(0).I(399).I(0);
    // Type 12 is one past the last type, 11. Negative numbers, numbers above kMaxEventNumber and
    // INT32_MAX are all refused.
    std::vector<Case> cases = {
        {"version", wrongVersion},
        {"highest type 12", ObjectBytes(12, {})},
        {"highest type huge", ObjectBytes(INT32_MAX, {})},
        {"negative number", ObjectBytes(11, {{-2}})},
        {"number above the cap", ObjectBytes(11, {{}, {}, {}, {}, {CObject::kMaxEventNumber + 1}})},
        {"number INT32_MAX", ObjectBytes(11, {{INT32_MAX}})},
        {"event version", wrongEvent},
    };
    for (const Case& c : cases) {
        CStream s = c.bytes.Stream();
        CObject o;
        EXPECT_FALSE(o.Read(s, loader.Context())) << c.what;
    }
}

TEST(ObjectRecord, FewerStoredTypesLeaveTheRestEmpty) {
    // Highest type 2 stores only types 0..2, and type 2's event 5 gives six slots.
    CStream s = ObjectBytes(2, {{}, {}, {5}}).Stream();
    FakeLoader loader;
    CObject o;
    ASSERT_TRUE(o.Read(s, loader.Context()));
    EXPECT_EQ(s.Remaining(), 0u);
    EXPECT_EQ(o.events[2].size(), 6u);
    // Highest type -1 stores no types at all, and reading into the same object resets it to a
    // default one.
    CStream none = ObjectBytes(-1, {}).Stream();
    ASSERT_TRUE(o.Read(none, loader.Context()));
    EXPECT_EQ(o, CObject());
}

TEST(ObjectRecord, GetEventExtendsOnDemand) {
    CObject o;
    // Types outside 0..11 and numbers outside 0..kMaxEventNumber return nullptr.
    EXPECT_EQ(o.GetEvent(-1, 0), nullptr);
    EXPECT_EQ(o.GetEvent(12, 0), nullptr);
    EXPECT_EQ(o.GetEvent(0, -1), nullptr);
    EXPECT_EQ(o.GetEvent(4, CObject::kMaxEventNumber + 1), nullptr);
    EXPECT_EQ(o.FindEvent(5, 0), nullptr);
    // (5, 37) grows type 5 to 38 slots, which makes every lower slot findable; asking later for a
    // lower number does not shrink it.
    CEvent* e = o.GetEvent(5, 37);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(o.events[5].size(), 38u);
    EXPECT_EQ(o.FindEvent(5, 37), e);
    EXPECT_NE(o.FindEvent(5, 2), nullptr);
    EXPECT_EQ(o.FindEvent(5, 38), nullptr);
    o.GetEvent(5, 3);
    EXPECT_EQ(o.events[5].size(), 38u);
}

TEST(TimeLineRecord, HandComputedBytesKeepStoredOrder) {
    Bytes b;
    // Version 500 and two moments, each a step followed by an event record. Steps 30 then 5 keep
    // their stored order and are not sorted.
    b.I(500).I(2);
    b.I(30).I(400).I(0);
    b.I(5).I(400).I(1).Raw(ActionBytes(2, "", 0, {}, {}).b);
    CStream s = b.Stream();
    FakeLoader loader;
    CTimeLine t;
    ASSERT_TRUE(t.Read(s, loader.Context()));
    ASSERT_EQ(t.moments.size(), 2u);
    EXPECT_EQ(t.moments[0].step, 30);
    EXPECT_EQ(t.moments[1].step, 5);
    EXPECT_EQ(t.moments[1].event.actions.size(), 1u);
    EXPECT_EQ(Written(t), b.b);
}

TEST(TimeLineRecord, BadDataFails) {
    FakeLoader loader;
    CTimeLine t;
    CStream wrong = Bytes().I(501).I(0).Stream();
    EXPECT_FALSE(t.Read(wrong, loader.Context()));
    // Count 1, step 0, then an event whose version is 4; the failure also clears the moments.
    CStream badEvent = Bytes().I(500).I(1).I(0).I(4).I(0).Stream();
    EXPECT_FALSE(t.Read(badEvent, loader.Context()));
    EXPECT_TRUE(t.moments.empty());
    // INT32_MAX moments cannot fit in the 12 bytes left.
    CStream huge = Bytes().I(500).I(INT32_MAX).I(0).I(400).I(0).Stream();
    EXPECT_THROW(t.Read(huge, loader.Context()), StreamError);
}

TEST(ScriptRecord, HandComputedBytesAndVersion) {
    // Version 800 as 0x20 0x03 little-endian, then the text length 2 and the text ab.
    std::vector<uint8_t> bytes = {0x20, 0x03, 0, 0, 2, 0, 0, 0, 'a', 'b'};
    CStream s{bytes};
    CScript script;
    ASSERT_TRUE(script.Read(s));
    EXPECT_EQ(script.text, "ab");
    EXPECT_EQ(Written(script), bytes);
    CStream wrong = Bytes().I(801).S("ab").Stream();
    EXPECT_FALSE(script.Read(wrong));
}

TEST(SoundRecord, WithoutDataNoBlockFollows) {
    Bytes b;
    // With the data flag false no block follows, so effects 5 comes next, followed by volume and
    // pan as doubles and the preload flag.
    b.I(800).I(0).S(".wav").S("boom.wav").B(false).I(5).D(0.5).D(-0.25).B(false);
    CStream s = b.Stream();
    CSound snd;
    ASSERT_TRUE(snd.Read(s));
    EXPECT_EQ(s.Remaining(), 0u);
    EXPECT_EQ(snd.kind, 0);
    EXPECT_EQ(snd.fileType, ".wav");
    EXPECT_EQ(snd.fileName, "boom.wav");
    EXPECT_FALSE(snd.data.has_value());
    EXPECT_EQ(snd.effects, 5);
    EXPECT_EQ(snd.volume, 0.5);
    EXPECT_EQ(snd.pan, -0.25);
    EXPECT_FALSE(snd.preload);
    EXPECT_EQ(Written(snd), b.b);
}

TEST(SoundRecord, DataRoundTripKeepsAnEmptyBlockApartFromNone) {
    Bytes b;
    // With the flag true, a length of 3 and three raw bytes come before effects 0.
    b.I(800).I(1).S(".mid").S("tune.mid").B(true).I(3).Raw({'M', 'T', 'h'});
    b.I(0).D(1).D(0).B(true);
    CStream s = b.Stream();
    CSound snd;
    ASSERT_TRUE(snd.Read(s));
    EXPECT_EQ(snd.data, (std::vector<uint8_t>{'M', 'T', 'h'}));
    EXPECT_EQ(Written(snd), b.b);

    CSound empty;
    // An empty but present block reads back as present, and its bytes differ from those of a sound
    // with no data.
    empty.data.emplace();
    CStream e;
    empty.Write(e);
    e.Seek(0);
    CSound back;
    ASSERT_TRUE(back.Read(e));
    EXPECT_EQ(back, empty);
    CSound none;
    EXPECT_NE(Written(none), Written(empty));
}

TEST(SoundRecord, WrongVersionFails) {
    Bytes b = Bytes().I(700);
    CStream s = b.Stream();
    CSound snd;
    EXPECT_FALSE(snd.Read(s));
}

TEST(PathRecord, NoPointsIsValid) {
    // Version 530, kind 1, closed false, precision 6 and zero points.
    Bytes b = Bytes().I(530).I(1).B(false).I(6).I(0);
    CStream s = b.Stream();
    CPath p;
    ASSERT_TRUE(p.Read(s));
    EXPECT_EQ(p.kind, 1);
    EXPECT_FALSE(p.closed);
    EXPECT_EQ(p.precision, 6);
    EXPECT_TRUE(p.points.empty());
    EXPECT_EQ(Written(p), b.b);
}

TEST(PathRecord, PointsInOrderAndBadData) {
    Bytes b = Bytes().I(530).I(0).B(true).I(4).I(2);
    // Each point is three doubles: (10, 20, 100) and (-5.5, 7, 50).
    b.D(10).D(20).D(100).D(-5.5).D(7).D(50);
    CStream s = b.Stream();
    CPath p;
    ASSERT_TRUE(p.Read(s));
    ASSERT_EQ(p.points.size(), 2u);
    EXPECT_EQ(p.points[1], (RPathPoint{-5.5, 7, 50}));
    EXPECT_EQ(Written(p), b.b);

    CStream wrong = Bytes().I(500).Stream();
    EXPECT_FALSE(p.Read(wrong));
    // Two points need 48 bytes; 47 are there.
    Bytes shortBytes = Bytes().I(530).I(0).B(true).I(4).I(2).Raw(std::vector<uint8_t>(47, 0));
    CStream t = shortBytes.Stream();
    EXPECT_THROW(p.Read(t), StreamError);
}

Bytes FontBytes(int32_t first, int32_t last, int32_t w, int32_t h, std::vector<uint8_t> sheet) {
    Bytes b;
    b.I(800).S("Arial").I(12).B(true).B(false).I(first).I(last);
    // There are 256 glyph entries of six integers each; c, 2c and -c make every entry distinct.
    for (int32_t c = 0; c < 256; ++c) b.I(c).I(2 * c).I(3).I(4).I(5).I(-c);
    // Sheet width, height and the stored byte count, followed by those bytes.
    b.I(w).I(h).I(int32_t(sheet.size())).Raw(sheet);
    return b;
}

TEST(FontRecord, AllGlyphEntriesAreStoredWhateverTheRange) {
    Bytes b = FontBytes(32, 127, 3, 2, {1, 2, 3, 4, 5, 6});
    // Sizes: version 4, name 4 + 5, five integers for size, two flags and the range (20), 256 * 24
    // glyph bytes, width and height 8, count 4, and 6 sheet bytes.
    EXPECT_EQ(b.b.size(), 4 + 9 + 4 * 5 + 256 * 24 + 8 + 4 + 6u);
    CStream s = b.Stream();
    CFont f;
    ASSERT_TRUE(f.Read(s));
    EXPECT_EQ(s.Remaining(), 0u);
    EXPECT_EQ(f.name, "Arial");
    EXPECT_TRUE(f.bold);
    EXPECT_EQ(f.first, 32);
    EXPECT_EQ(f.last, 127);
    // Entries outside first..last are kept exactly as stored.
    EXPECT_EQ(f.glyphs[0], (RGlyph{0, 0, 3, 4, 5, 0}));
    EXPECT_EQ(f.glyphs[200], (RGlyph{200, 400, 3, 4, 5, -200}));
    EXPECT_EQ(f.glyphs[255].y, 510);
    EXPECT_EQ(f.sheetWidth, 3);
    EXPECT_EQ(f.sheet, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Written(f), b.b);
}

TEST(FontRecord, SheetBlockMustHoldTheSheet) {
    struct Case {
        int32_t w, h;
        size_t stored;
        bool ok;
    };
    // 3x2 needs 6 bytes, so 5 fails and 8 passes, with the extra bytes kept so the rewrite
    // matches. 0x0 with no bytes is fine. Any negative size fails, even when the product is
    // positive. 65536x65536 is far beyond 16 bytes.
    for (Case c : {Case{3, 2, 5, false}, Case{3, 2, 8, true}, Case{0, 0, 0, true},
                   Case{-2, -3, 6, false}, Case{-1, 0, 0, false}, Case{65536, 65536, 16, false}}) {
        Bytes b = FontBytes(32, 127, c.w, c.h, std::vector<uint8_t>(c.stored, 9));
        CStream s = b.Stream();
        CFont f;
        EXPECT_EQ(f.Read(s), c.ok) << c.w << "x" << c.h << " in " << c.stored;
        if (c.ok) {
            EXPECT_EQ(Written(f), b.b);
        }
    }
    CStream wrong = Bytes().I(810).Stream();
    CFont f;
    EXPECT_FALSE(f.Read(wrong));
}

// One trigger chunk slot: a compressed block holding the exists flag and the record.
void TriggerSlot(Bytes& chunk, const Bytes& inner) {
    // A slot is the compressed length followed by the compressed bytes of the inner record.
    std::vector<uint8_t> z = Deflate(inner.b.data(), inner.b.size());
    chunk.I(int32_t(z.size())).Raw(z);
}

TEST(TriggerChunk, MissingSlotKeepsTheNumbering) {
    Bytes chunk;
    chunk.I(800).I(3);
    TriggerSlot(chunk, Bytes().B(true).I(800).S("low").S("return y > 10").I(1).S("trig_low"));
    // A false flag leaves the slot empty, and the 12345 after it stays unread inside the slot's
    // own block.
    TriggerSlot(chunk, Bytes().B(false).I(12345)); // extra bytes are ignored
    TriggerSlot(chunk, Bytes().B(true).I(800).S("high").S("return true").I(2).S(""));
    CStream s = chunk.Stream();
    std::vector<std::unique_ptr<CTrigger>> triggers;
    triggers.push_back(std::make_unique<CTrigger>()); // replaced, not appended to
    ASSERT_TRUE(ReadTriggerChunk(s, triggers));
    EXPECT_EQ(s.Remaining(), 0u);
    ASSERT_EQ(triggers.size(), 3u);
    ASSERT_TRUE(triggers[0]);
    EXPECT_EQ(*triggers[0], (CTrigger{"low", "return y > 10", 1, "trig_low"}));
    EXPECT_FALSE(triggers[1]);
    ASSERT_TRUE(triggers[2]);
    EXPECT_EQ(triggers[2]->name, "high");
    EXPECT_EQ(triggers[2]->moment, 2);

    CStream out;
    // The writer keeps the empty middle slot, so the triggers at indices 0 and 2 keep their
    // numbering.
    WriteTriggerChunk(out, triggers);
    out.Seek(0);
    std::vector<std::unique_ptr<CTrigger>> back;
    ASSERT_TRUE(ReadTriggerChunk(out, back));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(*back[0], *triggers[0]);
    EXPECT_FALSE(back[1]);
    EXPECT_EQ(*back[2], *triggers[2]);
}

TEST(TriggerChunk, BadData) {
    std::vector<std::unique_ptr<CTrigger>> triggers;
    CStream wrongChunk = Bytes().I(700).I(0).Stream();
    EXPECT_FALSE(ReadTriggerChunk(wrongChunk, triggers));
    Bytes chunk;
    chunk.I(800).I(1);
    // The chunk version is right, but the record inside has version 700.
    TriggerSlot(chunk, Bytes().B(true).I(700).S("x"));
    CStream wrongRecord = chunk.Stream();
    EXPECT_FALSE(ReadTriggerChunk(wrongRecord, triggers));
    // INT32_MAX slots with only 4 bytes left.
    CStream huge = Bytes().I(800).I(INT32_MAX).I(0).Stream();
    EXPECT_THROW(ReadTriggerChunk(huge, triggers), StreamError);
}

TEST(ConstantChunk, EmptyChunkIsEightBytes) {
    // Version 800 (0x20 0x03) and a count of 0.
    std::vector<uint8_t> expected = {0x20, 0x03, 0, 0, 0, 0, 0, 0};
    CStream out;
    WriteConstantChunk(out, {});
    EXPECT_EQ(out.Bytes(), expected);
    CStream in{expected};
    // The read drops the stale constant.
    std::vector<CConstant> constants = {{"old", "1"}};
    ASSERT_TRUE(ReadConstantChunk(in, constants));
    EXPECT_TRUE(constants.empty());
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST(ConstantChunk, NamesAndValuesInOrder) {
    Bytes b = Bytes().I(800).I(2).S("speed").S("4*2").S("title").S("\"Hi\"");
    CStream s = b.Stream();
    std::vector<CConstant> constants;
    ASSERT_TRUE(ReadConstantChunk(s, constants));
    EXPECT_EQ(constants, (std::vector<CConstant>{{"speed", "4*2"}, {"title", "\"Hi\""}}));
    CStream out;
    WriteConstantChunk(out, constants);
    EXPECT_EQ(out.Bytes(), b.b);

    CStream wrong = Bytes().I(801).I(0).Stream();
    EXPECT_FALSE(ReadConstantChunk(wrong, constants));
    // INT32_MAX pairs with a single string left.
    CStream huge = Bytes().I(800).I(INT32_MAX).S("a").Stream();
    EXPECT_THROW(ReadConstantChunk(huge, constants), StreamError);
}

} // namespace
