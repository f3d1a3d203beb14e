// The instance storage of a run-time room: ids, per-object lists, removal, activation, depth
// order and id lookups.
#include "World_Fixture.h"

#include "data/Support_Stream.h"
#include "world/Object_Lists.h"

#include <cmath>
#include <cstring>

using namespace quarrow;
using namespace quarrow::test;

namespace {

class RunRoom : public WorldTest {};

// Gathers one object's list in list order. With family set, it covers the instances of the object
// and of all its descendants; otherwise only those whose own object it is. The loop stays within
// 0..count-1, so the nullptr that an index past the end gives is never dereferenced here.
std::vector<int> Ids(const CRunRoom& r, int object, bool family) {
    std::vector<int> ids;
    const int n = family ? r.FamilyCount(object) : r.InstanceCount(object);
    for (int i = 0; i < n; ++i)
        ids.push_back((family ? r.FamilyAt(object, i) : r.InstanceAt(object, i))->id);
    return ids;
}

// Only the active list is walked; deactivated instances are kept in a separate list and are
// missing here.
std::vector<int> ActiveIds(const CRunRoom& r) {
    std::vector<int> ids;
    for (int i = 0; i < r.ActiveCount(); ++i) ids.push_back(r.ActiveAt(i)->id);
    return ids;
}

// Stored instances keep their stored ids even when these are out of order (100007 before 100003).
// New placements do not continue from the largest stored id: the first gets 100501 and the next
// 100502, which lastInstanceId then holds.
TEST_F(RunRoom, PlacedInstancesKeepTheirIdsAndNewOnesCountOnFromTheStoredLastId) {
    const int obj = AddObject("obj");
    CRoom* stored = game.rooms.Get(0);
    stored->instances.push_back(RRoomInstance{10, 20, obj, 100007, "x = 1"});
    stored->instances.push_back(RRoomInstance{30, 40, obj, 100003, ""});
    Start();
    EXPECT_EQ(ActiveIds(*room), (std::vector<int>{100007, 100003}));
    EXPECT_EQ(room->ActiveAt(0)->creationCode, "x = 1");
    EXPECT_EQ(room->ActiveAt(1)->xstart, 30);
    EXPECT_EQ(Place(obj)->id, 100501);
    EXPECT_EQ(Place(obj)->id, 100502);
    EXPECT_EQ(World().lastInstanceId, 100502);
}

// Family lists follow the active order, which is the placement order c, g, p, and not the depth in
// the hierarchy. Each ancestor's list holds every descendant's instances, while the plain instance
// list of grand holds only g.
TEST_F(RunRoom, FamilyListsHoldDescendantsInActiveOrder) {
    const int grand = AddObject("grand");
    const int parent = AddObject("parent", -1, grand);
    const int child = AddObject("child", -1, parent);
    const int other = AddObject("other");
    Start();
    CInstance* c = Place(child);
    CInstance* g = Place(grand);
    CInstance* p = Place(parent);
    Place(other);
    EXPECT_EQ(Ids(*room, grand, true), (std::vector<int>{c->id, g->id, p->id}));
    EXPECT_EQ(Ids(*room, parent, true), (std::vector<int>{c->id, p->id}));
    EXPECT_EQ(Ids(*room, child, true), (std::vector<int>{c->id}));
    EXPECT_EQ(Ids(*room, grand, false), (std::vector<int>{g->id}));
    // Object -1 and unknown object 99 give empty lists rather than failing, and an index past a
    // list's end answers nullptr.
    EXPECT_EQ(room->InstanceCount(-1), 0);
    EXPECT_EQ(room->InstanceAt(grand, 5), nullptr);
    EXPECT_EQ(room->FamilyCount(99), 0);
}

TEST_F(RunRoom, AParentCycleInTheGameDataEndsTheWalk) {
    const int a = AddObject("a");
    const int b = AddObject("b", -1, a);
    game.objects.Get(a)->parent = b; // a -> b -> a
    const int self = AddObject("self");
    // An object that is its own parent is the shortest cycle; it ends up with parent -1 and a
    // family holding only its own instance.
    game.objects.Get(self)->parent = self;
    Start();
    CInstance* ia = Place(a);
    CInstance* ib = Place(b);
    Place(self);
    // Walking in index order, a reaches b, whose link back to a closes the cycle and is cut.
    EXPECT_EQ(Object_Parent(a), b);
    EXPECT_EQ(Object_Parent(b), -1);
    EXPECT_EQ(Object_Parent(self), -1);
    // With a's link to b kept and b's link cut, b's family is a's instance and its own, in
    // placement order, while a's family is only ia.
    EXPECT_EQ(Ids(*room, b, true), (std::vector<int>{ia->id, ib->id}));
    EXPECT_EQ(Ids(*room, a, true), (std::vector<int>{ia->id}));
    EXPECT_EQ(room->FamilyCount(self), 1);
    // Event lookup walks the cut chain and finishes, finding no create event on either object.
    EXPECT_FALSE(Object_HasEvent(a, kEvCreate, 0));
}

TEST_F(RunRoom, RemoveDestroyedCompactsAndRebuilds) {
    const int obj = AddObject("obj");
    Start();
    CInstance* a = Place(obj);
    CInstance* b = Place(obj);
    CInstance* c = Place(obj);
    // The ids are read before removal, so the checks after RemoveDestroyed need none of the
    // pointers.
    const int ida = a->id, idc = c->id;
    b->destroyed = true;
    EXPECT_EQ(room->InstanceCount(obj), 3); // still listed until removed
    room->RemoveDestroyed();
    // RemoveDestroyed drops flagged instances from the active list and rebuilds the object lists,
    // keeping the survivors' order.
    EXPECT_EQ(ActiveIds(*room), (std::vector<int>{ida, idc}));
    EXPECT_EQ(Ids(*room, obj, false), (std::vector<int>{ida, idc}));
}

TEST_F(RunRoom, ActivationMovesToTheEndKeepingOrder) {
    const int obj = AddObject("obj");
    Start();
    std::vector<CInstance*> i;
    for (int k = 0; k < 5; ++k) i.push_back(Place(obj));
    i[1]->deactivated = true;
    i[3]->deactivated = true;
    // Flags take effect only in ApplyActivation, which moves flagged instances into the
    // deactivated list in their active order, 1 and then 3.
    room->ApplyActivation();
    EXPECT_EQ(ActiveIds(*room), (std::vector<int>{i[0]->id, i[2]->id, i[4]->id}));
    ASSERT_EQ(room->DeactivatedCount(), 2);
    EXPECT_EQ(room->DeactivatedAt(0), i[1]);
    // Id lookup and family counts see only active instances: the deactivated i[1] is not found,
    // and obj's family counts 3.
    EXPECT_EQ(room->FindInstance(i[1]->id), nullptr);
    EXPECT_EQ(room->FamilyCount(obj), 3);
    i[3]->deactivated = false;
    i[0]->deactivated = true;
    room->ApplyActivation();
    // The reactivated i[3] goes to the end of the active list, and the newly deactivated i[0] is
    // appended after i[1], so both lists keep arrival order.
    EXPECT_EQ(ActiveIds(*room), (std::vector<int>{i[2]->id, i[4]->id, i[3]->id}));
    EXPECT_EQ(room->DeactivatedAt(0), i[1]);
    EXPECT_EQ(room->DeactivatedAt(1), i[0]);
    EXPECT_EQ(Ids(*room, obj, false), (std::vector<int>{i[2]->id, i[4]->id, i[3]->id}));
}

TEST_F(RunRoom, DepthSortIsStableAndTheObjectListsFollowIt) {
    const int obj = AddObject("obj");
    const int sub = AddObject("sub", -1, obj);
    Start();
    CInstance* a = Place(obj);
    CInstance* b = Place(sub);
    CInstance* c = Place(obj);
    CInstance* d = Place(obj);
    // Higher depth sorts first, so b at 10 leads. a and c share depth 0 and keep their placement
    // order, and d, with NaN depth, stays last.
    a->depth = 0;
    b->depth = 10;
    c->depth = 0;
    d->depth = std::nan("");
    room->SortByDepth();
    EXPECT_EQ(ActiveIds(*room), (std::vector<int>{b->id, a->id, c->id, d->id}));
    // Dispatch walks these lists: they are in depth order too.
    EXPECT_EQ(Ids(*room, obj, false), (std::vector<int>{a->id, c->id, d->id}));
    // The family list of obj includes sub's instance b, also in depth order.
    EXPECT_EQ(Ids(*room, obj, true), (std::vector<int>{b->id, a->id, c->id, d->id}));
}

TEST_F(RunRoom, IdLookupPrefersTheLiveOneOfEqualIds) {
    const int obj = AddObject("obj");
    Start();
    CInstance* old = Place(obj);
    auto copy = std::make_unique<CInstance>();
    // Assign gives the copy old's id, so two instances now share one id.
    copy->Assign(*old);
    old->destroyed = true;
    CInstance* fresh = room->Append(std::move(copy));
    // Among equal ids, lookup answers the one that is not destroyed. When all are destroyed it
    // still answers one of them rather than nullptr, and only an unknown id gives nullptr.
    EXPECT_EQ(room->FindInstance(old->id), fresh);
    fresh->destroyed = true;
    EXPECT_TRUE(room->FindInstance(old->id)->destroyed);
    EXPECT_EQ(room->FindInstance(123), nullptr);
}

} // namespace

namespace {

TEST_F(RunRoom, PlacedInstancesSharingAnIdAreFoundLiveFirst) {
    const int obj = AddObject("obj");
    CRoom* stored = game.rooms.Get(0);
    for (int x : {1, 2, 3}) stored->instances.push_back(RRoomInstance{x, 0, obj, 100009, ""});
    Start();
    // Three stored instances share 100009. Lookup answers the first live one in active order, so
    // each destruction moves the answer on by one: x 1, then 2, then 3.
    EXPECT_EQ(room->FindInstance(100009)->x, 1);
    room->ActiveAt(0)->destroyed = true;
    EXPECT_EQ(room->FindInstance(100009)->x, 2);
    room->ActiveAt(1)->destroyed = true;
    EXPECT_EQ(room->FindInstance(100009)->x, 3);
    room->RemoveDestroyed();
    EXPECT_EQ(room->FindInstance(100009)->x, 3);
    // An instance that takes another id leaves the old one to the rest.
    CInstance* a = Place(obj, 7);
    const int32_t madeWith = a->id;
    a->id = 100009;
    // IdChanged takes the instance and its previous id, so that the old id stops finding it and
    // the new id can.
    room->IdChanged(a, madeWith);
    EXPECT_EQ(room->FindInstance(madeWith), nullptr);
    // The older x=3 instance stays ahead of a in active order, so it is still the answer for
    // 100009 until it is destroyed.
    EXPECT_EQ(room->FindInstance(100009)->x, 3);
    room->ActiveAt(0)->destroyed = true;
    EXPECT_EQ(room->FindInstance(100009), a);
}

} // namespace

namespace {

TEST_F(RunRoom, SavedGameRecordRoundTripsBothListsAndTiles) {
    const int obj = AddObject("obj");
    CRoom* stored = game.rooms.Get(0);
    stored->caption = "Cave";
    stored->backgrounds[2].xscale = 3;
    stored->backgrounds[2].hspeed = 4;
    stored->views[5].follow = obj;
    stored->tiles.push_back(RTile{1, 2, 0, 3, 4, 5, 6, 7, 10000001, 1.5, 2.5, 255, 0.5, false});
    Start();
    Place(obj, 1);
    // Instance 2 is deactivated, so the record holds two active instances and one deactivated one,
    // and both lists are written.
    Place(obj, 2)->deactivated = true;
    Place(obj, 3);
    room->ApplyActivation();
    CStream s;
    room->Write(s);

    // The layers store their scales before their speeds: layer 2 starts after the fixed
    // settings and two whole layers.
    const size_t settings = 4 + (4 + 4) + 3 * 4 + 4 + 4 + 4 + 4 + 4;
    const size_t layer = 6 * 4 + 7 * 8;
    double scaleThenSpeed[3];
    std::memcpy(scaleThenSpeed, s.Bytes().data() + settings + 2 * layer + 5 * 4 + 2 * 8,
                sizeof scaleThenSpeed);
    EXPECT_EQ(scaleThenSpeed[0], 3);
    EXPECT_EQ(scaleThenSpeed[2], 4);

    CRunRoom copy;
    s.Seek(0);
    ASSERT_TRUE(copy.Read(s));
    // Read consumes exactly what Write produced, and writing the copy again gives identical bytes.
    EXPECT_EQ(s.Remaining(), 0u);
    CStream again;
    copy.Write(again);
    EXPECT_EQ(again.Bytes(), s.Bytes());
    EXPECT_EQ(copy.caption, "Cave");
    EXPECT_EQ(copy.ActiveCount(), 2);
    EXPECT_EQ(copy.DeactivatedCount(), 1);
    // The per-object list is rebuilt from the active instances only, so it counts 2 of the 3
    // placed.
    EXPECT_EQ(copy.InstanceCount(obj), 2);
    ASSERT_EQ(copy.tiles.size(), 1u);
    EXPECT_EQ(copy.tiles[0], stored->tiles[0]);

    // A room whose last instance record is the smallest one possible still reads; a count
    // beyond the data throws.
    CRunRoom small;
    auto lone = std::make_unique<CInstance>();
    lone->deactivated = true;
    // A default instance deactivated on its own makes the deactivated list hold a single record of
    // the smallest size, which ends the data.
    small.Append(std::move(lone));
    small.ApplyActivation();
    CStream tight;
    small.Write(tight);
    tight.Seek(0);
    CRunRoom back;
    EXPECT_TRUE(back.Read(tight));
    EXPECT_EQ(back.DeactivatedCount(), 1);
    CStream one;
    back.DeactivatedAt(0)->Write(one);
    CStream lying = tight;
    const int32_t many = 1000;
    // The offset is the record's size plus 4 further bytes back from the end, just before the lone
    // record; writing 1000 there asks for far more records than the stream holds, and Read throws
    // StreamError instead of answering false.
    std::memcpy(lying.Bytes().data() + tight.Size() - 4 - one.Size() - 4, &many, 4);
    lying.Seek(0);
    EXPECT_THROW(back.Read(lying), StreamError);
    CStream bad = s;
    bad.Seek(0);
    // Changing a single bit of the first byte makes Read answer false rather than throw.
    bad.Bytes()[0] ^= 1;
    EXPECT_FALSE(copy.Read(bad));
}

} // namespace
