#pragma once

// Process-wide constants computed once before first use: animation hashes and layer numbers.
class Definition {
public:
    // Computed with the animator's name hash once the animator exists; 0 until then.
    static inline int idleAnimHash = 0;     // "Idle"
    static inline int fallingAnimHash = 0;  // "Falling"
    static inline int pinchHash = 0;        // "Pinched"
    static inline int groundingHash = 0;    // "Grounding"
    static inline int speedHash = 0;        // "Speed", a float parameter
    static inline int victoryStateHash = 0; // "Victory"
    static inline int normalLayer = 0;      // layer "Character"
    static inline int effectLayer = 0;      // layer "EffectCharacter": workers while held

    // Reads the layer numbers from the project's layer table; a missing name gives -1.
    static void Init();
};
