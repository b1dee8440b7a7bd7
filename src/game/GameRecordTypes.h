#pragma once

// Registers the game's shared records: the level, area and stage behaviours and the data assets
// (ResourcesData, FishData), under their class names.
void RegisterGameRecordTypes();
