#pragma once

// Stored by its number in the saved record.
enum class MaterialType : int { wood = 0, rock = 1, mining = 2 };
