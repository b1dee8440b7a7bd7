#pragma once

// Vibration strengths; the numbers are fixed.
enum class HapticsType : int { Tiny = 999, Light = 1519, Medium = 1520, Success = 1521 };
