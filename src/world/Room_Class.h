// CRunRoom: the run-time copy of a room: its settings, layers, views and tiles, and the
// instances it holds: the active list, the deactivated list and, per object, the exact lists
// (instances of that object) and family lists (of that object and its descendants).
#pragma once

#include "data/Room_Main.h"
#include "world/Collision_Grid.h"
#include "world/Instance_Class.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace quarrow {

class CRunRoom : public RRoomSettings {
  public:
    CRunRoom() = default;
    CRunRoom(const CRunRoom&) = delete;
    CRunRoom& operator=(const CRunRoom&) = delete;

    // A deep copy of a room resource: settings, layers, views, tiles and creation code; every
    // placed instance becomes a live instance with its stored id, position and creation code,
    // in the stored order. No event runs.
    static std::unique_ptr<CRunRoom> FromResource(const CRoom& resource);

    // The saved-game record of a run-time room: settings, layers, views, both instance lists
    // and the tiles. Read answers false on a version mismatch (of the record, or of an
    // instance's variables) or a layer or view count other than 8; a read past the end
    // throws StreamError.
    static constexpr int32_t kStreamVersion = 540;
    void Write(CStream& s) const;
    bool Read(CStream& s);

    // The settings (the room variables of the scripts) are the RRoomSettings.

    // ---- tiles (searches run from index 0 up) ----

    // Appends a copy of `tile` with the next tile id (the global counter moves on); caches
    // and answers its index.
    int AddTile(const RTile& tile);
    void ClearTiles();
    // The index of the first tile with this id, or -1; the cached index is tried first.
    int TileIndex(int32_t id);
    // Removes the tile, keeping the others in order; nothing for an index outside the list.
    void DeleteTileAt(int index);
    // Stable sort by depth, highest first (a depth that is not a number counts as the
    // lowest); nothing when already in order.
    void SortTiles();
    // The id of the first tile containing the point (right and bottom edges excluded) whose
    // depth is below 0 for the foreground, else at least 0; -1 when none.
    int32_t FindTile(int32_t x, int32_t y, bool foreground) const;
    // Removes every tile containing the point (edges included) whose depth is at most 0 for
    // the foreground, else at least 0.
    void DeleteTilesAt(int32_t x, int32_t y, bool foreground);
    // The layer operations: every tile whose depth equals `depth` exactly.
    void TileLayerShow(double depth, bool visible);
    void TileLayerDelete(double depth);
    void TileLayerShift(double depth, double x, double y);
    int32_t TileLayerFind(double depth, double x, double y) const;
    void TileLayerDeleteAt(double depth, double x, double y);
    void TileLayerDepth(double depth, double newDepth);

    // ---- instances ----

    // Room_AddInstance: a new instance of `object` at (x, y) that takes the next run-time id,
    // appended to the active list and to its exact and family lists. No event runs.
    CInstance* AddInstance(int32_t object, double x, double y);
    // Appends an instance made elsewhere (placed, carried or read) as it is.
    CInstance* Append(std::unique_ptr<CInstance> inst);

    // Frees every instance of the active list whose destroyed flag is set; rebuilds the
    // per-object lists when one went.
    void RemoveDestroyed();
    // Moves flagged active instances to the end of the deactivated list and unflagged
    // deactivated ones to the end of the active list, keeping their order, then rebuilds the
    // per-object lists; nothing when none needs moving.
    void ApplyActivation();
    // Stable sort of the active list by depth, highest first (a depth that is not a number
    // counts as the lowest); nothing when already in order. The per-object lists are rebuilt
    // after a sort that changed the order, so that event dispatch, which walks them, visits
    // instances in depth order too.
    void SortByDepth();
    void RebuildObjectLists();

    int ActiveCount() const { return int(active_.size()); }
    CInstance* ActiveAt(int i) const {
        return i >= 0 && i < ActiveCount() ? active_[size_t(i)].get() : nullptr;
    }
    int DeactivatedCount() const { return int(deactivated_.size()); }
    CInstance* DeactivatedAt(int i) const {
        return i >= 0 && i < DeactivatedCount() ? deactivated_[size_t(i)].get() : nullptr;
    }
    // The exact list of an object: 0 and null when object or i is out of range.
    int InstanceCount(int object) const { return ListSize(exact_, object); }
    CInstance* InstanceAt(int object, int i) const { return ListAt(exact_, object, i); }
    // The family list of an object.
    int FamilyCount(int object) const { return ListSize(family_, object); }
    CInstance* FamilyAt(int object, int i) const { return ListAt(family_, object, i); }
    // An active instance with this id: one that is not destroyed when there is one, else a
    // destroyed one; null when none.
    CInstance* FindInstance(int32_t id) const;
    // Tells the room that an active instance now has another id than `oldId`.
    void IdChanged(CInstance* inst, int32_t oldId);
    // The boxes of the active instances; each instance's place in the active list and in its
    // exact list is in its room link.
    const CCollisionGrid& Grid() const { return grid_; }
    // Grows whenever an instance's box, its place in the per-object lists or the set of
    // instances the grid holds may have changed; what was read from them before stays true
    // while it stands still.
    uint64_t Changes() const { return listChanges_ + grid_.Changes(); }

  private:
    using Lists = std::vector<std::vector<CInstance*>>;
    static int ListSize(const Lists& l, int object) {
        return object >= 0 && size_t(object) < l.size() ? int(l[size_t(object)].size()) : 0;
    }
    static CInstance* ListAt(const Lists& l, int object, int i) {
        if (object < 0 || size_t(object) >= l.size()) return nullptr;
        const std::vector<CInstance*>& v = l[size_t(object)];
        return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : nullptr;
    }
    // Enters an active instance at position `order` of the active list into its object's lists,
    // the id index and the grid.
    void Enter(CInstance* inst, int order);
    void Index(CInstance* inst);
    // Whether the per-object lists and the id index hold exactly the active instances.
    bool ListsConsistent() const;

    // Removes the tiles `remove` picks in one pass, keeping the others in order.
    template <class F> void RemoveTiles(F remove);

    int tileCache_ = -1;
    uint64_t listChanges_ = 0;
    std::vector<std::unique_ptr<CInstance>> active_;
    std::vector<std::unique_ptr<CInstance>> deactivated_;
    Lists exact_;
    Lists family_;
    // Id to an active instance with that id (a live one when there is one) and how many
    // active instances have it; for lookups only, never iterated.
    struct RIdEntry {
        CInstance* inst;
        int32_t count;
    };
    std::unordered_map<int32_t, RIdEntry> byId_;
    // After the lists: it goes first and unlinks the instances it still holds.
    CCollisionGrid grid_;
};

} // namespace quarrow
