#pragma once

namespace Tamsel {

// Runs before the update phase: started, then stepped within the frame until it is finished.
class IPreUpdateSystem {
public:
    virtual ~IPreUpdateSystem() = default;
    virtual void StartPreUpdate() = 0;
    virtual void OnPreUpdate(float deltaTime) = 0;
    virtual bool IsFinishedPreUpdate() = 0;
};

} // namespace Tamsel
