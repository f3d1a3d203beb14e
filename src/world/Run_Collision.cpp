#include "world/Run_Collision.h"

#include "data/Support_Assert.h"
#include "world/Collision_Main.h"
#include "world/Collision_Sweep.h"
#include "world/Event_Action.h"
#include "world/Instance_Class.h"
#include "world/Object_Lists.h"
#include "world/Path_Main.h"
#include "world/Room_Class.h"
#include "world/Run_Global.h"

#include <algorithm>
#include <vector>

namespace quarrow {

namespace {

// Lists this short are walked: asking the grid would cost more.
constexpr int kWalkBelow = 8;
// Finding every pair at once pays when at least this share of the partners ask too.
constexpr int kSweepShare = 4;

void PutBack(CInstance& inst) {
    inst.SetPosition(inst.xprevious, inst.yprevious);
    inst.SetPathPosition(inst.path_positionprevious);
}

void Advance(CInstance& inst) {
    Instance_PathStep(inst);
    inst.SetPosition(inst.x + inst.hspeed, inst.y + inst.vspeed);
}

// One pair of instances: nothing unless they collide; answers whether they did (and so
// whether anything may have changed).
bool Collide(CInstance& i, CInstance& j) {
    if (!Instance_CollideInstance(i, j, true)) return false;
    if (i.solid || j.solid) {
        PutBack(i);
        PutBack(j);
    }
    Event_Perform(&i, &j, kEvCollision, j.object_index);
    Event_Perform(&j, &i, kEvCollision, i.object_index);
    if (i.solid || j.solid) {
        Advance(i);
        Advance(j);
        if (Instance_CollideInstance(i, j, true)) {
            PutBack(i);
            PutBack(j);
        }
    }
    return true;
}

// Instance i against positions first..n-1 of object b's exact list, one by one.
void WalkPartners(CInstance& i, int32_t b, int first, int n) {
    for (int j = first; j < n; ++j) {
        const CRunRoom* room = World().room;
        CInstance* other = room ? room->InstanceAt(b, j) : nullptr;
        if (other) Collide(i, *other);
    }
}

// The same, asking the grid for the partners whose boxes meet i's: the others cannot
// collide, and testing them changes nothing. After a collision the events may have moved,
// made or removed anything, so the partners from the next position on are asked for again.
// False when the grid cannot help; `first` is then where the walk goes on.
bool GridPartners(CInstance& i, int32_t b, int& first, int n, std::vector<CInstance*>& found) {
    for (;;) {
        const CRunRoom* room = World().room;
        if (!room ||
            !room->Grid().Query(i.bbox_left, i.bbox_top, i.bbox_right, i.bbox_bottom, found))
            return false;
        std::erase_if(found, [&](const CInstance* c) {
            return c->object_index != b || c->roomLink.exactIndex < first ||
                   c->roomLink.exactIndex >= n || c->destroyed;
        });
        std::sort(found.begin(), found.end(), [](const CInstance* x, const CInstance* y) {
            return x->roomLink.exactIndex < y->roomLink.exactIndex;
        });
        bool changed = false;
        for (CInstance* other : found) {
            const int at = other->roomLink.exactIndex;
            QUARROW_CHECK(room->InstanceAt(b, at) == other);
            if (Collide(i, *other)) {
                first = at + 1;
                changed = true;
                break;
            }
        }
        if (!changed) return true;
    }
}

// The pairs found at once for a pair of objects, used while the room stands as it stood
// when they were found.
struct RSweep {
    CCollisionSweep& pairs = World().collisionSweep;
    const CRunRoom* room = nullptr; // null once the pairs no longer hold
    uint64_t changes = 0;
    size_t at = 0;

    void Start(int32_t a, int32_t b, int na) {
        room = World().room;
        if (!room || na < kWalkBelow ||
            int64_t(room->InstanceCount(b)) > int64_t(na) * kSweepShare) {
            room = nullptr;
            return;
        }
        pairs.Build(*room, a, b);
        changes = room->Changes();
        at = 0;
    }
    bool Holds() const { return room && World().room == room && room->Changes() == changes; }

    // The collisions of the instance at position ii of a's list with its partners. False
    // when a collision changed the room: the instance, the partners' count when it began and
    // `first` tell where its partners go on.
    bool Collisions(int ii, int32_t a, int32_t b, CInstance*& i, int& n, int& first) {
        const std::vector<uint64_t>& p = pairs.Pairs();
        while (at < p.size() && CCollisionSweep::First(p[at]) < ii) ++at;
        // With no partner nothing happens: the instance need not even be read.
        if (at == p.size() || CCollisionSweep::First(p[at]) != ii) return true;
        i = room->InstanceAt(a, ii);
        QUARROW_CHECK(i);
        if (i->destroyed) return true;
        n = room->InstanceCount(b);
        for (; at < p.size() && CCollisionSweep::First(p[at]) == ii; ++at) {
            const int32_t j = CCollisionSweep::Second(p[at]);
            CInstance* other = room->InstanceAt(b, j);
            QUARROW_CHECK(other);
            if (other->destroyed || !Collide(*i, *other)) continue;
            if (!Holds()) {
                room = nullptr;
                first = j + 1;
                return false;
            }
        }
        return true;
    }
};

} // namespace

void Run_CollisionEvents() {
    const bool walk = World().options.bruteForceCollisions;
    std::vector<CInstance*> found;
    RSweep sweep;
    for (size_t k = 0; k < ObjectLists_CollisionPairs().size(); ++k) {
        const auto [a, b] = ObjectLists_CollisionPairs()[k];
        const CRunRoom* room = World().room;
        const int na = room ? room->InstanceCount(a) : 0;
        if (!walk) sweep.Start(a, b, na);
        for (int ii = 0; ii < na; ++ii) {
            int first = a == b ? ii : 0;
            CInstance* i = nullptr;
            int nb = 0;
            // Until a collision changes the room; then the grid answers for the rest.
            if (sweep.room) {
                if (sweep.Collisions(ii, a, b, i, nb, first)) continue;
            } else {
                room = World().room;
                i = room ? room->InstanceAt(a, ii) : nullptr;
                if (!i || i->destroyed) continue;
                nb = room->InstanceCount(b);
            }
            if (walk || nb - first < kWalkBelow || !GridPartners(*i, b, first, nb, found))
                WalkPartners(*i, b, first, nb);
        }
    }
}

} // namespace quarrow
