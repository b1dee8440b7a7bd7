#pragma once

// How a lock opens.
enum class LockType : int { Money = 0, OpenArea = 1 };
