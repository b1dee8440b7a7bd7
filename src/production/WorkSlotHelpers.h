#pragma once

#include "characters/CharacterComponent.h"
#include "characters/WorkSpotComponent.h"
#include "core/Entity.h"
#include "game/GameEvent.h"
#include "platform/animation/Animator.h"
#include "platform/scene/Transform.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

// Small steps the production systems share when workers come and go at their slots.
namespace production_detail {

// The three working events, handed to the system's handlers of the same names.
template <class System>
void SubscribeWorkingEvents(Tamsel::GameEvent& events, System* system) {
    events.onStartWorking += [system](CharacterComponent* ch, WorkSpotComponent* ws,
                                      CharacterWorkingSpot* chws) { system->OnStartWorking(ch, ws, chws); };
    events.onFinishWorking += [system](CharacterComponent* ch, WorkSpotComponent* ws,
                                       CharacterWorkingSpot* chws) { system->OnFinishWorking(ch, ws, chws); };
    events.onAlternateWorking +=
        [system](CharacterComponent* ch1, CharacterComponent* ch2, WorkSpotComponent* ws,
                 CharacterWorkingSpot* chws) { system->OnAlternateWorking(ch1, ch2, ws, chws); };
}

// The index of the slot whose worker is `ch`, in list order; -1 when it is in none.
inline int SlotIndexOf(const WorkSpotComponent* ws, const CharacterComponent* ch) {
    if (!ws || !ch) return -1;
    for (size_t i = 0; i < ws->characterWorkingSpots.size(); ++i)
        if (ws->characterWorkingSpots[i].character == ch) return static_cast<int>(i);
    return -1;
}

inline platform::Transform* TransformOf(const CharacterComponent* ch) {
    return ch && ch->owner ? ch->owner->transform : nullptr;
}

// Re-parents keeping the world pose; a missing transform leaves things where they are.
inline void AttachKeepingPose(CharacterComponent* ch, platform::Transform* parent) {
    if (platform::Transform* t = TransformOf(ch)) t->SetParent(parent, true);
}

inline void PlaceTool(platform::Transform* tool, platform::Transform* parent, glm::vec3 localPosition,
                      glm::quat localRotation) {
    if (!tool) return;
    tool->SetParent(parent, false);
    tool->localPosition = localPosition;
    tool->localRotation = localRotation;
}

inline void Play(CharacterComponent* ch, int stateHash) {
    if (ch && ch->animator) ch->animator->Play(stateHash);
}

} // namespace production_detail
