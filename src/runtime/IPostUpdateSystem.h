#pragma once

namespace Tamsel {

// Runs after the update phase: started, then stepped within the frame until it is finished.
class IPostUpdateSystem {
public:
    virtual ~IPostUpdateSystem() = default;
    virtual void StarPostUpdate() = 0;
    virtual void OnPostUpdate(float deltaTime) = 0;
    virtual bool IsFinishedPostUpdate() = 0;
};

} // namespace Tamsel
