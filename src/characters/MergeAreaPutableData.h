#pragma once

#include "characters/CharacterPutableData.h"

// Dropping a held worker on the merge area. Handles nothing yet: its decision table comes with the
// drag-and-drop handling.
class MergeAreaPutableData : public CharacterPutableData {};
