#pragma once

namespace Tamsel {

// Declared for systems that want a late update; the master system does not drive it.
class ILateUpdateSystem {
public:
    virtual ~ILateUpdateSystem() = default;
    virtual void OnLateUpdate(float deltaTime) = 0;
};

} // namespace Tamsel
