/*
 * Checks the production content held by the announced entities and ResourcesData, and gathers
 * every fault as a line of text instead of stopping at the first. ValidateProductionContent walks
 * four sorts of spot group and passes each to small checkers that append to one shared list. The
 * walk over making spots also collects the kinds they make, so it has to run before the template
 * check that reads that set. The checkers only read the content, and a line is added only where a
 * rule is broken.
 */
#include "production/ProductionContentCheck.h"

#include "core/EntityComponent.h"
#include "core/EntityManager.h"
#include "game/ResourcesData.h"
#include "platform/scene/SceneObject.h"
#include "production/BuildingComponent.h"
#include "production/BuildingSpotGroup.h"
#include "production/MaterialCarryingSpotGroup.h"
#include "production/MaterialComponent.h"
#include "production/MaterialCreatingSpotGroup.h"
#include "production/MaterialType.h"
#include "production/StockSpotGroup.h"

#include <set>
#include <string_view>
#include <utility>

namespace {

// The quotes are part of the result, so messages join it without adding their own. A group lacking
// an entity or scene object still gets a readable subject.
std::string NameOf(const Tamsel::ComponentGroup& group) {
    const Tamsel::Entity* e = group.entity;
    if (!e || !e->gameObject) return "an unnamed object";
    return "\"" + e->gameObject->name + "\"";
}

// Only 1 takes the singular: 1 gives "1 slot", while 0 and 3 give "0 slots" and "3 slots".
std::string Counted(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Elements and slots are paired by count, so a surplus is reported just like a shortage: 2
// elements for 3 slots and 4 for 3 both add a line. `ws` is read without a null test, so the
// caller must pass the group's component.
void CheckElementCount(std::vector<std::string>& problems, const Tamsel::ComponentGroup& group,
                       const WorkSpotComponent* ws, size_t elements, const char* field) {
    const size_t slots = ws->characterWorkingSpots.size();
    if (elements == slots) return;
    problems.push_back(NameOf(group) + ": " + field + " has " + Counted(elements, "element", "elements") +
                       " for " + Counted(slots, "slot", "slots") +
                       " of its WorkSpotComponent; each slot needs one");
}

// Adds at most one line: an empty target is reported as such, and only a set one is searched for
// its StockSpotComponent. A target without a scene object is still reported, with an empty name
// between the quotes.
void CheckStockTarget(std::vector<std::string>& problems, const Tamsel::ComponentGroup& group,
                      const Tamsel::EntityComponent* target, const char* field) {
    if (!target)
        problems.push_back(NameOf(group) + ": " + field + " is empty; expected a stock spot");
    else if (!target->FindComponent<StockSpotComponent>())
        problems.push_back(NameOf(group) + ": " + field + " names \"" +
                           (target->gameObject ? target->gameObject->name : std::string()) +
                           "\", which has no StockSpotComponent");
}

// Gives an empty string for a missing prefab or scene object, so messages can be put together
// without a guard at each use.
std::string ObjectName(const Tamsel::EntityComponent* prefab) {
    return prefab && prefab->gameObject ? prefab->gameObject->name : std::string();
}

// A kind outside materialKinds is shown by its number, so a value of 7 reads "7" where wood reads
// "wood".
std::string KindName(MaterialType type) {
    const MaterialKind* kind = FindMaterialKind(type);
    return kind ? std::string(kind->name) : std::to_string(static_cast<int>(type));
}

// `where` names the list element ("ResourcesData: buildingPrefabs[0]"). A negative reward would
// take money for a finished building; a template without a building leaves the site's finished
// one standing for good.
void CheckBuildingTemplate(std::vector<std::string>& problems, const std::string& where,
                           const Tamsel::EntityComponent* prefab) {
    if (!prefab) {
        problems.push_back(where + " is empty; expected a building template");
        // Leaves here because the component lookup below needs a prefab.
        return;
    }
    const BuildingComponent* building = prefab->FindComponent<BuildingComponent>();
    if (!building)
        problems.push_back(where + " (\"" + ObjectName(prefab) +
                           "\") has no BuildingComponent; expected a building template");
    else if (building->reward < 0)
        problems.push_back(where + " (\"" + ObjectName(prefab) + "\"): BuildingComponent.reward is " +
                           std::to_string(building->reward) + "; expected 0 or more");
}

// Puts the zero-based index behind `where`, so the third entry reads "[2]". An empty list adds
// nothing here; whether that is a fault is for the caller to decide.
void CheckBuildingTemplates(std::vector<std::string>& problems, const std::string& where,
                            const std::vector<Tamsel::EntityComponent*>& prefabs) {
    for (size_t i = 0; i < prefabs.size(); ++i)
        CheckBuildingTemplate(problems, where + "[" + std::to_string(i) + "]", prefabs[i]);
}

// A building with parts of a kind its site's stock has no pile for can never be finished.
void CheckSiteStock(std::vector<std::string>& problems, const BuildingSpotGroup& group,
                    const ResourcesData* resources) {
    // The caller has already made sure that data2 is set.
    const Tamsel::EntityComponent* target = group.data2->targetMaterialSpot;
    const StockSpotComponent* stock = target ? target->FindComponent<StockSpotComponent>() : nullptr;
    if (!stock) return; // reported with the target
    // One line per building and kind: a building may come up again in the sequence, or hold
    // several entries of one kind, and would otherwise repeat the same message.
    std::set<std::pair<const Tamsel::EntityComponent*, MaterialType>> reported;
    for (const Tamsel::EntityComponent* prefab : group.data2->BuildingSequence(resources)) {
        // Empty entries and templates without a building have no parts to compare, so they are
        // passed over; CheckBuildingTemplate words those faults for the lists it is given.
        const BuildingComponent* building = prefab ? prefab->FindComponent<BuildingComponent>() : nullptr;
        if (!building) continue;
        for (const BuildingPartsPerMaterialType& entry : building->buildingPartsPerMaterialType) {
            // An entry without parts uses no material, so a missing pile does not matter for it.
            if (entry.buildingParts.empty()) continue;
            bool piled = false;
            for (const StockSpotPerMaterialType& pile : stock->stockSpots)
                piled = piled || pile.materialType == entry.materialType;
            // The order counts: `reported` takes a pair only when the pile is missing, and emplace
            // gives false the second time, which drops the duplicate.
            if (piled || !reported.emplace(prefab, entry.materialType).second) continue;
            problems.push_back(NameOf(group) + ": BuildSpotComponent.targetMaterialSpot \"" +
                               ObjectName(target) + "\" has no " + KindName(entry.materialType) +
                               " pile, which its building \"" + ObjectName(prefab) +
                               "\" needs; expected one in StockSpotComponent.stockSpots");
        }
    }
}

// Every material template names its own kind, and a kind made somewhere has a template.
void CheckMaterialTemplates(std::vector<std::string>& problems, const ResourcesData& resources,
                            const std::set<MaterialType>& made) {
    for (const MaterialKind& kind : materialKinds) {
        // The member name is built from the row's name, so "wood" gives "woodMaterialPrefab". A
        // kind whose ResourcesData member does not follow this pattern would be reported under a
        // name that does not exist.
        const std::string member = std::string(kind.name) + "MaterialPrefab";
        // The row holds a pointer to a member, so this reads the template field of that kind from
        // the given ResourcesData without a switch over the kinds.
        const Tamsel::EntityComponent* prefab = resources.*kind.prefab;
        if (!prefab) {
            // An empty template is a fault only if some spot makes that kind; kinds the content
            // never makes may stay without one.
            if (made.contains(kind.type))
                problems.push_back("ResourcesData: " + member + " is empty; expected the template of " +
                                   std::string(kind.name) + ", which a spot makes");
            continue;
        }
        // A template that is present is checked even if no spot makes its kind. A rock template
        // set in the wood member, for example, is reported as "rock; expected wood".
        const MaterialComponent* material = prefab->FindComponent<MaterialComponent>();
        if (!material)
            problems.push_back("ResourcesData: " + member + " (\"" + ObjectName(prefab) +
                               "\") has no MaterialComponent; expected a material template");
        else if (material->materialType != kind.type)
            problems.push_back("ResourcesData: " + member + " (\"" + ObjectName(prefab) +
                               "\"): MaterialComponent.materialType is " + KindName(material->materialType) +
                               "; expected " + std::string(kind.name));
    }
}

} // namespace

// The lines come out in the order of the walks: making spots, building sites, carrying spots,
// stock spots, then ResourcesData. `resources` may be null, in which case the checks of its own
// templates are left out and the walks over the spots still run.
std::vector<std::string> ValidateProductionContent(Tamsel::EntityManager& entities,
                                                   const ResourcesData* resources) {
    std::vector<std::string> problems;
    // Filled by the first walk and read by CheckMaterialTemplates after all walks; as a set it
    // holds a kind once however many spots make it.
    std::set<MaterialType> made;
    entities.Foreach<MaterialCreatingSpotGroup>([&](MaterialCreatingSpotGroup& g) {
        // Without its second component the group has no fields to check, so it is skipped without
        // a line. The building and carrying walks do the same.
        if (!g.data2) return;
        made.insert(g.data2->materialType);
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
        // These are the site's own templates, named by site and index; the shared list in
        // ResourcesData is checked once, after the walks.
        CheckBuildingTemplates(problems, NameOf(g) + ": BuildSpotComponent.buildingPrefabs",
                               g.data2->buildingPrefabs);
        // Runs after the target check, which has already reported a missing or unsuitable stock
        // spot, so this one can leave quietly in that case.
        CheckSiteStock(problems, g, resources);
    });
    entities.Foreach<MaterialCarryingSpotGroup>([&](MaterialCarryingSpotGroup& g) {
        if (!g.data2) return;
        // Both ends are checked on their own, so a carrying spot with neither set gets two lines.
        CheckStockTarget(problems, g, g.data2->targetGetSpot, "MaterialCarryingComponent.targetGetSpot");
        CheckStockTarget(problems, g, g.data2->targetGiveSpot, "MaterialCarryingComponent.targetGiveSpot");
    });
    entities.Foreach<StockSpotGroup>([&](StockSpotGroup& g) {
        // The place grid divides by both.
        if (g.data1->maxWidth < 1)
            problems.push_back(NameOf(g) + ": StockSpotComponent.maxWidth is " +
                               std::to_string(g.data1->maxWidth) + "; expected at least 1");
        // Tested apart from the width, so a 0 by 0 grid yields two lines and both can be corrected
        // in one go.
        if (g.data1->maxLength < 1)
            problems.push_back(NameOf(g) + ": StockSpotComponent.maxLength is " +
                               std::to_string(g.data1->maxLength) + "; expected at least 1");
    });
    if (resources) {
        CheckBuildingTemplates(problems, "ResourcesData: buildingPrefabs", resources->buildingPrefabs);
        CheckMaterialTemplates(problems, *resources, made);
    }
    // Needs its own test because CheckBuildingTemplates loops over the entries and so says nothing
    // about an empty list.
    if (resources && resources->buildingPrefabs.empty())
        problems.push_back(
            "ResourcesData: buildingPrefabs is empty; expected at least one building template");
    return problems;
}
