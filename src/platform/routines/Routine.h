#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace platform {

class RoutineRunner;

// What a paused routine waits for. The engine runner reads it; anything else that steps a routine
// (a game system's own list) treats NextFrame and EndOfFrame alike: one pause, one step.
enum class RoutineWait {
    None,       // empty or finished
    NextFrame,  // also the state of a routine that has not had its first step yet
    EndOfFrame, // the runner resumes it after rendering
    Routine,    // a routine of the engine runner (see RoutineRunner::WaitFor)
};

// Names a routine owned by a RoutineRunner. Ids are never reused; 0 is none.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

// Pause until the next step.
struct NextFrame {};
// Pause until the end of the frame (after rendering) when run by the engine runner; an ordinary
// one-step pause when stepped by anything else.
struct EndOfFrame {};
class Routine;
// `co_await WaitForRoutine{Sub()}` is the spelled-out form of `co_await Sub()`.
struct WaitForRoutine;
// From RoutineRunner::WaitFor: pause until a routine of that runner has finished or was stopped.
struct WaitForRunnerRoutine {
    const RoutineRunner* runner = nullptr;
    RoutineHandle handle;
};

// A resumable routine: a C++20 coroutine `Routine F(args)` that uses `co_await NextFrame{}` and the
// other waits above, and `co_return;`. Move-only; owns the coroutine frame (destroying the Routine
// destroys the frame and its locals, wherever it is paused). Take parameters by value (or as
// pointers to scene objects): the frame outlives the caller's locals.
//
// Nothing runs when it is created; the code before the first pause runs in the first Step().
//
// Awaiting another routine (`co_await Sub(x)`, `co_await std::move(r)`) runs it inline as a
// sub-routine: its first step happens at once, inside the current step; while it is paused each
// step of the outer routine steps it instead; in the step in which it ends the outer routine
// continues at once, up to its own next pause. A sub-routine that ends in its first step costs no
// pause at all. An exception that escapes a sub-routine is rethrown at the co_await.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Runs up to the next pause point. True if it paused (wants more steps); false if it ran to
    // its end now, or was already finished or empty (then nothing happens). An exception thrown
    // by the routine comes out of the step in which it ends the routine.
    // A routine waiting for a runner routine stays put (true, nothing runs) until that one ends.
    bool Step();
    bool Done() const { return !handle || handle.done(); }
    explicit operator bool() const { return static_cast<bool>(handle); }

    // What the innermost running sub-routine waits for; None when finished or empty.
    RoutineWait Waiting() const;
    // The runner routine waited for when Waiting() is RoutineWait::Routine, else none.
    RoutineHandle WaitingFor() const;

private:
    explicit Routine(Handle h) : handle(h) {}
    // The step without the rethrow: true if paused. Sub-routines' exceptions stay in their promise
    // until the outer routine's co_await rethrows them.
    static bool Advance(Handle h);
    static const promise_type& Leaf(Handle h);

    struct PauseAwaiter;
    struct SubRoutineAwaiter;
    struct RunnerWaitAwaiter;

    Handle handle;
};

struct WaitForRoutine {
    // A constructor, not an aggregate: GCC 12 destroys an aggregate temporary in a co_await twice.
    explicit WaitForRoutine(Routine r) noexcept : routine(std::move(r)) {}
    Routine routine;
};

struct Routine::PauseAwaiter {
    promise_type* promise;
    RoutineWait kind;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept;
    void await_resume() const noexcept {}
};

struct Routine::SubRoutineAwaiter {
    promise_type* parent;
    Routine sub;
    bool await_ready() const noexcept { return sub.Done(); }
    bool await_suspend(std::coroutine_handle<>) noexcept;
    void await_resume();
};

struct Routine::RunnerWaitAwaiter {
    promise_type* promise;
    WaitForRunnerRoutine wait;
    bool await_ready() const;
    void await_suspend(std::coroutine_handle<>) const noexcept;
    void await_resume() const noexcept {}
};

struct Routine::promise_type {
    Handle child;                                 // the sub-routine run inline, while it is paused
    RoutineWait waiting = RoutineWait::NextFrame; // set at each pause
    WaitForRunnerRoutine waitFor;                 // when waiting == RoutineWait::Routine
    std::exception_ptr exception;

    Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { exception = std::current_exception(); }

    PauseAwaiter await_transform(NextFrame) noexcept { return {this, RoutineWait::NextFrame}; }
    PauseAwaiter await_transform(EndOfFrame) noexcept { return {this, RoutineWait::EndOfFrame}; }
    SubRoutineAwaiter await_transform(Routine&& r) noexcept { return {this, std::move(r)}; }
    SubRoutineAwaiter await_transform(WaitForRoutine&& w) noexcept { return {this, std::move(w.routine)}; }
    RunnerWaitAwaiter await_transform(WaitForRunnerRoutine w) noexcept { return {this, w}; }
    // Only the waits above exist: the runner must be able to tell what a routine waits for.
    // (This also rejects `co_await r` on an lvalue Routine: write `co_await std::move(r)`.)
    template <class T>
    void await_transform(T&&) = delete;
};

} // namespace platform
