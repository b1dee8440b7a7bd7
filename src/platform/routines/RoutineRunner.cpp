#include "platform/routines/RoutineRunner.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

// Marks a pass and tidies the list when it ends, also when a routine's exception leaves it.
struct RoutineRunner::Pass {
    explicit Pass(RoutineRunner& r) : runner(r) {
        if (runner.inPass) throw std::logic_error("RoutineRunner: a pass was started inside a pass");
        runner.inPass = true;
    }
    ~Pass() {
        runner.Sweep(); // still in the pass: a destructor that calls Stop() only marks
        runner.inPass = false;
    }
    RoutineRunner& runner;
};

RoutineHandle RoutineRunner::Start(Routine routine) {
    if (!routine) throw std::invalid_argument("RoutineRunner::Start: empty routine");
    RoutineHandle handle{nextId++};
    started.push_back(Entry{handle, std::move(routine)});
    return handle;
}

void RoutineRunner::StepNextFrame() {
    if (inPass) throw std::logic_error("RoutineRunner: a pass was started inside a pass");
    for (Entry& e : started)
        entries.push_back(std::move(e));
    started.clear();
    // Decided before anything steps, so that a routine ending in this pass wakes its waiters in
    // the next one whether they come before or after it in the list.
    for (Entry& e : entries) {
        RoutineWait wait = e.Alive() ? e.routine.Waiting() : RoutineWait::None;
        e.ready = wait == RoutineWait::NextFrame ||
                  (wait == RoutineWait::Routine && !IsRunning(e.routine.WaitingFor()));
    }
    Pass pass(*this);
    // `entries` does not grow during the pass (Start() goes to `started`), so indices hold.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry& e = entries[i];
        if (e.ready && e.Alive()) e.routine.Step();
    }
}

void RoutineRunner::StepEndOfFrame() {
    Pass pass(*this);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry& e = entries[i];
        if (e.Alive() && e.routine.Waiting() == RoutineWait::EndOfFrame) e.routine.Step();
    }
}

bool RoutineRunner::IsRunning(RoutineHandle handle) const {
    const Entry* e = Find(handle);
    return e != nullptr && e->Alive();
}

void RoutineRunner::Stop(RoutineHandle handle) {
    Entry* e = Find(handle);
    if (e == nullptr || !e->Alive()) return;
    e->stopped = true;
    if (inPass) return; // the routine may be the one running now: destroyed by the pass's sweep
    // Taken out first, so that the frame's destructors see a tidy runner if they call back into it.
    Routine dying = std::move(e->routine);
    std::erase_if(entries, [](const Entry& x) { return !x.routine; });
    std::erase_if(started, [](const Entry& x) { return !x.routine; });
}

void RoutineRunner::StopAll() {
    if (inPass) {
        for (Entry& e : entries)
            e.stopped = true;
        for (Entry& e : started)
            e.stopped = true;
        return;
    }
    std::vector<Entry> dyingEntries = std::move(entries);
    std::vector<Entry> dyingStarted = std::move(started);
    entries.clear();
    started.clear();
}

std::size_t RoutineRunner::Count() const {
    auto alive = [](const Entry& e) { return e.Alive(); };
    return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), alive) +
                                    std::count_if(started.begin(), started.end(), alive));
}

const RoutineRunner::Entry* RoutineRunner::Find(RoutineHandle handle) const {
    if (!handle) return nullptr;
    for (const std::vector<Entry>* list : {&entries, &started}) {
        auto it = std::lower_bound(list->begin(), list->end(), handle.id,
                                   [](const Entry& e, std::uint64_t id) { return e.id.id < id; });
        if (it != list->end() && it->id == handle) return &*it;
    }
    return nullptr;
}

RoutineRunner::Entry* RoutineRunner::Find(RoutineHandle handle) {
    return const_cast<Entry*>(std::as_const(*this).Find(handle));
}

void RoutineRunner::Sweep() {
    // Frames are destroyed before the list is compacted, so a destructor that calls back into the
    // runner sees a whole list. (One it stops behind this loop is swept by the next pass.)
    for (Entry& e : entries)
        if (!e.Alive() && e.routine) e.routine = Routine{};
    std::erase_if(entries, [](const Entry& e) { return !e.routine; });
}

} // namespace platform
