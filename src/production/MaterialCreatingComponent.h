#pragma once

#include "core/EntityComponent.h"
#include "core/IComponent.h"
#include "production/MaterialCreatingElement.h"
#include "production/MaterialType.h"

#include <vector>

class MaterialCreatingComponent : public Tamsel::IComponent {
public:
    MaterialType materialType = MaterialType::wood;
    Tamsel::EntityComponent* targetMaterialSpot = nullptr; // the stock spot fed by this spot
    std::vector<MaterialCreatingElement> materialCreatingElements;
    bool isWaiting = false; // the target stock is full for materialType

    template <class V>
    void Fields(V& v) {
        v("materialType", materialType);
        v("targetMaterialSpot", targetMaterialSpot);
        v("materialCreatingElements", materialCreatingElements);
    }
};
