#include "world/Room_Class.h"

#include "world/Object_Lists.h"
#include "world/Run_Global.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quarrow {

namespace {

// Higher depth first; a depth that is not a number sorts as the lowest, so that the order
// stays a strict weak one.
double SortDepth(const CInstance& inst) {
    return std::isnan(inst.depth) ? -std::numeric_limits<double>::infinity() : inst.depth;
}

} // namespace

std::unique_ptr<CRunRoom> CRunRoom::FromResource(const CRoom& r) {
    auto room = std::make_unique<CRunRoom>();
    room->caption = r.caption;
    room->width = r.width;
    room->height = r.height;
    room->speed = r.speed;
    room->persistent = r.persistent;
    room->colour = r.colour;
    room->showColour = r.showColour;
    room->backgrounds = r.backgrounds;
    room->viewsEnabled = r.viewsEnabled;
    room->views = r.views;
    room->creationCode = r.creationCode;
    room->tiles = r.tiles;
    room->active_.reserve(r.instances.size());
    for (const RRoomInstance& placed : r.instances) {
        auto inst = std::make_unique<CInstance>();
        inst->Create(placed.x, placed.y, placed.id, placed.objectIndex);
        inst->creationCode = placed.creationCode;
        room->Append(std::move(inst));
    }
    return room;
}

CInstance* CRunRoom::AddInstance(int32_t object, double x, double y) {
    int32_t& counter = World().lastInstanceId;
    if (counter < std::numeric_limits<int32_t>::max()) ++counter;
    auto inst = std::make_unique<CInstance>();
    inst->Create(x, y, counter, object);
    return Append(std::move(inst));
}

CInstance* CRunRoom::Append(std::unique_ptr<CInstance> inst) {
    CInstance* p = inst.get();
    active_.push_back(std::move(inst));
    Enter(p);
    return p;
}

void CRunRoom::IdChanged(CInstance* inst, int32_t oldId) {
    auto it = byId_.find(oldId);
    if (it != byId_.end()) {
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
    auto [it, added] = byId_.try_emplace(inst->id, RIdEntry{inst, 1});
    if (added) return;
    ++it->second.count;
    if (it->second.inst->destroyed) it->second.inst = inst;
}

void CRunRoom::Enter(CInstance* inst) {
    const int32_t object = inst->object_index;
    const size_t objects = size_t(GameObjectCount());
    if (object >= 0 && size_t(object) < objects) {
        if (exact_.size() < objects) exact_.resize(objects);
        if (family_.size() < objects) family_.resize(objects);
        exact_[size_t(object)].push_back(inst);
        for (int32_t o = object; o >= 0; o = Object_Parent(o)) family_[size_t(o)].push_back(inst);
    }
    Index(inst);
}

void CRunRoom::RemoveDestroyed() {
    const size_t before = active_.size();
    std::erase_if(active_, [](const std::unique_ptr<CInstance>& p) { return p->destroyed; });
    if (active_.size() != before) RebuildObjectLists();
}

void CRunRoom::ApplyActivation() {
    auto toDeactivate = [](const std::unique_ptr<CInstance>& p) { return p->deactivated; };
    auto toActivate = [](const std::unique_ptr<CInstance>& p) { return !p->deactivated; };
    const bool any = std::any_of(active_.begin(), active_.end(), toDeactivate) ||
                     std::any_of(deactivated_.begin(), deactivated_.end(), toActivate);
    if (!any) return;
    std::vector<std::unique_ptr<CInstance>> stayActive, stayDeactivated, leaving, coming;
    for (auto& p : active_) (p->deactivated ? leaving : stayActive).push_back(std::move(p));
    for (auto& p : deactivated_)
        (p->deactivated ? stayDeactivated : coming).push_back(std::move(p));
    for (auto& p : coming) stayActive.push_back(std::move(p));
    for (auto& p : leaving) stayDeactivated.push_back(std::move(p));
    active_ = std::move(stayActive);
    deactivated_ = std::move(stayDeactivated);
    RebuildObjectLists();
}

void CRunRoom::SortByDepth() {
    auto higherFirst = [](const std::unique_ptr<CInstance>& a,
                          const std::unique_ptr<CInstance>& b) {
        return SortDepth(*a) > SortDepth(*b);
    };
    if (std::is_sorted(active_.begin(), active_.end(), higherFirst)) return;
    std::stable_sort(active_.begin(), active_.end(), higherFirst);
    RebuildObjectLists();
}

void CRunRoom::RebuildObjectLists() {
    for (auto& l : exact_) l.clear();
    for (auto& l : family_) l.clear();
    byId_.clear();
    for (auto& p : active_) Enter(p.get());
}

CInstance* CRunRoom::FindInstance(int32_t id) const {
    auto it = byId_.find(id);
    if (it == byId_.end()) return nullptr;
    CInstance* found = it->second.inst;
    if (!found->destroyed || it->second.count == 1) return found;
    // The one indexed was destroyed; another with the same id may live on (an instance that
    // changed object, a carried persistent one).
    for (const auto& p : active_)
        if (p->id == id && !p->destroyed) return p.get();
    return found;
}

} // namespace quarrow
