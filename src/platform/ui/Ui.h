#pragma once

namespace platform {

// Registers the user-interface behaviours under their own names: RectTransform, Canvas,
// CanvasGroup, Image, Text, Button, EventSystem.
void RegisterUiTypes();

} // namespace platform
