#pragma once

// Registers the shell's behaviours (GameMain, FadeLayer) under their names.
void RegisterShellTypes();
