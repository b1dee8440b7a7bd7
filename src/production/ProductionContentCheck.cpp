#include "production/ProductionContentCheck.h"

#include "core/EntityComponent.h"
#include "core/EntityManager.h"
#include "game/ResourcesData.h"
#include "platform/scene/SceneObject.h"
#include "production/BuildingComponent.h"
#include "production/BuildingSpotGroup.h"
#include "production/MaterialCarryingSpotGroup.h"
#include "production/MaterialCreatingSpotGroup.h"
#include "production/StockSpotGroup.h"

namespace {

std::string NameOf(const Tamsel::ComponentGroup& group) {
    const Tamsel::Entity* e = group.entity;
    if (!e || !e->gameObject) return "an unnamed object";
    return "\"" + e->gameObject->name + "\"";
}

std::string Counted(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

void CheckElementCount(std::vector<std::string>& problems, const Tamsel::ComponentGroup& group,
                       const WorkSpotComponent* ws, size_t elements, const char* field) {
    const size_t slots = ws->characterWorkingSpots.size();
    if (elements == slots) return;
    problems.push_back(NameOf(group) + ": " + field + " has " + Counted(elements, "element", "elements") +
                       " for " + Counted(slots, "slot", "slots") +
                       " of its WorkSpotComponent; each slot needs one");
}

void CheckStockTarget(std::vector<std::string>& problems, const Tamsel::ComponentGroup& group,
                      const Tamsel::EntityComponent* target, const char* field) {
    if (!target)
        problems.push_back(NameOf(group) + ": " + field + " is empty; expected a stock spot");
    else if (!target->FindComponent<StockSpotComponent>())
        problems.push_back(NameOf(group) + ": " + field + " names \"" +
                           (target->gameObject ? target->gameObject->name : std::string()) +
                           "\", which has no StockSpotComponent");
}

// A negative reward would take money for a finished building.
void CheckBuildingRewards(std::vector<std::string>& problems, const ResourcesData& resources) {
    for (size_t i = 0; i < resources.buildingPrefabs.size(); ++i) {
        const Tamsel::EntityComponent* prefab = resources.buildingPrefabs[i];
        const BuildingComponent* building = prefab ? prefab->FindComponent<BuildingComponent>() : nullptr;
        if (!building || building->reward >= 0) continue;
        problems.push_back("ResourcesData: buildingPrefabs[" + std::to_string(i) + "] (\"" +
                           (prefab->gameObject ? prefab->gameObject->name : std::string()) +
                           "\"): BuildingComponent.reward is " + std::to_string(building->reward) +
                           "; expected 0 or more");
    }
}

} // namespace

std::vector<std::string> ValidateProductionContent(Tamsel::EntityManager& entities,
                                                   const ResourcesData* resources) {
    std::vector<std::string> problems;
    entities.Foreach<MaterialCreatingSpotGroup>([&](MaterialCreatingSpotGroup& g) {
        if (!g.data2) return;
        CheckElementCount(problems, g, g.data1, g.data2->materialCreatingElements.size(),
                          "MaterialCreatingComponent.materialCreatingElements");
        CheckStockTarget(problems, g, g.data2->targetMaterialSpot,
                         "MaterialCreatingComponent.targetMaterialSpot");
    });
    entities.Foreach<BuildingSpotGroup>([&](BuildingSpotGroup& g) {
        if (!g.data2) return;
        CheckElementCount(problems, g, g.data1, g.data2->buildingElements.size(),
                          "BuildSpotComponent.buildingElements");
        CheckStockTarget(problems, g, g.data2->targetMaterialSpot, "BuildSpotComponent.targetMaterialSpot");
    });
    entities.Foreach<MaterialCarryingSpotGroup>([&](MaterialCarryingSpotGroup& g) {
        if (!g.data2) return;
        CheckStockTarget(problems, g, g.data2->targetGetSpot, "MaterialCarryingComponent.targetGetSpot");
        CheckStockTarget(problems, g, g.data2->targetGiveSpot, "MaterialCarryingComponent.targetGiveSpot");
    });
    entities.Foreach<StockSpotGroup>([&](StockSpotGroup& g) {
        // The place grid divides by both.
        if (g.data1->maxWidth < 1)
            problems.push_back(NameOf(g) + ": StockSpotComponent.maxWidth is " +
                               std::to_string(g.data1->maxWidth) + "; expected at least 1");
        if (g.data1->maxLength < 1)
            problems.push_back(NameOf(g) + ": StockSpotComponent.maxLength is " +
                               std::to_string(g.data1->maxLength) + "; expected at least 1");
    });
    if (resources) CheckBuildingRewards(problems, *resources);
    if (resources && resources->buildingPrefabs.empty())
        problems.push_back(
            "ResourcesData: buildingPrefabs is empty; expected at least one building template");
    return problems;
}
