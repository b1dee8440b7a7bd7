#pragma once

#include "characters/CharacterWorkingSpot.h"
#include "core/IComponent.h"

#include <deque>

class WorkSpotComponent : public Tamsel::IComponent {
public:
    int ID = 0; // names the spot in the saved record; unique among work spots
    // A deque: slots are handed around by address (events, routines) while a carrying post
    // still appends slots at run time.
    std::deque<CharacterWorkingSpot> characterWorkingSpots;

    template <class V>
    void Fields(V& v) {
        v("ID", ID);
        v("characterWorkingSpots", characterWorkingSpots);
    }
};
