/*
 * Turns queued pointer and key events into the state the getters answer from during a frame. Queue
 * normalizes an event and stores it; BeginFrame clears the last frame's changes, applies pending
 * events in order and publishes the touches and mouse position. A pointer or key takes at most one
 * press or release per frame, so a quick tap is spread over two frames instead of being lost.
 * Events that have to wait stay pending for the next BeginFrame.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>

namespace platform {

namespace {

struct Finger {
    Touch touch;
    // Position at the start of the frame, from which the phase and delta are worked out.
    glm::vec2 framePrev{0.0f};
    bool changed = false; // began or ended this frame
};

// State of the mouse button or of one key. held lasts across frames, while down and up mark a
// change in this frame; changed makes a second one wait.
struct Switch {
    bool held = false, down = false, up = false, changed = false;
};

struct State {
    std::vector<Finger> fingers; // oldest first
    Switch mouse;
    glm::vec2 mousePos{0.0f};
    std::map<std::string, Switch, std::less<>> keys;
    std::vector<InputEvent> pending;   // not yet applied, in queue order
    std::vector<InputEvent> queuedNew; // queued since the last BeginFrame
    std::vector<InputEvent> frameEvents;
    std::map<int, int> smallIds; // backend finger id -> the id the game sees
};

// Built on first use, so it does not depend on the order in which static objects are initialized.
State& S() {
    static State s;
    return s;
}

bool Ends(TouchPhase p) {
    return p == TouchPhase::Ended || p == TouchPhase::Canceled;
}

std::string Lower(std::string_view name) {
    std::string out(name);
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

Finger* FindFinger(int id) {
    for (auto& f : S().fingers)
        if (f.touch.fingerId == id) return &f;
    return nullptr;
}

// Applies one event to this frame's state; false when it would be a second change of its
// pointer or key in this frame and must wait for the next.
bool ApplyFinger(const InputEvent& e) {
    auto& s = S();
    Finger* f = FindFinger(e.pointerId);
    switch (e.type) {
    case InputEvent::Type::PointerDown:
        // The ended touch keeps its id until the next BeginFrame removes it, so a new press with
        // that id waits.
        if (f && Ends(f->touch.phase)) return false;
        // A second press without a release only moves the finger, so no id appears twice in the
        // list.
        if (f) {
            f->touch.position = e.position;
            return true;
        }
        s.fingers.push_back(
            {{e.pointerId, e.position, glm::vec2(0.0f), TouchPhase::Began}, e.position, true});
        return true;
    case InputEvent::Type::PointerMove:
        if (f && !Ends(f->touch.phase)) f->touch.position = e.position;
        return true;
    case InputEvent::Type::PointerUp:
    case InputEvent::Type::PointerCancel:
        if (!f || Ends(f->touch.phase)) return true;
        // A finger that began in this frame must be seen as Began first; its end waits for the
        // next frame.
        if (f->changed) return false;
        f->touch.phase = e.type == InputEvent::Type::PointerUp ? TouchPhase::Ended : TouchPhase::Canceled;
        f->touch.position = e.position;
        f->changed = true;
        return true;
    default:
        return true;
    }
}

bool ApplySwitch(Switch& sw, bool down) {
    // A repeated key-down for a held key counts as applied, but sets no new down mark.
    if (down == sw.held) return true;
    if (sw.changed) return false;
    sw.held = down;
    (down ? sw.down : sw.up) = true;
    sw.changed = true;
    return true;
}

bool ApplyMouse(const InputEvent& e) {
    auto& s = S();
    bool applied = true;
    if (e.type == InputEvent::Type::PointerDown)
        applied = ApplySwitch(s.mouse, true);
    else if (e.type == InputEvent::Type::PointerUp || e.type == InputEvent::Type::PointerCancel)
        applied = ApplySwitch(s.mouse, false);
    // While a press or release waits, its position waits too, so the mouse does not jump ahead of
    // the button.
    if (applied) s.mousePos = e.position;
    return applied;
}

bool Apply(const InputEvent& e) {
    // The lookup adds an entry for a new key. A release of a key that was not held leaves it
    // unheld, and the next BeginFrame removes it.
    if (!e.IsPointer()) return ApplySwitch(S().keys[e.key], e.type == InputEvent::Type::KeyDown);
    return e.pointerId < 0 ? ApplyMouse(e) : ApplyFinger(e);
}

const Switch* FindKey(std::string_view name) {
    auto& keys = S().keys;
    auto it = keys.find(Lower(name));
    return it == keys.end() ? nullptr : &it->second;
}

} // namespace

// The reference points into the finger list, which BeginFrame and Reset change, so do not keep it
// across frames.
const Touch& Input::GetTouch(int index) {
    auto& fingers = S().fingers;
    if (index < 0 || static_cast<size_t>(index) >= fingers.size())
        throw std::out_of_range("Input::GetTouch: no touch " + std::to_string(index) + " (touchCount " +
                                std::to_string(fingers.size()) + ")");
    return fingers[static_cast<size_t>(index)].touch;
}

const Touch* Input::FindTouch(int fingerId) {
    Finger* f = FindFinger(fingerId);
    return f ? &f->touch : nullptr;
}

bool Input::GetMouseButtonDown(int button) {
    return button == 0 && S().mouse.down;
}
bool Input::GetMouseButton(int button) {
    return button == 0 && S().mouse.held;
}
bool Input::GetMouseButtonUp(int button) {
    return button == 0 && S().mouse.up;
}

bool Input::GetKey(std::string_view name) {
    const Switch* k = FindKey(name);
    return k && k->held;
}
bool Input::GetKeyDown(std::string_view name) {
    const Switch* k = FindKey(name);
    return k && k->down;
}
bool Input::GetKeyUp(std::string_view name) {
    const Switch* k = FindKey(name);
    return k && k->up;
}

void Input::Queue(InputEvent e) {
    auto& s = S();
    if (e.IsPointer()) {
        if (e.pointerId < 0) {
            e.pointerId = InputEvent::mousePointer;
        } else {
            // Backend ids are mapped to the lowest free number: with 0 and 1 in use, lifting 0
            // lets the next finger be 0 again.
            auto it = s.smallIds.find(e.pointerId);
            if (e.type == InputEvent::Type::PointerDown) {
                if (it == s.smallIds.end()) {
                    auto taken = [&s](int id) {
                        for (auto& entry : s.smallIds)
                            if (entry.second == id) return true;
                        return false;
                    };
                    int id = 0;
                    while (taken(id))
                        ++id;
                    it = s.smallIds.emplace(e.pointerId, id).first;
                }
                e.pointerId = it->second;
            } else {
                if (it == s.smallIds.end()) return; // a finger we never saw go down
                e.pointerId = it->second;
                // The id is free as soon as the release is queued, perhaps before it is applied.
                // Pending order keeps a new press with the same id behind that release.
                if (e.type != InputEvent::Type::PointerMove) s.smallIds.erase(it);
            }
        }
        e.key.clear();
    } else {
        // FindKey lowers its name as well, so key names match whatever their case.
        e.key = Lower(e.key);
        if (e.key.empty()) return;
        e.pointerId = InputEvent::mousePointer;
        e.position = glm::vec2(0.0f);
    }
    s.pending.push_back(e);
    s.queuedNew.push_back(std::move(e));
}

void Input::BeginFrame() {
    auto& s = S();
    // Ended touches stay readable for one full frame. They must go before pending events are
    // applied, or a waiting press with the same id would be refused again.
    std::erase_if(s.fingers, [](const Finger& f) { return Ends(f.touch.phase); });
    for (auto& f : s.fingers) {
        f.framePrev = f.touch.position;
        f.changed = false;
    }
    s.mouse.down = s.mouse.up = s.mouse.changed = false;
    // Released keys are dropped after their up mark has lasted a frame; held ones keep their
    // entry.
    std::erase_if(s.keys, [](const auto& k) { return !k.second.held; });
    for (auto& [name, k] : s.keys)
        k.down = k.up = k.changed = false;

    // Holds what was queued since the last frame, including events whose effect may have to wait.
    s.frameEvents = std::move(s.queuedNew);
    s.queuedNew.clear();

    // Once one event of a pointer or key has to wait, the later ones wait behind it.
    std::vector<InputEvent> waiting;
    // Keeps each pointer's and key's events in order. Down, up, down of one key queued together
    // take effect in three successive frames, while other keys go ahead.
    std::vector<int> blockedPointers;
    std::vector<std::string> blockedKeys;
    for (auto& e : s.pending) {
        const bool blocked =
            e.IsPointer() ? std::find(blockedPointers.begin(), blockedPointers.end(), e.pointerId) !=
                                blockedPointers.end()
                          : std::find(blockedKeys.begin(), blockedKeys.end(), e.key) != blockedKeys.end();
        if (!blocked && Apply(e)) continue;
        if (!blocked) {
            if (e.IsPointer())
                blockedPointers.push_back(e.pointerId);
            else
                blockedKeys.push_back(e.key);
        }
        waiting.push_back(std::move(e));
    }
    s.pending = std::move(waiting);

    for (auto& f : s.fingers) {
        Touch& t = f.touch;
        // Began, Ended and Canceled were set by an event in this frame and must stand; other
        // touches are judged by whether they moved.
        if (!f.changed) t.phase = t.position == f.framePrev ? TouchPhase::Stationary : TouchPhase::Moved;
        // A finger that began and moved in the same frame still reports zero; one going from x =
        // 10 to 14 in a later frame reports 4.
        t.deltaPosition = t.phase == TouchPhase::Began ? glm::vec2(0.0f) : t.position - f.framePrev;
    }
    touchCount = static_cast<int>(s.fingers.size());
    mousePosition = glm::vec3(s.mousePos, 0.0f);
}

const std::vector<InputEvent>& Input::FrameEvents() {
    return S().frameEvents;
}

void Input::Reset() {
    // Also forgets the finger ids, so moves and releases of fingers still down are ignored until
    // they press again.
    S() = State{};
    mouseStandsInForTouch = true;
    touchCount = 0;
    mousePosition = glm::vec3(0.0f);
}

} // namespace platform
