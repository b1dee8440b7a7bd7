#pragma once

#include "platform/animation/Animator.h"

// Process-wide constants: animation hashes (the animator's own name hash) and layer numbers.
class Definition {
public:
    static constexpr int idleAnimHash = platform::Animator::StringToHash("Idle");
    static constexpr int fallingAnimHash = platform::Animator::StringToHash("Falling");
    static constexpr int pinchHash = platform::Animator::StringToHash("Pinched");
    static constexpr int groundingHash = platform::Animator::StringToHash("Grounding");
    static constexpr int speedHash = platform::Animator::StringToHash("Speed"); // a float parameter
    static constexpr int victoryStateHash = platform::Animator::StringToHash("Victory");
    static inline int normalLayer = 0; // layer "Character"
    static inline int effectLayer = 0; // layer "EffectCharacter": workers while held

    // Reads the layer numbers from the project's layer table; a missing name gives -1.
    static void Init();
};
