#pragma once

// Stage of damage of a breakable object.
enum class BreakType : int { Normal = 0, Middle = 1, Large = 2 };
