// A resource a worker wears down by its blows and that yields one load when it dies: a tree or a
// sheep. The automatic search after a delivery (WorkerUnit::FindClosestResource) asks only these
// members, so the two kinds are found the same way. The other two members of the interface,
// IsDead and transform, are the unit's own (both kinds are units), so they are not repeated here.
#pragma once

class WorkerUnit;

namespace IUnit {

class IResouceUnit {
public:
    virtual ~IResouceUnit() = default;
    // True while a worker that still exists is bound to the resource.
    virtual bool HasAssignedWorker() const = 0;
    // Binds the worker; it receives the load when the resource dies.
    virtual void AssignWorker(WorkerUnit* worker) = 0;
};

}  // namespace IUnit

using IUnit::IResouceUnit;
