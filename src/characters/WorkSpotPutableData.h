#pragma once

#include "characters/CharacterPutableData.h"

// Dropping a held worker on a work spot. Handles nothing yet: its decision table comes with the
// drag-and-drop handling.
class WorkSpotPutableData : public CharacterPutableData {};
