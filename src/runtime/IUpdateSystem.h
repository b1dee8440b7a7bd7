#pragma once

namespace Tamsel {

// Updated once per frame, in registration order.
class IUpdateSystem {
public:
    virtual ~IUpdateSystem() = default;
    virtual void OnUpdate(float deltaTime) = 0;
};

} // namespace Tamsel
