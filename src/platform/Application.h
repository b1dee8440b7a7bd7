#pragma once

#include <string>

namespace platform {

// Facts about the running program that the platform decides.
class Application {
public:
    // The folder the program keeps its data in (the saved game's folder, --data-dir on the
    // desktop). Empty until the app sets it.
    static inline std::string dataPath;
};

} // namespace platform
