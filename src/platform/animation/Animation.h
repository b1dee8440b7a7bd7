#pragma once

namespace platform {

class Engine;

// Registers the Animator and LegacyAnimation behaviours and the AnimatorController and
// AnimationClip data assets by those names.
void RegisterAnimationTypes();

// Adds the animators' advance to the engine's animation phase: every enabled Animator on an
// active object of the running scene, in scene order. Animators made during the phase wait for
// the next frame.
void InstallAnimation(Engine& engine);

} // namespace platform
