#pragma once

#include "platform/audio/AudioClip.h"

enum class MaterialType : int;

// The game's sound effects, made from code at start-up: short tones and noise bursts under
// envelopes, quiet enough to sit under play. They use a generator of their own, so making them
// draws nothing from the game's seeded random numbers.
class GameSounds {
public:
    static constexpr int frequency = 44100;

    platform::AudioClip landing;    // a new worker touches the ground
    platform::AudioClip pickUp;     // a finger takes a worker
    platform::AudioClip drop;       // a worker let go on the merge area or a work spot
    platform::AudioClip merge;      // two workers became one
    platform::AudioClip strokeWood; // one stroke of each work kind
    platform::AudioClip strokeRock;
    platform::AudioClip strokeMining;
    platform::AudioClip money;            // a broken object pays
    platform::AudioClip purchase;         // an upgrade or a lock bought
    platform::AudioClip unlock;           // a lock has opened
    platform::AudioClip buildingFinished; // a building stands complete
    platform::AudioClip refused;          // a tap on what the player cannot have now

    // The stroke of that work kind; null for a kind without one.
    const platform::AudioClip* Stroke(MaterialType type) const;

    // Made on first use and kept for the process: a reloaded scene plays the same clips.
    static const GameSounds& Synthesised();

private:
    GameSounds();
};
