/*
 * Checks how data assets are fetched from the resources folder by bare name, and how the engine
 * swaps scenes by name. Install ties a database to an engine, whose Frame then completes pending
 * requests and carries out scene switches; a request can also be finished without an engine by
 * taking its asset. A missing resource gives null, while a faulty one gives an error text from a
 * request and an exception from a direct Load.
 */
#include "TestContentTypes.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/time/Time.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace platform;
using namespace contenttest;
using ::testing::HasSubstr;

namespace {

// What the routine saw, for the test to read afterwards. The defaults are values the test refuses,
// so a routine that never ran cannot pass.
struct Preloaded {
    long requestedIn = -1;
    long takenIn = -1;
    bool doneAtOnce = true;
    DataAsset* asset = nullptr;
};

// The boot's way: ask, wait a frame if the load is still running, then take the asset.
Routine Preload(Preloaded* out) {
    // Goes through the current database, which Install has set, so this routine must not start
    // before that.
    ResourceRequest request = AssetDatabase::current->LoadAsync("ResourcesData");
    out->requestedIn = Time::frameCount;
    out->doneAtOnce = request.isDone();
    if (!request.isDone()) co_await NextFrame{};
    out->takenIn = Time::frameCount;
    out->asset = request.asset();
}

class Resources : public ::testing::Test {
protected:
    // The tests compare exact frame numbers and log contents, and both are shared by the whole
    // process.
    void SetUp() override {
        RegisterTestTypes();
        Time::Reset();
        AwakeLog().clear();
    }
};

} // namespace

TEST_F(Resources, RequestCompletesInALaterFrame) {
    AssetDatabase db(fixtures + "/good");
    Engine engine;
    db.Install(engine);
    engine.SetScene(std::make_unique<Scene>("boot"));

    Preloaded got;
    // An assertion that stops the test, because the routine uses this pointer without checking it.
    ASSERT_EQ(AssetDatabase::current, &db);
    // The routine keeps the address of got and writes to it in a later frame, so got has to
    // outlive it.
    engine.routines.Start(Preload(&got));
    engine.Frame(1 / 60.0f);
    EXPECT_EQ(got.requestedIn, 1);
    EXPECT_FALSE(got.doneAtOnce);
    // The frame that made the request must not have finished the load yet; the next one does.
    EXPECT_FALSE(db.IsDataAssetCached("resources/ResourcesData.json"));
    engine.Frame(1 / 60.0f);
    EXPECT_EQ(got.takenIn, 2);
    auto* data = dynamic_cast<TestTuning*>(got.asset);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->name, "ResourcesData");
    // The same address: a direct Load finds the asset the request has cached.
    EXPECT_EQ(db.Load<TestTuning>("ResourcesData"), data);
    EXPECT_EQ(db.Load<TestOther>("ResourcesData"), nullptr); // another kind
}

TEST_F(Resources, TakingTheAssetEarlyCompletesAtOnce) {
    AssetDatabase db(fixtures + "/good");
    ResourceRequest request = db.LoadAsync("ResourcesData");
    EXPECT_FALSE(request.isDone());
    // No engine runs here, so it is the call to asset() that finishes the load.
    EXPECT_TRUE(dynamic_cast<TestTuning*>(request.asset()));
    EXPECT_TRUE(request.isDone());
    EXPECT_EQ(request.error(), "");
}

TEST_F(Resources, MissingOrBadResourceCompletesWithNullAndSaysWhy) {
    AssetDatabase db(fixtures + "/bad");
    Engine engine;
    db.Install(engine);
    ResourceRequest missing = db.LoadAsync("ResourcesData");
    ResourceRequest broken = db.LoadAsync("Broken");
    engine.Frame(1 / 60.0f);
    ASSERT_TRUE(missing.isDone());
    EXPECT_EQ(missing.asset(), nullptr);
    EXPECT_THAT(missing.error(), HasSubstr("no resource 'ResourcesData'"));
    ASSERT_TRUE(broken.isDone());
    EXPECT_EQ(broken.asset(), nullptr);
    EXPECT_THAT(broken.error(), HasSubstr("resources/Broken.json: /sped: unknown field 'sped'"));
    // For a direct Load, a missing name is an ordinary answer, but a file that exists and cannot
    // be read is an error.
    EXPECT_EQ(db.Load<TestTuning>("Nope"), nullptr);
    EXPECT_THROW(db.Load<TestTuning>("Broken"), ContentError);
}

TEST_F(Resources, EngineLoadsASceneByNameInPlaceOfTheCurrentOne) {
    AssetDatabase db(fixtures + "/good");
    Engine engine;
    db.Install(engine);
    Scene& old = engine.SetScene(std::make_unique<Scene>("old"));
    old.CreateObject("leftover");
    routineSteps = 0;

    // This only asks for the switch. It happens inside Frame, which is why the content error
    // further down comes out of Frame and not out of LoadScene.
    engine.LoadScene("Boot");
    engine.Frame(1 / 60.0f);
    ASSERT_TRUE(engine.ActiveScene());
    EXPECT_EQ(engine.ActiveScene()->name, "Boot");
    EXPECT_EQ(engine.ActiveScene()->Find("leftover"), nullptr);
    EXPECT_EQ(AwakeLog(), (std::vector<std::string>{"boot"}));
    // A routine the new scene started while waking survives the switch.
    auto* probe = engine.ActiveScene()->FindBehaviour<TestProbe>();
    ASSERT_TRUE(probe);
    EXPECT_TRUE(engine.routines.IsRunning(probe->routine));
    // CountSteps counts once before its first wait, so a routine started while waking has made
    // exactly one step by now.
    EXPECT_EQ(routineSteps, 1);

    // A scene that cannot be read stops the switch with the content error; the running one stays.
    engine.LoadScene("Missing");
    EXPECT_THROW(engine.Frame(1 / 60.0f), ContentError);
    EXPECT_EQ(engine.ActiveScene()->name, "Boot");
}
