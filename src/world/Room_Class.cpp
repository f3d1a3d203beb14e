/*
 * Holds the run-time state of one room: its settings, background layers, views, tiles and
 * instances. The active and deactivated vectors own the instances. exact_, family_, byId_ and
 * grid_ hold raw pointers to active instances only. Enter fills these indexes, and
 * RebuildObjectLists clears and refills them whenever the active list changes membership or order:
 * after a load, a removal, an activation pass or a depth sort. Tiles live in one vector searched
 * from index 0, and tileCache_ remembers the last index added or found. Write and Read share one
 * field order, which must change together.
 */
#include "world/Room_Class.h"

#include "data/Support_Assert.h"
#include "data/Support_Stream.h"
#include "world/Object_Lists.h"
#include "world/Run_Global.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quarrow {

namespace {

// Higher depth first; a depth that is not a number sorts as the lowest, so that the order
// stays a strict weak one.
double SortDepth(double depth) {
    // NaN compares false with everything, which would break the strict weak order the sorts need.
    // Mapping it to minus infinity puts such items last, level with real minus-infinity depths.
    return std::isnan(depth) ? -std::numeric_limits<double>::infinity() : depth;
}
double SortDepth(const CInstance& inst) {
    return SortDepth(inst.depth);
}

// Finding leaves out the right and bottom edges; deleting at a point takes them in.
bool TileContains(const RTile& t, double x, double y, bool edges) {
    // For a tile at x 0 with width 16, x = 16 is inside only when edges are included.
    if (edges) return t.x <= x && x <= t.x + t.width && t.y <= y && y <= t.y + t.height;
    return t.x <= x && x < t.x + t.width && t.y <= y && y < t.y + t.height;
}

} // namespace

std::unique_ptr<CRunRoom> CRunRoom::FromResource(const CRoom& r) {
    auto room = std::make_unique<CRunRoom>();
    // Copies only the RRoomSettings part of the resource into the new room.
    static_cast<RRoomSettings&>(*room) = r;
    room->active_.reserve(r.instances.size());
    for (const RRoomInstance& placed : r.instances) {
        auto inst = std::make_unique<CInstance>();
        // The stored id is used as is, and the global instance counter does not move.
        inst->Create(placed.x, placed.y, placed.id, placed.objectIndex);
        inst->creationCode = placed.creationCode;
        room->Append(std::move(inst));
    }
    return room;
}

namespace {

// Smallest stored instance: the fixed fields (31 integers and 29 reals), an empty creation
// code and an empty variable list (version and count).
constexpr size_t kMinInstanceBytes = 31 * 4 + 29 * 8 + 4 + 8;
// 28 + 48 = 76 bytes is the least per tile passed to CheckCount with the stored tile count.
constexpr size_t kTileBytes = 7 * 4 + 6 * 8;

} // namespace

void CRunRoom::Write(CStream& s) const {
    // The version comes first so Read can refuse another layout before reading anything else.
    s.WriteInteger(kStreamVersion);
    WriteHead(s);
    s.WriteInteger(CRoom::kLayers);
    for (const CBack& b : backgrounds) {
        s.WriteBoolean(b.visible);
        s.WriteBoolean(b.foreground);
        s.WriteInteger(b.background);
        s.WriteReal(b.x);
        s.WriteReal(b.y);
        s.WriteBoolean(b.tileHorizontal);
        s.WriteBoolean(b.tileVertical);
        // Scales before speeds, unlike the room resource.
        s.WriteReal(b.xscale);
        s.WriteReal(b.yscale);
        s.WriteReal(b.hspeed);
        s.WriteReal(b.vspeed);
        s.WriteInteger(b.blend);
        s.WriteReal(b.alpha);
    }
    s.WriteBoolean(viewsEnabled);
    s.WriteInteger(CRoom::kViews);
    for (const CView& v : views) {
        s.WriteBoolean(v.visible);
        for (int32_t i : {v.viewX, v.viewY, v.viewWidth, v.viewHeight, v.portX, v.portY,
                          v.portWidth, v.portHeight})
            s.WriteInteger(i);
        s.WriteReal(v.angle);
        for (int32_t i :
             {v.borderHorizontal, v.borderVertical, v.speedHorizontal, v.speedVertical, v.follow})
            s.WriteInteger(i);
    }
    // Each list is written as a count followed by its instances, active before deactivated; Read
    // takes them in the same order.
    s.WriteInteger(int32_t(active_.size()));
    for (const auto& p : active_) p->Write(s);
    s.WriteInteger(int32_t(deactivated_.size()));
    for (const auto& p : deactivated_) p->Write(s);
    s.WriteInteger(int32_t(tiles.size()));
    for (const RTile& t : tiles) {
        s.WriteReal(t.x);
        s.WriteReal(t.y);
        s.WriteInteger(t.background);
        s.WriteInteger(t.left);
        s.WriteInteger(t.top);
        s.WriteInteger(t.width);
        s.WriteInteger(t.height);
        s.WriteReal(t.depth);
        s.WriteInteger(t.id);
        s.WriteReal(t.xscale);
        s.WriteReal(t.yscale);
        s.WriteInteger(t.blend);
        s.WriteReal(t.alpha);
        s.WriteBoolean(t.visible);
    }
}

bool CRunRoom::Read(CStream& s) {
    // A false return after ReadHead leaves the fields read so far already changed.
    if (s.ReadInteger() != kStreamVersion) return false;
    ReadHead(s);
    if (s.ReadInteger() != CRoom::kLayers) return false;
    for (CBack& b : backgrounds) {
        b.visible = s.ReadBoolean();
        b.foreground = s.ReadBoolean();
        b.background = s.ReadInteger();
        b.x = s.ReadReal();
        b.y = s.ReadReal();
        b.tileHorizontal = s.ReadBoolean();
        b.tileVertical = s.ReadBoolean();
        b.xscale = s.ReadReal();
        b.yscale = s.ReadReal();
        b.hspeed = s.ReadReal();
        b.vspeed = s.ReadReal();
        b.blend = s.ReadInteger();
        b.alpha = s.ReadReal();
    }
    viewsEnabled = s.ReadBoolean();
    if (s.ReadInteger() != CRoom::kViews) return false;
    for (CView& v : views) {
        v.visible = s.ReadBoolean();
        for (int32_t* i : {&v.viewX, &v.viewY, &v.viewWidth, &v.viewHeight, &v.portX, &v.portY,
                           &v.portWidth, &v.portHeight})
            *i = s.ReadInteger();
        v.angle = s.ReadReal();
        for (int32_t* i : {&v.borderHorizontal, &v.borderVertical, &v.speedHorizontal,
                           &v.speedVertical, &v.follow})
            *i = s.ReadInteger();
    }
    // The grid lets go of the active instances before they are freed, so it holds no freed
    // pointers.
    for (auto& p : active_) grid_.Remove(*p);
    active_.clear();
    deactivated_.clear();
    // Rebuilding with both lists empty clears the per-object lists and the id index while the
    // instances are read. That matters if an instance read fails or throws partway.
    RebuildObjectLists();
    for (auto* list : {&active_, &deactivated_}) {
        const int32_t n = s.ReadInteger();
        s.CheckCount(n, kMinInstanceBytes);
        for (int32_t i = 0; i < n; ++i) {
            auto inst = std::make_unique<CInstance>();
            if (!inst->Read(s)) return false;
            list->push_back(std::move(inst));
        }
    }
    // Enters the loaded active instances into the lists, the id index and the grid; deactivated
    // ones are entered nowhere.
    RebuildObjectLists();
    const int32_t t = s.ReadInteger();
    s.CheckCount(t, kTileBytes);
    // A negative count gives an empty tile list.
    tiles.assign(size_t(std::max(t, 0)), RTile{});
    for (RTile& tile : tiles) {
        tile.x = s.ReadReal();
        tile.y = s.ReadReal();
        tile.background = s.ReadInteger();
        tile.left = s.ReadInteger();
        tile.top = s.ReadInteger();
        tile.width = s.ReadInteger();
        tile.height = s.ReadInteger();
        tile.depth = s.ReadReal();
        tile.id = s.ReadInteger();
        tile.xscale = s.ReadReal();
        tile.yscale = s.ReadReal();
        tile.blend = s.ReadInteger();
        tile.alpha = s.ReadReal();
        tile.visible = s.ReadBoolean();
    }
    return true;
}

int CRunRoom::AddTile(const RTile& tile) {
    int32_t& counter = World().lastTileId;
    // The counter stops at the int32 maximum, after which every new tile gets that same id.
    if (counter < std::numeric_limits<int32_t>::max()) ++counter;
    tiles.push_back(tile);
    tiles.back().id = counter;
    tileCache_ = int(tiles.size()) - 1;
    return tileCache_;
}

void CRunRoom::ClearTiles() {
    tiles.clear();
    tiles.shrink_to_fit();
    tileCache_ = -1;
}

int CRunRoom::TileIndex(int32_t id) {
    // The cached index is checked against the id because erasing or sorting since then may have
    // moved tiles.
    if (tileCache_ >= 0 && size_t(tileCache_) < tiles.size() && tiles[size_t(tileCache_)].id == id)
        return tileCache_;
    for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i].id == id) return tileCache_ = int(i);
    return -1;
}

void CRunRoom::DeleteTileAt(int index) {
    if (index < 0 || size_t(index) >= tiles.size()) return;
    tiles.erase(tiles.begin() + index);
}

void CRunRoom::SortTiles() {
    auto higherFirst = [](const RTile& a, const RTile& b) {
        return SortDepth(a.depth) > SortDepth(b.depth);
    };
    // Stability keeps tiles of equal depth in their insertion order.
    if (!std::is_sorted(tiles.begin(), tiles.end(), higherFirst))
        std::stable_sort(tiles.begin(), tiles.end(), higherFirst);
}

template <class F> void CRunRoom::RemoveTiles(F remove) {
    std::erase_if(tiles, remove);
}

int32_t CRunRoom::FindTile(int32_t x, int32_t y, bool foreground) const {
    for (const RTile& t : tiles)
        if ((foreground ? t.depth < 0 : t.depth >= 0) && TileContains(t, x, y, false)) return t.id;
    return -1;
}

void CRunRoom::DeleteTilesAt(int32_t x, int32_t y, bool foreground) {
    RemoveTiles([&](const RTile& t) {
        return (foreground ? t.depth <= 0 : t.depth >= 0) && TileContains(t, x, y, true);
    });
}

void CRunRoom::TileLayerShow(double depth, bool visible) {
    for (RTile& t : tiles)
        if (t.depth == depth) t.visible = visible;
}

void CRunRoom::TileLayerDelete(double depth) {
    RemoveTiles([&](const RTile& t) { return t.depth == depth; });
}

void CRunRoom::TileLayerShift(double depth, double x, double y) {
    for (RTile& t : tiles)
        if (t.depth == depth) {
            t.x += x;
            t.y += y;
        }
}

int32_t CRunRoom::TileLayerFind(double depth, double x, double y) const {
    for (const RTile& t : tiles)
        if (t.depth == depth && TileContains(t, x, y, false)) return t.id;
    return -1;
}

void CRunRoom::TileLayerDeleteAt(double depth, double x, double y) {
    RemoveTiles([&](const RTile& t) { return t.depth == depth && TileContains(t, x, y, false); });
}

void CRunRoom::TileLayerDepth(double depth, double newDepth) {
    for (RTile& t : tiles)
        if (t.depth == depth) t.depth = newDepth;
}

CInstance* CRunRoom::AddInstance(int32_t object, double x, double y) {
    int32_t& counter = World().lastInstanceId;
    // Same saturating counter as tiles; past the maximum, ids repeat and byId_ counts them
    // together.
    if (counter < std::numeric_limits<int32_t>::max()) ++counter;
    auto inst = std::make_unique<CInstance>();
    inst->Create(x, y, counter, object);
    return Append(std::move(inst));
}

CInstance* CRunRoom::Append(std::unique_ptr<CInstance> inst) {
    CInstance* p = inst.get();
    active_.push_back(std::move(inst));
    // Enters the instance at its new position, the last one in the active list.
    Enter(p, int(active_.size()) - 1);
    return p;
}

void CRunRoom::IdChanged(CInstance* inst, int32_t oldId) {
    auto it = byId_.find(oldId);
    if (it != byId_.end()) {
        // Example: A and B both have id 7, so the entry is {A, 2}. A changes to 9: the count drops
        // to 1, and because the entry pointed at A the scan picks B. Index then files A under 9.
        if (--it->second.count == 0) {
            byId_.erase(it);
        } else if (it->second.inst == inst) {
            // Another instance keeps the old id: find it (a live one first).
            CInstance* keep = nullptr;
            for (const auto& p : active_) {
                if (p.get() == inst || p->id != oldId) continue;
                if (!keep || (keep->destroyed && !p->destroyed)) keep = p.get();
            }
            if (keep)
                it->second.inst = keep;
            else
                byId_.erase(it);
        }
    }
    Index(inst);
}

void CRunRoom::Index(CInstance* inst) {
    // For an id already present, the count grows, and a destroyed pointee gives way to the
    // newcomer so a live instance is preferred.
    auto [it, added] = byId_.try_emplace(inst->id, RIdEntry{inst, 1});
    if (added) return;
    ++it->second.count;
    if (it->second.inst->destroyed) it->second.inst = inst;
}

void CRunRoom::Enter(CInstance* inst, int order) {
    const int32_t object = inst->object_index;
    const size_t objects = size_t(GameObjectCount());
    // Bumping the counter changes Changes(), so anything read from the lists before is known to be
    // stale.
    ++listChanges_;
    inst->roomLink.order = order;
    // An object index outside the game's objects leaves exactIndex at -1, with the instance only
    // in the grid and the id index.
    inst->roomLink.exactIndex = -1;
    grid_.Insert(*inst);
    if (object >= 0 && size_t(object) < objects) {
        if (exact_.size() < objects) exact_.resize(objects);
        if (family_.size() < objects) family_.resize(objects);
        inst->roomLink.exactIndex = int32_t(exact_[size_t(object)].size());
        exact_[size_t(object)].push_back(inst);
        // Adds the instance to its own family list and each ancestor's, walking up until the
        // parent is negative.
        for (int32_t o = object; o >= 0; o = Object_Parent(o)) family_[size_t(o)].push_back(inst);
    }
    Index(inst);
}

void CRunRoom::RemoveDestroyed() {
    const size_t before = active_.size();
    // The grid lets go before the instances are freed by the erase below.
    for (auto& p : active_)
        if (p->destroyed) grid_.Remove(*p);
    std::erase_if(active_, [](const std::unique_ptr<CInstance>& p) { return p->destroyed; });
    // Positions shift after a removal, so the order and exact indexes stored in the room links
    // must be renewed.
    if (active_.size() != before) RebuildObjectLists();
}

void CRunRoom::ApplyActivation() {
    auto toDeactivate = [](const std::unique_ptr<CInstance>& p) { return p->deactivated; };
    auto toActivate = [](const std::unique_ptr<CInstance>& p) { return !p->deactivated; };
    const bool any = std::any_of(active_.begin(), active_.end(), toDeactivate) ||
                     std::any_of(deactivated_.begin(), deactivated_.end(), toActivate);
    if (!any) return;
    // Example: active [A, B, C] with B flagged, and deactivated [D, E] with E unflagged. Active
    // becomes [A, C, E] and deactivated becomes [D, B].
    std::vector<std::unique_ptr<CInstance>> stayActive, stayDeactivated, leaving, coming;
    for (auto& p : active_) {
        if (p->deactivated) grid_.Remove(*p);
        (p->deactivated ? leaving : stayActive).push_back(std::move(p));
    }
    for (auto& p : deactivated_)
        (p->deactivated ? stayDeactivated : coming).push_back(std::move(p));
    for (auto& p : coming) stayActive.push_back(std::move(p));
    for (auto& p : leaving) stayDeactivated.push_back(std::move(p));
    active_ = std::move(stayActive);
    deactivated_ = std::move(stayDeactivated);
    RebuildObjectLists();
    QUARROW_CHECK(std::none_of(active_.begin(), active_.end(), toDeactivate) &&
                  std::none_of(deactivated_.begin(), deactivated_.end(), toActivate));
}

void CRunRoom::SortByDepth() {
    auto higherFirst = [](const std::unique_ptr<CInstance>& a,
                          const std::unique_ptr<CInstance>& b) {
        return SortDepth(*a) > SortDepth(*b);
    };
    // When the list is already in order, stored positions stay valid and the rebuild is skipped.
    if (std::is_sorted(active_.begin(), active_.end(), higherFirst)) return;
    std::stable_sort(active_.begin(), active_.end(), higherFirst);
    RebuildObjectLists();
}

void CRunRoom::RebuildObjectLists() {
    ++listChanges_;
    for (auto& l : exact_) l.clear();
    for (auto& l : family_) l.clear();
    byId_.clear();
    // Each active instance is re-entered with its current index as its order, so the exact lists
    // follow active-list order.
    for (size_t i = 0; i < active_.size(); ++i) Enter(active_[i].get(), int(i));
    QUARROW_CHECK(ListsConsistent());
}

bool CRunRoom::ListsConsistent() const {
    size_t listed = 0, inRange = 0;
    for (size_t o = 0; o < exact_.size(); ++o) {
        for (const CInstance* inst : exact_[o])
            if (!inst || inst->object_index != int32_t(o)) return false;
        listed += exact_[o].size();
    }
    for (size_t o = 0; o < family_.size(); ++o)
        for (const CInstance* inst : family_[o])
            if (!inst || (inst->object_index != int32_t(o) &&
                          !Object_IsAncestor(inst->object_index, int32_t(o))))
                return false;
    int64_t indexed = 0;
    for (const auto& [id, entry] : byId_) {
        // The counts summed over all entries must equal the active count, so every active instance
        // is indexed once.
        if (!entry.inst || entry.inst->id != id || entry.count < 1) return false;
        indexed += entry.count;
    }
    for (const auto& p : active_)
        if (p->object_index >= 0 && size_t(p->object_index) < exact_.size()) ++inRange;
    // Every active instance with an in-range object appears once in the exact lists, and the grid
    // holds exactly the active instances.
    return listed == inRange && indexed == int64_t(active_.size()) &&
           grid_.Count() == int(active_.size());
}

CInstance* CRunRoom::FindInstance(int32_t id) const {
    auto it = byId_.find(id);
    if (it == byId_.end()) return nullptr;
    CInstance* found = it->second.inst;
    // With a count of 1 no other instance has this id, so even a destroyed one is returned without
    // a scan.
    if (!found->destroyed || it->second.count == 1) return found;
    // The one indexed was destroyed; another with the same id may live on (an instance that
    // changed object, a carried persistent one).
    for (const auto& p : active_)
        if (p->id == id && !p->destroyed) return p.get();
    return found;
}

} // namespace quarrow
