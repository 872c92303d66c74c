#pragma once

// A run that the timer tick steps once a tick while it lasts: the built-in
// self test (handlers/selftest/JSFXSafetyTestRunner.h). The Extension owns
// the running one and knows it only through this.
class SteppedRun
{
public:
    virtual ~SteppedRun() = default;

    // One step; false once the run is over (or not running), after which the
    // owner deletes the run.
    virtual bool step() = 0;

    // Ends a run that is being replaced, quietly.
    virtual void abandon() = 0;
};
