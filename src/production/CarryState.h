#pragma once

// Where a carrier is in its round between the get spot and the give spot.
enum class CarryState : int { GetMaterial = 0, Carry = 1, GiveMaterial = 2, Return = 3 };
