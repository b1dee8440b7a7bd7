#pragma once

#include "core/IComponent.h"

// The "$ +" pop-up of a payment.
class MoneyEffectComponent : public Tamsel::IComponent {
public:
    // moneyText: added with the UI text label
    // rootTransform: added with the UI rectangle
};
