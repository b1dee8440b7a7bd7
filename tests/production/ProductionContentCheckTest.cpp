/*
 * Tests the production content check both by a direct call and through the game's start. The first
 * fixture builds a small sound chain in code, lets a case break it, and compares the complete list
 * of lines that comes back. Its chain is rebuilt before each case, since a case may change the
 * scene objects, the templates or the shared resources. The second fixture loads scenes from
 * fixture content, runs the engine for a few frames and looks at the load state, the exit code and
 * stderr. It reaches its store through a process-wide pointer, so the order of its set-up and
 * tear-down matters.
 */
#include "production/ProductionContentCheck.h"
#include "production/BuildingComponent.h"
#include "production/MaterialCarryingComponent.h"
#include "shell/GameMain.h"
#include "shell/Singleton.h"

#include "platform/Engine.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/scene/Layers.h"
#include "platform/storage/PersistentStore.h"
#include "platform/time/Time.h"

#include "ProductionFixture.h"

#include <filesystem>
#include <functional>
#include <unistd.h>

using namespace production_test;

namespace {

// One sound chain in code; each case breaks one thing of it.
class ContentCheck : public ProductionWorld {
protected:
    // SetUp fills these anew each time, so a pointer copied out before a rebuild must not be used
    // after it.
    StockSpotComponent* stock = nullptr;
    MaterialCreatingComponent* making = nullptr;
    MaterialCarryingComponent* carrier = nullptr;
    BuildSpotComponent* build = nullptr;
    EntityComponent* plain = nullptr; // an entity without a stock
    BuildingComponent* house = nullptr;

    void SetUp() override {
        ProductionWorld::SetUp();
        // Each case sets up again over the same resources.
        resources.buildingPrefabs = {templates.CreateObject("House")->AddBehaviour<EntityComponent>()};
        // Each kind names its own field of the resources through a member pointer. Clearing them
        // all drops a template that an earlier case put in, such as the crystal one.
        for (const MaterialKind& kind : materialKinds)
            resources.*kind.prefab = nullptr;
        house = AddComponent<BuildingComponent>(resources.buildingPrefabs[0]);
        // The house needs only wood, and the stock below has a wood pile, so the chain starts out
        // sound.
        house->buildingPartsPerMaterialType.push_back({MaterialType::wood, {templates.CreateObject("Wall")}});
        // Wood alone gets a template. The unbroken chain must still give no lines, which also
        // shows that a kind no spot makes may stay without one.
        resources.woodMaterialPrefab = MakeMaterialPrefab(MaterialType::wood);
        // The system list is empty: the check needs the entity manager of the master, not running
        // production systems.
        Start<>();
        stock = MakeStock({MaterialType::wood});
        stock->owner->gameObject->name = "Stock";
        WorkSpotComponent* ws = nullptr;
        // MakeWorkSpot leaves the announcing to its caller, so the production component can be
        // added and filled before Announce.
        EntityComponent* ec = MakeWorkSpot("Making", 1, 2, &ws);
        making = AddComponent<MaterialCreatingComponent>(ec);
        // One element for each of the two slots; the first case breaks this match by growing the
        // list to 3.
        making->materialCreatingElements.resize(2);
        making->targetMaterialSpot = RefOf(stock);
        Announce(ec);
        // The carrier's work spot has no slots, and the sound chain shows that this is accepted.
        ec = MakeWorkSpot("Carrier", 2, 0, &ws);
        carrier = AddComponent<MaterialCarryingComponent>(ec);
        carrier->targetGetSpot = carrier->targetGiveSpot = RefOf(stock);
        Announce(ec);
        ec = MakeWorkSpot("Build", 3, 1, &ws);
        build = AddComponent<BuildSpotComponent>(ec);
        build->buildingElements.resize(1);
        build->targetMaterialSpot = RefOf(stock);
        Announce(ec);
        // Never announced; it serves only as a target or a template that lacks the component the
        // check looks for.
        plain = scene.CreateObject("Plain")->AddBehaviour<EntityComponent>();
    }
    std::vector<std::string> Check() { return ValidateProductionContent(*master->entityManager, &resources); }
};

TEST_F(ContentCheck, EachFaultGivesOneLineNamingTheObjectAndTheField) {
    // The unbroken chain must give an empty list, otherwise a line found below could not be put
    // down to its case.
    EXPECT_EQ(Check(), std::vector<std::string>{});
    struct Case {
        std::function<void()> breakIt;
        std::string line;
    };
    // The lambdas hold only the fixture and read its members when run, so they act on the objects
    // of the latest SetUp although the table is built once.
    const Case cases[] = {
        {[this] { making->materialCreatingElements.resize(3); },
         "\"Making\": MaterialCreatingComponent.materialCreatingElements has 3 elements for 2 slots of its "
         "WorkSpotComponent; each slot needs one"},
        {[this] { build->buildingElements.clear(); }, "\"Build\": BuildSpotComponent.buildingElements has 0 "
                                                      "elements for 1 slot of its WorkSpotComponent; each "
                                                      "slot needs one"},
        {[this] { stock->maxWidth = 0; }, "\"Stock\": StockSpotComponent.maxWidth is 0; expected at least 1"},
        {[this] { stock->maxLength = -2; },
         "\"Stock\": StockSpotComponent.maxLength is -2; expected at least 1"},
        {[this] { making->targetMaterialSpot = plain; },
         "\"Making\": MaterialCreatingComponent.targetMaterialSpot names \"Plain\", which has no "
         "StockSpotComponent"},
        {[this] { build->targetMaterialSpot = nullptr; },
         "\"Build\": BuildSpotComponent.targetMaterialSpot is empty; expected a stock spot"},
        {[this] { carrier->targetGetSpot = plain; }, "\"Carrier\": MaterialCarryingComponent.targetGetSpot "
                                                     "names \"Plain\", which has no StockSpotComponent"},
        {[this] { carrier->targetGiveSpot = nullptr; },
         "\"Carrier\": MaterialCarryingComponent.targetGiveSpot is empty; expected a stock spot"},
        {[this] { resources.buildingPrefabs.clear(); },
         "ResourcesData: buildingPrefabs is empty; expected at least one building template"},
        {[this] { house->reward = -5; },
         "ResourcesData: buildingPrefabs[0] (\"House\"): BuildingComponent.reward is -5; expected 0 or more"},
        {[this] {
             build->buildingPrefabs = {resources.buildingPrefabs[0], nullptr};
         },
         "\"Build\": BuildSpotComponent.buildingPrefabs[1] is empty; expected a building template"},
        {[this] { build->buildingPrefabs = {plain}; },
         "\"Build\": BuildSpotComponent.buildingPrefabs[0] (\"Plain\") has no BuildingComponent; expected a "
         "building template"},
        // Two clay parts make one line; a site with its own sequence is not held to the shared one
        // (a Keep needing crystal).
        {[this] {
             house->buildingPartsPerMaterialType.push_back(
                 {MaterialType::clay, {templates.CreateObject("Kiln"), templates.CreateObject("Kiln")}});
             // This must come before the shared list is replaced below, because it takes the house
             // from that list's first entry.
             build->buildingPrefabs = {resources.buildingPrefabs[0]};
             EntityComponent* keep = templates.CreateObject("Keep")->AddBehaviour<EntityComponent>();
             AddComponent<BuildingComponent>(keep)->buildingPartsPerMaterialType.push_back(
                 {MaterialType::crystal, {templates.CreateObject("Gem")}});
             // The build spot now has its own sequence, so the Keep's crystal must add no line
             // even though the stock holds only wood.
             resources.buildingPrefabs = {keep};
         },
         "\"Build\": BuildSpotComponent.targetMaterialSpot \"Stock\" has no clay pile, which its building "
         "\"House\" needs; expected one in StockSpotComponent.stockSpots"},
        {[this] { resources.woodMaterialPrefab = nullptr; },
         "ResourcesData: woodMaterialPrefab is empty; expected the template of wood, which a spot makes"},
        {[this] { resources.crystalMaterialPrefab = MakeMaterialPrefab(MaterialType::clay); },
         "ResourcesData: crystalMaterialPrefab (\"Material3\"): MaterialComponent.materialType is clay; "
         "expected crystal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The test framework has already run SetUp once, and it runs TearDown after the last case,
        // so each round first takes down the world that stands.
        TearDown();
        SetUp();
        c.breakIt();
        // The whole list is compared, so a second line caused by the same break fails the case
        // too.
        EXPECT_EQ(Check(), std::vector<std::string>{c.line});
    }
}

// The check runs where the game sets the level up: faulty content stops the start with exit code 1.
class ContentBoot : public ::testing::Test {
protected:
    std::filesystem::path tmp;
    std::unique_ptr<platform::AssetDatabase> assets;
    std::unique_ptr<platform::PersistentStore> store;
    std::unique_ptr<platform::Engine> engine;

    void SetUp() override {
        support::RegisterTypes();
        Singleton::instance.reset();
        platform::Time::Reset();
        // The process id and the test's name keep runs that go on side by side out of each other's
        // saved files.
        tmp = std::filesystem::temp_directory_path() /
              ("mergewood-production-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(tmp);
        store = std::make_unique<platform::PersistentStore>(tmp);
        assets = std::make_unique<platform::AssetDatabase>(std::filesystem::path(MERGEWOOD_FIXTURES) /
                                                           "production" / "content");
        assets->LoadProject();
        // A plain pointer to the store this fixture owns; TearDown has to clear it before the
        // store is destroyed.
        Singleton::store = store.get();
        engine = std::make_unique<platform::Engine>();
        assets->Install(*engine);
    }
    void TearDown() override {
        // The engine goes first, while the singleton, the store and the assets it was set up with
        // still exist.
        engine.reset();
        Singleton::instance.reset();
        Singleton::store = nullptr;
        // Layers are process-wide state, which would otherwise carry over into later tests.
        platform::Layers::ResetToDefaults();
        std::filesystem::remove_all(tmp);
    }
    // Runs a scene for at most 60 frames of 1/60 s, one second of game time, and stops early once
    // it has loaded or asked to quit. Reaching the limit is not reported, so the caller has to
    // check IsLoaded. The scene must hold a GameMain, as the result of the search is used at once.
    GameMain* Run(const std::string& sceneName) {
        engine->SetScene(assets->LoadScene(sceneName));
        GameMain* main = engine->ActiveScene()->FindBehaviour<GameMain>();
        for (int i = 0; i < 60 && !main->IsLoaded() && !engine->QuitRequested(); ++i)
            engine->Frame(1.0f / 60.0f);
        return main;
    }
};

TEST_F(ContentBoot, ASoundChainStartsAndAFaultyOneStopsWithOneLinePerFault) {
    GameMain* main = Run("GameScene");
    ASSERT_TRUE(main->IsLoaded()) << main->startupError;
    // This matters for the second run as well: with a quit already requested, Run would not
    // advance a single frame.
    EXPECT_FALSE(engine->QuitRequested());

    ::testing::internal::CaptureStderr();
    // Capturing starts after the sound scene has run, so only the output of the faulty one is
    // counted.
    main = Run("BadScene");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(main->IsLoaded());
    EXPECT_TRUE(engine->QuitRequested());
    EXPECT_EQ(engine->ExitCode(), 1);
    // Six faults give six line ends; any other output on stderr during this run would break the
    // count.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 6) << err;
    // Only the start of each line is given, and each is searched for in the whole output, so the
    // order of the lines is free.
    for (const char* expected :
         {"\"Making\": MaterialCreatingComponent.materialCreatingElements has 1 element for 2 slots",
          "\"Making\": MaterialCreatingComponent.targetMaterialSpot names \"PlainSpot\"",
          "\"Build\": BuildSpotComponent.targetMaterialSpot is empty",
          "\"Carrier\": MaterialCarryingComponent.targetGiveSpot",
          "\"Stock\": StockSpotComponent.maxWidth is 0", "\"Stock\": StockSpotComponent.maxLength is 0"})
        EXPECT_NE(err.find(expected), std::string::npos) << expected << "\n" << err;
}

} // namespace
