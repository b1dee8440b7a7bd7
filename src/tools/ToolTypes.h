#pragma once

// Registers the folder's scene behaviours under their class names, so a scene can carry any of
// the developer tools (screenshots, view helpers, bakers, spline meshes). No shipped scene needs
// one; registering them costs nothing at run time.
void RegisterToolTypes();
