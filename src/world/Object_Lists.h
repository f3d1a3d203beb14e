// Objects seen through their parent chains: event lookup, the per-event object lists that make
// dispatch cheap, and the collision pairs.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace quarrow {

class CEvent;
struct CGameData;

// Event types.
enum EventType : int32_t {
    kEvCreate = 0,
    kEvDestroy = 1,
    kEvAlarm = 2,
    kEvStep = 3,
    kEvCollision = 4,
    kEvKeyboard = 5,
    kEvMouse = 6,
    kEvOther = 7,
    kEvDraw = 8,
    kEvKeyPress = 9,
    kEvKeyRelease = 10,
    kEvTrigger = 11,
};
constexpr int kEventTypeCount = 12;
// The event type that marks a time line moment in the event variables.
constexpr int32_t kEvTimeLineMoment = 100000;

// Numbers of step and other events used by the world.
enum EventNumber : int32_t {
    kStepNormal = 0,
    kStepBegin = 1,
    kStepEnd = 2,
    kOtherOutside = 0,
    kOtherBoundary = 1,
    kOtherGameStart = 2,
    kOtherGameEnd = 3,
    kOtherRoomStart = 4,
    kOtherRoomEnd = 5,
    kOtherNoMoreLives = 6,
    kOtherAnimationEnd = 7,
    kOtherEndOfPath = 8,
    kOtherNoMoreHealth = 9,
    kOtherUser0 = 10,
    kOtherCloseButton = 30,
};

// The parents without cycles, the per-event object lists and the collision pairs, computed from
// the game's objects and kept in the world until they change.
struct RObjectCache {
    const CGameData* game = nullptr;
    bool parentsValid = false;
    std::vector<int32_t> parent; // cycle-free parent per object slot
    bool listsValid = false;
    int32_t triggerCount = 0;
    std::array<std::vector<std::vector<int32_t>>, kEventTypeCount> lists;
    std::vector<std::pair<int32_t, int32_t>> pairs;
};

// The parent of an object when it names an existing object, else -1. Parent cycles in the
// game data are cut (the link that closes a cycle, found walking objects in index order,
// counts as no parent), so every walk up a chain ends.
int32_t Object_Parent(int32_t object);
// Whether `ancestor` is reached following the parents of `object` (the object itself not
// counted).
bool Object_IsAncestor(int32_t object, int32_t ancestor);

struct RFoundEvent {
    const CEvent* event = nullptr; // null when not found
    int32_t object = -1;           // the object that defines it
    int32_t number = 0;            // the number it is stored under there
};

// The event (type, number) of `object` or, failing that, of its nearest ancestor that has one
// with actions. For collisions, when the chain has none for `number`, the chain is searched
// again for the parent of object `number`, then its grandparent, and so on; the first hit
// wins. The pointer stays valid only until the object's event lists change.
RFoundEvent Object_FindEvent(int32_t object, int32_t type, int32_t number);
bool Object_HasEvent(int32_t object, int32_t type, int32_t number);

// Rebuilds the per-event object lists and the collision pairs from the current game's
// objects and triggers; called at game start and whenever objects' events or parents change.
void ObjectLists_Rebuild();
// Highest event number with a list for a type (collisions have none: -1).
int32_t ObjectLists_MaxNumber(int32_t type);
// The objects, in increasing order, that have or inherit event (type, number); empty for a
// number beyond the lists.
const std::vector<int32_t>& ObjectLists_Get(int32_t type, int32_t number);
// Object pairs (a, b), a <= b, in increasing order, where a has or inherits a collision event
// with b or b one with a.
const std::vector<std::pair<int32_t, int32_t>>& ObjectLists_CollisionPairs();

} // namespace quarrow
