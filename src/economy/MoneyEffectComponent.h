/*
 * Holds pointers to a money pop-up's text and rectangle, both null until set, and passes each with
 * its name to a visitor.
 */
#pragma once

#include "core/IComponent.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

// The "$ +" pop-up of a payment.
class MoneyEffectComponent : public Tamsel::IComponent {
public:
    platform::Text* moneyText = nullptr;
    platform::RectTransform* rootTransform = nullptr; // the pop-up's rectangle

    template <class V>
    void Fields(V& v) {
        v("moneyText", moneyText);
        v("rootTransform", rootTransform);
    }
};
