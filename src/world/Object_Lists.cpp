/*
 * Derives three things from the game's objects: a cycle-free parent per object, per-event lists of
 * the objects that own or inherit each event, and the object pairs that need collision checks. All
 * of them are kept in the world's RObjectCache. Parents are computed first, and the lists are
 * built from them. Each getter goes through EnsureParents or EnsureLists, which rebuild lazily
 * when the cache was invalidated, belongs to another game, or has a different object count. The
 * lists are also rebuilt when the trigger count differs. Recomputing parents marks the lists
 * invalid, so the two stay in step.
 */
#include "world/Object_Lists.h"

#include "data/Object_Class.h"
#include "world/Run_Global.h"

#include <algorithm>
#include <array>

namespace quarrow {

namespace {

using Key = int64_t; // type in the high half, number in the low half

Key MakeKey(int32_t type, int32_t number) {
    // The number is cast through uint32_t so a negative value cannot sign-extend into the type
    // half; for non-negative types, keys sort by type and then by number, which set_union below
    // relies on.
    return (Key(type) << 32) | Key(uint32_t(number));
}

// A shared empty list, returned by reference for queries outside the lists.
const std::vector<int32_t> kNoObjects;

RObjectCache& Cache() {
    return World().objectCache;
}

bool CacheCurrent(const RObjectCache& cache) {
    return cache.game == World().game && cache.parent.size() == size_t(GameObjectCount());
}

int32_t RawParent(int32_t object) {
    const CObject* o = GameObject(object);
    // No parent when the object slot is empty or its parent index names no existing object.
    if (!o || !GameObject(o->parent)) return -1;
    return o->parent;
}

void ComputeParents() {
    RObjectCache& cache = Cache();
    const int n = GameObjectCount();
    cache.game = World().game;
    cache.parent.assign(size_t(n), -1);
    // 0 unvisited, 1 on the walk in progress, 2 done.
    std::vector<uint8_t> state(size_t(n), 0);
    std::vector<int32_t> path;
    for (int32_t i = 0; i < n; ++i) {
        path.clear();
        int32_t o = i;
        // Each object is visited once across all walks; a walk stops at -1 or at an object already
        // done, whose chain is known to end.
        while (o >= 0 && state[size_t(o)] == 0) {
            state[size_t(o)] = 1;
            path.push_back(o);
            // Example: with 0's parent 1 and 1's parent 0, the walk from 0 marks 0, then 1, whose
            // link back to 0 is cut, so parent[0] is 1 and parent[1] is -1.
            int32_t p = RawParent(o);
            if (p >= 0 && state[size_t(p)] == 1) p = -1; // closes a cycle: cut here
            cache.parent[size_t(o)] = p;
            o = p;
        }
        for (int32_t v : path) state[size_t(v)] = 2;
    }
    cache.parentsValid = true;
    // The lists are built from the parents, so they must be rebuilt after any parent change.
    cache.listsValid = false;
}

void EnsureParents() {
    const RObjectCache& cache = Cache();
    if (!cache.parentsValid || !CacheCurrent(cache)) ComputeParents();
}

// The first event with actions for (type, number) up the chain of `object`.
RFoundEvent FindInChain(int32_t object, int32_t type, int32_t number) {
    // The walk follows the cycle-free parents, so it ends; events without actions are skipped, so
    // an empty handler does not hide an ancestor's.
    for (int32_t o = object; o >= 0; o = Object_Parent(o)) {
        const CObject* obj = GameObject(o);
        if (!obj) break;
        const CEvent* e = obj->FindEvent(type, number);
        if (e && !e->actions.empty()) return RFoundEvent{e, o, number};
    }
    return RFoundEvent{};
}

void BuildLists() {
    EnsureParents();
    RObjectCache& cache = Cache();
    const int n = GameObjectCount();
    // The trigger count is recorded so EnsureLists can tell when the trigger lists have the wrong
    // size.
    cache.triggerCount = GameTriggerCount();
    for (int t = 0; t < kEventTypeCount; ++t) {
        // One list per event number up to the type's maximum; collisions get none, since their
        // maximum is -1.
        cache.lists[size_t(t)].assign(size_t(ObjectLists_MaxNumber(t) + 1), {});
    }

    // What each object has or inherits: its own events united with its parent's, computed
    // parents first. Collision numbers apart, as they have no lists.
    std::vector<std::vector<Key>> has(static_cast<size_t>(n));
    std::vector<std::vector<int32_t>> collide(static_cast<size_t>(n));
    std::vector<uint8_t> done(size_t(n), 0);
    std::vector<int32_t> path;
    for (int32_t i = 0; i < n; ++i) {
        path.clear();
        // Collects the object and its ancestors not yet done; processing them from the top down
        // means each parent's sets exist before its child's.
        for (int32_t o = i; o >= 0 && !done[size_t(o)]; o = Object_Parent(o)) path.push_back(o);
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            const int32_t o = *it;
            std::vector<Key> own;
            std::vector<int32_t> ownCollide;
            if (const CObject* obj = GameObject(o)) {
                for (int t = 0; t < kEventTypeCount; ++t) {
                    const std::vector<CEvent>& list = obj->events[size_t(t)];
                    // Collision events are indexed by the other object and are not capped; other
                    // types are capped at their list size, so every key indexes an existing list.
                    const int32_t max = t == kEvCollision ? int32_t(list.size()) - 1
                                                          : std::min(ObjectLists_MaxNumber(t),
                                                                     int32_t(list.size()) - 1);
                    // k rises within each type and types are visited in order, so own and
                    // ownCollide come out sorted, as set_union needs, and the union keeps them
                    // sorted without duplicates.
                    for (int32_t k = 0; k <= max; ++k) {
                        if (list[size_t(k)].actions.empty()) continue;
                        if (t == kEvCollision)
                            ownCollide.push_back(k);
                        else
                            own.push_back(MakeKey(t, k));
                    }
                }
            }
            const int32_t p = Object_Parent(o);
            if (p >= 0) {
                std::vector<Key> merged;
                std::set_union(own.begin(), own.end(), has[size_t(p)].begin(), has[size_t(p)].end(),
                               std::back_inserter(merged));
                own = std::move(merged);
                std::vector<int32_t> mergedCollide;
                std::set_union(ownCollide.begin(), ownCollide.end(), collide[size_t(p)].begin(),
                               collide[size_t(p)].end(), std::back_inserter(mergedCollide));
                ownCollide = std::move(mergedCollide);
            }
            has[size_t(o)] = std::move(own);
            collide[size_t(o)] = std::move(ownCollide);
            done[size_t(o)] = 1;
        }
    }
    // Objects are visited in index order, so every list ends up increasing.
    for (int32_t o = 0; o < n; ++o) {
        if (!GameObject(o)) continue;
        for (Key k : has[size_t(o)]) cache.lists[size_t(k >> 32)][size_t(uint32_t(k))].push_back(o);
    }

    // Collision pairs: a with b whenever a's chain handles b or one of b's ancestors, that is
    // b or an ancestor of b is among a's collision numbers.
    std::vector<std::vector<int32_t>> children(static_cast<size_t>(n));
    for (int32_t o = 0; o < n; ++o)
        if (int32_t p = Object_Parent(o); p >= 0) children[size_t(p)].push_back(o);
    // seen holds the last a that reached each object, so the marks need no clearing between
    // sources.
    std::vector<int32_t> seen(size_t(n), -1);
    std::vector<int32_t> stack;
    cache.pairs.clear();
    for (int32_t a = 0; a < n; ++a) {
        if (!GameObject(a)) continue;
        // From each collision target, the walk goes down through its descendants. Example: if a
        // handles object 5 and 7's parent is 5, both (a, 5) and (a, 7) are added.
        for (int32_t target : collide[size_t(a)]) {
            if (!GameObject(target) || seen[size_t(target)] == a) continue;
            stack.assign(1, target);
            while (!stack.empty()) {
                const int32_t b = stack.back();
                stack.pop_back();
                if (seen[size_t(b)] == a) continue;
                seen[size_t(b)] = a;
                // Pairs are stored smaller index first; a pair found from both sides is removed by
                // the sort and unique below.
                cache.pairs.emplace_back(std::min(a, b), std::max(a, b));
                for (int32_t c : children[size_t(b)]) stack.push_back(c);
            }
        }
    }
    std::sort(cache.pairs.begin(), cache.pairs.end());
    cache.pairs.erase(std::unique(cache.pairs.begin(), cache.pairs.end()), cache.pairs.end());
    cache.listsValid = true;
}

void EnsureLists() {
    const RObjectCache& cache = Cache();
    // The trigger lists are sized by the trigger count, so a change there needs a rebuild even
    // while the cache is otherwise current.
    if (!cache.listsValid || !CacheCurrent(cache) || cache.triggerCount != GameTriggerCount())
        BuildLists();
}

} // namespace

int32_t Object_Parent(int32_t object) {
    EnsureParents();
    const std::vector<int32_t>& parent = Cache().parent;
    // Out-of-range and negative indices have no parent.
    return object >= 0 && size_t(object) < parent.size() ? parent[size_t(object)] : -1;
}

bool Object_IsAncestor(int32_t object, int32_t ancestor) {
    if (!GameObject(object)) return false;
    for (int32_t o = Object_Parent(object); o >= 0; o = Object_Parent(o))
        if (o == ancestor) return true;
    return false;
}

RFoundEvent Object_FindEvent(int32_t object, int32_t type, int32_t number) {
    if (type < 0 || type >= kEventTypeCount || number < 0) return RFoundEvent{};
    RFoundEvent found = FindInChain(object, type, number);
    // For other event types, a miss ends the search; only collisions get the fallback below.
    if (found.event || type != kEvCollision) return found;
    // A handler for colliding with an ancestor of the other object serves it too.
    for (int32_t other = Object_Parent(number); other >= 0; other = Object_Parent(other)) {
        // The returned number is the ancestor index the handler is stored under, not the number
        // asked for.
        found = FindInChain(object, type, other);
        if (found.event) return found;
    }
    return RFoundEvent{};
}

bool Object_HasEvent(int32_t object, int32_t type, int32_t number) {
    return Object_FindEvent(object, type, number).event != nullptr;
}

void ObjectLists_Rebuild() {
    // Parents are forced first; ComputeParents marks them valid, so BuildLists does not compute
    // them again.
    ComputeParents();
    BuildLists();
}

int32_t ObjectLists_MaxNumber(int32_t type) {
    switch (type) {
    case kEvCreate:
    case kEvDestroy:
    case kEvDraw:
        return 0;
    case kEvAlarm:
        return 12;
    case kEvStep:
        return 16;
    case kEvKeyboard:
    case kEvMouse:
    case kEvOther:
    case kEvKeyPress:
    case kEvKeyRelease:
        return 128;
    case kEvTrigger:
        // With no triggers this is -1, and trigger events get no lists.
        return GameTriggerCount() - 1;
    default:
        // Collision and unknown types have no lists.
        return -1;
    }
}

const std::vector<int32_t>& ObjectLists_Get(int32_t type, int32_t number) {
    // Checked before EnsureLists, so a bad query causes no rebuild. The returned reference stays
    // valid only until the lists are rebuilt, since BuildLists reassigns them.
    if (type < 0 || type >= kEventTypeCount || number < 0) return kNoObjects;
    EnsureLists();
    const auto& lists = Cache().lists[size_t(type)];
    return size_t(number) < lists.size() ? lists[size_t(number)] : kNoObjects;
}

const std::vector<std::pair<int32_t, int32_t>>& ObjectLists_CollisionPairs() {
    EnsureLists();
    return Cache().pairs;
}

} // namespace quarrow
