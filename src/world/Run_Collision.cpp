#include "world/Run_Collision.h"

#include "data/Support_Assert.h"
#include "world/Collision_Main.h"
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

} // namespace

void Run_CollisionEvents() {
    const bool walk = World().options.bruteForceCollisions;
    std::vector<CInstance*> found;
    for (size_t k = 0; k < ObjectLists_CollisionPairs().size(); ++k) {
        const auto [a, b] = ObjectLists_CollisionPairs()[k];
        const CRunRoom* room = World().room;
        const int na = room ? room->InstanceCount(a) : 0;
        for (int ii = 0; ii < na; ++ii) {
            room = World().room;
            CInstance* i = room ? room->InstanceAt(a, ii) : nullptr;
            if (!i || i->destroyed) continue;
            const int nb = room->InstanceCount(b);
            int first = a == b ? ii : 0;
            if (walk || nb - first < kWalkBelow || !GridPartners(*i, b, first, nb, found))
                WalkPartners(*i, b, first, nb);
        }
    }
}

} // namespace quarrow
