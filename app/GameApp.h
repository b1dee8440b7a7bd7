#pragma once

#include "CommandLine.h"

// Boots the engine and the game scene, then runs the frame loop. Returns the exit code.
int RunGame(const CommandLine& cl);
