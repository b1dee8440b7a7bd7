#pragma once

enum class UpgradeType : int { AddCharacter = 0, Incomeup = 1, Merge = 2, RodEnhance = 3 };
