#include "platform/routines/Routine.h"

#include "platform/routines/RoutineRunner.h"

namespace platform {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle) handle.destroy();
        handle = std::exchange(other.handle, {});
    }
    return *this;
}

Routine::~Routine() {
    // Destroys the frame wherever it is paused: its locals, and the sub-routine it awaits (which
    // lives in the frame's awaiter), are destroyed with it.
    if (handle) handle.destroy();
}

bool Routine::Step() {
    if (Done()) return false;
    if (Advance(handle)) return true;
    if (std::exception_ptr e = std::exchange(handle.promise().exception, nullptr)) std::rethrow_exception(e);
    return false;
}

bool Routine::Advance(Handle h) {
    promise_type& p = h.promise();
    if (p.child) {
        if (Advance(p.child)) return true;
        // The sub-routine ended in this step: the outer one goes on at once (its co_await clears
        // `child` and rethrows what the sub-routine threw).
    } else if (p.waiting == RoutineWait::Routine && p.waitFor.runner->IsRunning(p.waitFor.handle)) {
        return true;
    }
    h.resume();
    return !h.done();
}

const Routine::promise_type& Routine::Leaf(Handle h) {
    while (h.promise().child)
        h = h.promise().child;
    return h.promise();
}

RoutineWait Routine::Waiting() const {
    if (Done()) return RoutineWait::None;
    return Leaf(handle).waiting;
}

RoutineHandle Routine::WaitingFor() const {
    if (Done()) return {};
    const promise_type& leaf = Leaf(handle);
    return leaf.waiting == RoutineWait::Routine ? leaf.waitFor.handle : RoutineHandle{};
}

void Routine::PauseAwaiter::await_suspend(std::coroutine_handle<>) const noexcept {
    promise->waiting = kind;
}

bool Routine::SubRoutineAwaiter::await_suspend(std::coroutine_handle<>) noexcept {
    // The sub-routine's first step belongs to the current step.
    if (!Advance(sub.handle)) return false; // ended at once: no pause
    parent->child = sub.handle;
    return true;
}

void Routine::SubRoutineAwaiter::await_resume() {
    parent->child = {};
    if (sub.handle) {
        if (std::exception_ptr e = std::exchange(sub.handle.promise().exception, nullptr))
            std::rethrow_exception(e);
    }
}

bool Routine::RunnerWaitAwaiter::await_ready() const {
    // A routine that already ended (or a none handle) is not waited for.
    return wait.runner == nullptr || !wait.runner->IsRunning(wait.handle);
}

void Routine::RunnerWaitAwaiter::await_suspend(std::coroutine_handle<>) const noexcept {
    promise->waiting = RoutineWait::Routine;
    promise->waitFor = wait;
}

} // namespace platform
