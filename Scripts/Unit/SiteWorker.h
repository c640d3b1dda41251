// What a building asks of the workers registered at it. WorkerUnit is one; a building knows its
// workers only through this, so a building never needs the worker's header and a test can give
// a site a worker of its own.
#pragma once

class SiteWorker {
public:
    virtual ~SiteWorker() = default;
    // The site this worker works on is finished or fell: stop working on it (task None). With
    // `clearTarget` it also forgets the building; a ruin's workers keep it as their target.
    virtual void LeaveSite(bool clearTarget) = 0;
};
