#pragma once

#include "shell/SaveData.h"

#include <glm/glm.hpp>
#include <vector>

class BuildingComponent;
class GameStat;
class ObjectLockGroup;
class WorkSpotComponent;
class WorkSpotGroup;
struct CharacterWorkingSpot;

// Helpers of the world restore and the save handlers.

// The work spot a lock member guards: its target spot for a parts lock, else its own entity's.
// None when that entity has no work spot: such a lock is neither saved nor restored.
WorkSpotComponent* LockTargetSpot(ObjectLockGroup* group);

// The test that finds a saved worker's work spot by its ID.
bool CheckExistFishingspot(WorkSpotGroup& group, int ID);

// Index of the building template of a level: the templates repeat in a cycle, also for a negative
// stored level. count must be positive.
int BuildingTemplateIndex(int level, int count);
