#pragma once

// How a price rule changes the price.
enum class ApplyType : int { Curve = 0, Addition = 1, Multiply = 2 };
