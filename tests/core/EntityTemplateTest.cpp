/*
 * Checks that an entity's components survive copying from a template and loading from JSON with
 * their references intact. The first test wires a small template, instantiates it into another
 * scene and compares pointers: those to objects inside the template must lead into the copy, those
 * outside stay as they were. The others read component lists through the registered reader, with
 * objects named by "#id", and check either the resulting pointers or the file and path in the
 * error. Type registration has to come first, as the reader is found by name.
 */
#include "characters/WorkSpotComponent.h"
#include "core/EntityComponent.h"
#include "platform/assets/ContentError.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/scene/TypeRegistry.h"
#include "production/BuildSpotComponent.h"
#include "production/MaterialCreatingComponent.h"
#include "production/StockSpotComponent.h"
#include "shell/GameTypes.h"

#include <gtest/gtest.h>

using namespace Tamsel;

namespace {

class EntityTemplateTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterGameTypes(); }

    // Reads an EntityComponent's JSON the way the content loader does, "#id" naming objects of `scene`.
    static void Read(EntityComponent& holder, const char* text, platform::Scene& scene) {
        platform::ReadContext ctx;
        ctx.file = "level.json";
        ctx.findObject = [&](const std::string& id) { return scene.Find(id); };
        platform::BehaviourRegistry::Find("EntityComponent")->read(holder, nlohmann::json::parse(text), ctx);
        ctx.ResolveReferences();
    }
};

} // namespace

// A building spot template: the root's components point at a child slot, at a stock spot and a
// building inside the template, and at a tool outside it.
TEST_F(EntityTemplateTest, CopyGetsItsOwnComponentsWiredIntoTheCopy) {
    // The template and its copy live in different scenes, so a pointer that was not redirected
    // would still lead into the models scene.
    platform::Scene world("world", true);
    platform::SceneObject* outsideTool = world.CreateObject("tool");

    platform::Scene models("models");
    platform::SceneObject* root = models.CreateObject("spot");
    // Parenting under the root makes these objects part of the template. The tool has no such
    // parent and so counts as outside.
    platform::SceneObject* slot = models.CreateObject("slot", &root->transform);
    platform::SceneObject* stock = models.CreateObject("stock", &root->transform);
    platform::SceneObject* building = models.CreateObject("building", &root->transform);

    auto* stockHolder = stock->AddBehaviour<EntityComponent>();
    stockHolder->components.push_back(std::make_unique<StockSpotComponent>());
    auto* buildingHolder = building->AddBehaviour<EntityComponent>();
    buildingHolder->components.push_back(std::make_unique<BuildingComponent>());

    auto* holder = root->AddBehaviour<EntityComponent>();
    auto workSpot = std::make_unique<WorkSpotComponent>();
    workSpot->ID = 4;
    workSpot->characterWorkingSpots.push_back({&slot->transform, nullptr, true});
    auto creating = std::make_unique<MaterialCreatingComponent>();
    creating->materialType = MaterialType::rock;
    // Two kinds of reference are covered: this one points at the holder on another object, while
    // currentBuilding below points at a component inside a holder.
    creating->targetMaterialSpot = stockHolder;
    creating->materialCreatingElements.push_back({});
    creating->materialCreatingElements[0].toolRoot = &outsideTool->transform;
    auto buildSpot = std::make_unique<BuildSpotComponent>();
    buildSpot->currentBuilding = static_cast<BuildingComponent*>(buildingHolder->components[0].get());
    buildSpot->buildPower = 7.5f;
    // The order of these calls fixes the indices 0, 1 and 2 used for the copy below. After the
    // moves the local pointers are empty, so later checks go through the holder.
    holder->components.push_back(std::move(workSpot));
    holder->components.push_back(std::move(creating));
    holder->components.push_back(std::move(buildSpot));

    platform::SceneObject* copy = platform::Instantiate(*root, world);
    auto* copyHolder = copy->GetBehaviour<EntityComponent>();
    ASSERT_NE(copyHolder, nullptr);
    ASSERT_EQ(copyHolder->components.size(), 3u);
    // Copying makes components but no entity; that waits for ToEntity.
    EXPECT_EQ(copyHolder->owner, nullptr);

    auto* ws = dynamic_cast<WorkSpotComponent*>(copyHolder->components[0].get());
    auto* mc = dynamic_cast<MaterialCreatingComponent*>(copyHolder->components[1].get());
    auto* bs = dynamic_cast<BuildSpotComponent*>(copyHolder->components[2].get());
    ASSERT_TRUE(ws && mc && bs);
    // A new object with the same values: its address differs, while the ID of 4 is carried over.
    EXPECT_NE(ws, holder->components[0].get());
    EXPECT_EQ(ws->ID, 4);
    ASSERT_EQ(ws->characterWorkingSpots.size(), 1u);
    // Compared by address, because a plain copy of the field would still hold the slot of the
    // template.
    EXPECT_EQ(ws->characterWorkingSpots[0].spotTransform,
              &copy->transform.Find("slot")->gameObject->transform);
    EXPECT_TRUE(ws->characterWorkingSpots[0].isLock);

    platform::SceneObject* copyStock = copy->transform.Find("stock")->gameObject;
    platform::SceneObject* copyBuilding = copy->transform.Find("building")->gameObject;
    EXPECT_EQ(mc->materialType, MaterialType::rock);
    EXPECT_EQ(mc->targetMaterialSpot, copyStock->GetBehaviour<EntityComponent>());
    EXPECT_EQ(mc->materialCreatingElements[0].toolRoot, &outsideTool->transform); // outside: kept
    // The pointer has to follow two steps: to the copied building object, then to the component
    // made for that object's holder.
    EXPECT_EQ(bs->currentBuilding, copyBuilding->GetBehaviour<EntityComponent>()->components[0].get());
    EXPECT_FLOAT_EQ(bs->buildPower, 7.5f);

    // The copy builds its own entity; the template's components stay unowned.
    Entity* entity = copyHolder->ToEntity();
    EXPECT_EQ(entity->GetComponent<WorkSpotComponent>(), ws);
    EXPECT_EQ(ws->owner, entity);
    EXPECT_EQ(holder->components[0]->owner, nullptr);
}

TEST_F(EntityTemplateTest, ContentNamesComponentsByClassAndReferencesByObject) {
    platform::Scene scene("level", true);
    platform::SceneObject* spot = scene.CreateObject("spot");
    platform::SceneObject* slot = scene.CreateObject("slot", &spot->transform);
    platform::SceneObject* building = scene.CreateObject("building");
    auto* buildingHolder = building->AddBehaviour<EntityComponent>();
    // Loaded before the spot, because "#building" below has to find a component already in this
    // holder when it is resolved.
    Read(*buildingHolder, R"({"components": [{"type": "BuildingComponent", "isClear": true}]})", scene);

    auto* holder = spot->AddBehaviour<EntityComponent>();
    // The same "#" notation gives what the field needs: a transform for "#slot", and the
    // BuildingComponent on the object for "#building". The whole number 2 is accepted for a float
    // field.
    Read(*holder, R"({"components": [
        {"type": "WorkSpotComponent", "ID": 7, "characterWorkingSpots": [{"spotTransform": "#slot", "isLock": true}]},
        {"type": "BuildSpotComponent", "currentBuilding": "#building", "buildPower": 2}
    ]})",
         scene);
    ASSERT_EQ(holder->components.size(), 2u);
    auto* ws = dynamic_cast<WorkSpotComponent*>(holder->components[0].get());
    auto* bs = dynamic_cast<BuildSpotComponent*>(holder->components[1].get());
    ASSERT_TRUE(ws && bs);
    EXPECT_EQ(ws->ID, 7);
    EXPECT_EQ(ws->characterWorkingSpots.at(0).spotTransform, &slot->transform);
    EXPECT_EQ(bs->currentBuilding, buildingHolder->components[0].get());
    EXPECT_FLOAT_EQ(bs->buildPower, 2.0f);

    // Written back, a component reference names its entity's scene object.
    buildingHolder->ToEntity();
    auto out = platform::reflect::WriteFields(*bs, platform::WriteContext{});
    EXPECT_EQ(out["currentBuilding"], "#building");
}

TEST_F(EntityTemplateTest, BadComponentContentNamesFileAndPath) {
    platform::Scene scene("level", true);
    platform::SceneObject* spot = scene.CreateObject("spot");
    auto* holder = spot->AddBehaviour<EntityComponent>();
    // The path points at the offending value. A missing type has no value of its own, so the
    // component's element is named instead. Key names are case-sensitive, so "id" is unknown where
    // "ID" is a field. In the last case the object exists, but its holder has no
    // BuildingComponent.
    struct Case {
        const char* json;
        const char* path;
    } cases[] = {
        {R"({"components": [{"type": "NoSuchComponent"}]})", "/components/0/type"},
        {R"({"components": [{"ID": 1}]})", "/components/0"},
        {R"({"components": [{"type": "WorkSpotComponent", "ID": "seven"}]})", "/components/0/ID"},
        {R"({"components": [{"type": "WorkSpotComponent", "id": 1}]})", "/components/0/id"},
        {R"({"components": [{"type": "BuildSpotComponent", "currentBuilding": "#spot"}]})",
         "/components/0/currentBuilding"},
    };
    for (auto& c : cases) {
        try {
            Read(*holder, c.json, scene);
            // Records the failure without stopping, so the remaining cases still run. Only a
            // ContentError is caught; any other exception fails the whole test.
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const platform::ContentError& e) {
            EXPECT_EQ(e.file, "level.json");
            EXPECT_EQ(e.path, c.path) << e.what();
        }
    }
}
