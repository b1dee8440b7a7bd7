#pragma once

// The steps of a first-run tutorial. Declared for the tutorial hook; the game runs none.
enum class TutorialState : int {
    AddHuman = 0,
    PutHuman = 1,
    TwoAddHuman = 2,
    Merge = 3,
    Unlock = 4,
    Finish = 5
};
