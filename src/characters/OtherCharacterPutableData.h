#pragma once

#include "characters/CharacterPutableData.h"

// Dropping a held worker on another worker. Handles nothing yet: its decision table comes with the
// drag-and-drop handling.
class OtherCharacterPutableData : public CharacterPutableData {};
