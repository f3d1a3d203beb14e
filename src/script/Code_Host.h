// The seam between the interpreter and the world: the engine reaches instances only through
// this interface. `CInstance` is the world's type; the engine only passes pointers to it.
#pragma once

namespace quarrow {

class CInstance;
class CVariableList;

class IInstanceHost {
  public:
    virtual ~IInstanceHost() = default;

    // The instance's own variables.
    virtual CVariableList& Variables(CInstance* inst) = 0;
    virtual bool IsDestroyed(CInstance* inst) = 0;

    // The active list of the current room, by position; null outside it.
    virtual int ActiveCount() = 0;
    virtual CInstance* ActiveAt(int position) = 0;
    // The instance with this id in the active list (destroyed or not), null when none.
    virtual CInstance* FindInstance(int id) = 0;

    // The family list of an object: its instances and those of its descendants.
    virtual int FamilyCount(int object) = 0;
    virtual CInstance* FamilyAt(int object, int position) = 0;
};

// The host of the current script state; the world installs its own, tests a stand-in.
void SetInstanceHost(IInstanceHost* host);
IInstanceHost* InstanceHost();

} // namespace quarrow
