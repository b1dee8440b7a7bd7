#pragma once

#include "platform/routines/Routine.h"

#include <glm/glm.hpp>

namespace platform {
class Text;
}

// How a refused tap answers on screen: the price text flashes red while the tapped thing shakes
// sideways, dying out, and both are back exactly as they were after refusedTapPeriod.
namespace RefusedTap {

constexpr float period = 0.4f; // seconds
constexpr float shakes = 3.0f; // full swings in the period
inline constexpr glm::vec4 flashColor{1.0f, 0.25f, 0.2f, 1.0f};

// `x` is the horizontal place to shake (none: only the flash), by up to `amplitude` either way.
// `busy` stays true while it runs: a second tap meanwhile must not start from a shaken place.
platform::Routine ShakeIE(float* x, float amplitude, platform::Text* price, bool* busy);

} // namespace RefusedTap
