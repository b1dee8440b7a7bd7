/*
 * Moves materials onto the piles of stock spots and keeps the piles in grid order. OnSpawnMaterial
 * puts a material into its pile's effectMaterials, Iterate moves it a little each frame, and on
 * landing it goes over to materials, where its index decides its place. After a pop,
 * UpdateAllStockPosition lays the settled ones out again. Both lists count towards capacity, so a
 * pile is reported full when the last material is handed over, not when it lands.
 */
#include "production/StockSpotSystem.h"

#include "core/Entity.h"
#include "core/EntityManager.h"
#include "game/GameEvent.h"
#include "game/GameStat.h"
#include "game/ResourcesData.h"
#include "platform/scene/Transform.h"
#include "production/MaterialComponent.h"
#include "production/StockSpotComponent.h"
#include "production/StockSpotGroup.h"

#include <algorithm>

namespace {

// Takes the first root there is: the pile's own, the component's, the owner's transform, then the
// world origin.
glm::vec3 RootPosition(const platform::Transform* root, const StockSpotComponent* stock) {
    if (root) return root->GetPosition();
    if (stock->stockRoot) return stock->stockRoot->GetPosition();
    return stock->owner && stock->owner->transform ? stock->owner->transform->GetPosition() : glm::vec3(0.0f);
}

// Flying materials have their place reserved: 97 settled and 3 flying fill a pile of 100.
int Fill(const StockSpotPerMaterialType& pile) {
    return static_cast<int>(pile.materials.size() + pile.effectMaterials.size());
}

// Without resources the progress is used as it is, which makes the easing linear.
float EaseIn(const ResourcesData* resources, float t) {
    return resources ? resources->easeIn.Evaluate(t) : t;
}

} // namespace

void StockSpotSystem::SetupEvents() {
    gameEvent->onSpawnMaterial +=
        [this](Tamsel::Entity* spot, MaterialComponent* material) { OnSpawnMaterial(spot, material); };
    gameEvent->onPopStockMaterial += [this](StockSpotComponent* stock, StockSpotPerMaterialType* pile) {
        UpdateAllStockPosition(stock, pile);
    };
}

void StockSpotSystem::OnUpdate(float deltaTime) {
    entityManager->Foreach<StockSpotGroup>([this](StockSpotGroup& group, float dt) { Iterate(group, dt); },
                                           deltaTime);
}

// Example with 3 places per row and 2 rows: a layer holds 6, so place 7 is in layer 1 with
// remainder 1, thus row 0 and column 1, giving (0.3, 0.6, 0). A negative `k` counts as place 0.
glm::vec3 StockSpotSystem::PlaceOffset(int k, int maxWidth, int maxLength) {
    // In 64 bits: a wide and long grid must not overflow the product.
    const long long width = std::max(maxWidth, 1);
    const long long perLayer = width * std::max(maxLength, 1);
    const long long place = std::max(k, 0);
    const long long layer = place / perLayer;
    const long long r = place % perLayer;
    const long long row = r / width;
    const long long column = r % width;
    return {static_cast<float>(column) * stockWidth, static_cast<float>(layer + 1) * stockHeight,
            static_cast<float>(row) * stockLength};
}

void StockSpotSystem::OnSpawnMaterial(Tamsel::Entity* targetSpot, MaterialComponent* material) {
    StockSpotComponent* stock = targetSpot ? targetSpot->GetComponent<StockSpotComponent>() : nullptr;
    if (!stock || !material) return;
    for (StockSpotPerMaterialType& pile : stock->stockSpots) {
        if (pile.materialType != material->materialType) continue;
        // A full pile says so again but keeps no more than it holds: a worker placed on a waiting
        // spot strikes once before it idles, and over a long session those strokes would pile up
        // without end.
        if (Fill(pile) >= stock->maxNumbers) {
            gameEvent->onFullStock.Invoke(targetSpot, pile.materialType);
            if (material->owner) gameEvent->onRemovedEntity.Invoke(material->owner);
            return;
        }
        pile.effectMaterials.push_back(material);
        // Checked again after adding, so the material that takes the last free place raises the
        // event itself.
        if (Fill(pile) >= stock->maxNumbers) gameEvent->onFullStock.Invoke(targetSpot, pile.materialType);
        return;
    }
    // No pile takes this kind, so the material's entity is announced as removed instead of being
    // left without a pile.
    if (material->owner) gameEvent->onRemovedEntity.Invoke(material->owner);
}

void StockSpotSystem::Iterate(StockSpotGroup& group, float deltaTime) {
    StockSpotComponent* stock = group.data1;
    for (StockSpotPerMaterialType& pile : stock->stockSpots) {
        const glm::vec3 root = RootPosition(pile.stockRoot, stock);
        // From the last: of two that land in one frame, the later one takes the lower place.
        for (size_t j = pile.effectMaterials.size(); j-- > 0;) {
            MaterialComponent* material = pile.effectMaterials[j];
            if (!material) {
                // Counting down keeps this erase harmless to the loop, since only entries already
                // visited move up.
                pile.effectMaterials.erase(pile.effectMaterials.begin() + static_cast<std::ptrdiff_t>(j));
                continue;
            }
            // Worked out anew each frame, because the pile may grow or shrink during the flight.
            // Materials in flight together share one target until one of them lands.
            const glm::vec3 target = root + PlaceOffset(static_cast<int>(pile.materials.size()),
                                                        stock->maxWidth, stock->maxLength);
            const float t = material->moveTimeCount + deltaTime;
            material->moveTimeCount = t;
            platform::Transform* transform = material->owner ? material->owner->transform : nullptr;
            if (transform) {
                // The share applies to the distance still left from the current position, not to
                // the whole path. With linear easing, 0.25 s into the 0.5 s period moves it half
                // of what remains.
                const float s = EaseIn(gameStat->resourceData, t / stockMovePeriod);
                transform->SetPositionAndRotation(
                    platform::SlerpVector(transform->GetPosition(), target, s),
                    platform::Slerp(transform->GetRotation(), targetRotation, s));
            }
            if (t < stockMovePeriod) continue;
            // Cleared so that a later flight of the same material starts its count from zero.
            material->moveTimeCount = 0.0f;
            // Sets the exact place, as the eased step need not end on it.
            if (transform) transform->SetPositionAndRotation(target, targetRotation);
            // Going from one list to the other leaves Fill unchanged, so a landing raises no stock
            // event.
            pile.materials.push_back(material);
            pile.effectMaterials.erase(pile.effectMaterials.begin() + static_cast<std::ptrdiff_t>(j));
        }
    }
}

void StockSpotSystem::UpdateAllStockPosition(StockSpotComponent* stockSpotComponent,
                                             StockSpotPerMaterialType* pile) {
    if (!stockSpotComponent || !pile) return;
    // The pile's own root where it has one, as its arrivals use: on the component's one root the
    // piles of a building site would stand through each other.
    const glm::vec3 root = RootPosition(pile->stockRoot, stockSpotComponent);
    for (size_t k = 0; k < pile->materials.size(); ++k) {
        MaterialComponent* material = pile->materials[k];
        platform::Transform* transform = material && material->owner ? material->owner->transform : nullptr;
        if (!transform) continue;
        // Places follow the index, so a gap left by a taken material closes up. Flying ones are
        // not touched here; Iterate aims them at the new next place.
        transform->SetPositionAndRotation(root + PlaceOffset(static_cast<int>(k),
                                                             stockSpotComponent->maxWidth,
                                                             stockSpotComponent->maxLength),
                                          targetRotation);
    }
    // Raised after every re-lay that finds room, not only on the change from full, so listeners
    // must cope with repeats.
    if (Fill(*pile) < stockSpotComponent->maxNumbers)
        gameEvent->onVacantStock.Invoke(stockSpotComponent->owner, pile->materialType);
}
