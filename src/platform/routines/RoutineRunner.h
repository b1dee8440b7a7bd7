#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/routines/Routine.h"

namespace platform {

// The engine's routine runner (start-up, fades, loading, screenshot capture). The engine loop
// calls StepNextFrame() at frame step 3 and StepEndOfFrame() after rendering (step 7).
//
// - Start() takes the routine over; it is not stepped then: its first step is in the next
//   StepNextFrame(). A routine started during any pass (from inside a routine, or by something a
//   step triggers) is not stepped in that pass.
// - StepNextFrame() steps, in start order, every routine waiting for the next frame, and every one
//   waiting (through WaitFor) for a routine that had already ended when this pass began: a routine
//   resumes in the pass after the one it waits for ended, whatever their order in the list.
// - StepEndOfFrame() resumes, in start order, the routines waiting for the end of the frame; each
//   is stepped at most once per pass, so one that waits for the end of the frame again resumes at
//   the next StepEndOfFrame().
// - A routine that ends, or is stopped, is destroyed at the end of the pass (at once when stopped
//   outside a pass). An exception from a routine comes out of the pass; that routine is removed
//   and the rest of the pass is skipped (those routines go on in the next pass).
// Routines must not outlive the runner they wait on; the runner destroys the ones it holds.
class RoutineRunner {
public:
    RoutineRunner() = default;
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;

    // Throws std::invalid_argument for an empty routine.
    RoutineHandle Start(Routine routine);
    void StepNextFrame();
    void StepEndOfFrame();

    // True from Start() until the routine ends or is stopped.
    bool IsRunning(RoutineHandle handle) const;
    // Inside a pass (even a routine stopping itself) the routine gets no further step and is
    // destroyed at the end of the pass; outside a pass it is destroyed at once. An unknown or
    // finished handle is ignored.
    void Stop(RoutineHandle handle);
    void StopAll();
    // The routines running (started, not ended, not stopped).
    std::size_t Count() const;

    // `co_await runner.WaitFor(handle)` inside a routine: pause until that routine has ended or was
    // stopped (no pause if it already has). Honoured by Routine::Step() too, so it also holds for a
    // routine stepped by something other than this runner.
    WaitForRunnerRoutine WaitFor(RoutineHandle handle) const { return {this, handle}; }

private:
    struct Entry {
        RoutineHandle id;
        Routine routine;
        bool stopped = false;
        bool ready = false; // to be stepped in the current StepNextFrame()
        bool Alive() const { return !stopped && !routine.Done(); }
    };
    struct Pass;

    const Entry* Find(RoutineHandle handle) const;
    Entry* Find(RoutineHandle handle);
    void Sweep();

    std::vector<Entry> entries; // in start order (ids ascending)
    std::vector<Entry> started; // started since the last StepNextFrame() began; ids above entries'
    std::uint64_t nextId = 1;
    bool inPass = false;
};

} // namespace platform
