/*
 * Checks that content files become live objects: a project's settings, a scene with its references
 * wired, and templates that are cached once and copied many times. The fixture tests read the
 * files under the good fixture folder through one AssetDatabase, while the last test builds its
 * model in code. AwakeLog, shared by the whole program, records which behaviours woke and in what
 * order, so each test that reads it depends on its being cleared first.
 */
#include "platform/assets/AssetDatabase.h"
#include "TestContentTypes.h"
#include "platform/assets/CurveAsset.h"
#include "platform/scene/SceneDump.h"
#include "platform/scene/Template.h"
#include "platform/time/Time.h"

#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>

using namespace platform;
using namespace contenttest;

namespace {

// Layers and Time are global, so they are reset before LoadProject fills them and again
// afterwards, which keeps one test's project out of the next.
class GoodContent : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the caches start empty and the template
    // count below is exact.
    AssetDatabase db{fixtures + "/good"};

    void SetUp() override {
        RegisterTestTypes();
        Layers::ResetToDefaults();
        Time::Reset();
        db.LoadProject();
        AwakeLog().clear();
    }
    void TearDown() override {
        Layers::ResetToDefaults();
        Time::Reset();
    }
};

// Key times in stored order, so comparing with {0, 1} checks both the number of keys and their
// sorting.
std::vector<float> Times(const AnimationCurve& c) {
    std::vector<float> t;
    for (auto& k : c.keys)
        t.push_back(k.time);
    return t;
}

} // namespace

TEST_F(GoodContent, ProjectNamesLayersAndSetsTheFrameRate) {
    EXPECT_EQ(Layers::NameToLayer("Character"), 8);
    EXPECT_EQ(Layers::LayerToName(9), "EffectCharacter");
    // Naming the project's own layers leaves the built-in one at 0.
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(Time::targetFrameRate, 30);
}

TEST_F(GoodContent, SceneBuildsObjectsParentsAndEveryKindOfReference) {
    std::unique_ptr<Scene> scene = db.LoadScene("Level");
    ASSERT_TRUE(scene);
    EXPECT_TRUE(scene->running);
    EXPECT_EQ(scene->name, "Level");

    // File order is scene order; the child listed before its parent still hangs under it.
    ASSERT_EQ(scene->Objects().size(), 4u);
    SceneObject* arm = scene->Objects()[0].get();
    SceneObject* body = scene->Objects()[1].get();
    SceneObject* hand = scene->Objects()[2].get();
    SceneObject* other = scene->Objects()[3].get();
    EXPECT_EQ(arm->id, "arm");
    EXPECT_EQ(arm->name, "Arm");
    EXPECT_EQ(hand->name, "hand"); // defaults to the id
    EXPECT_EQ(arm->transform.parent, &body->transform);
    EXPECT_EQ(hand->transform.parent, &arm->transform);
    EXPECT_EQ(scene->Roots(), (std::vector<SceneObject*>{body, other}));
    EXPECT_EQ(body->layer, 8);
    EXPECT_EQ(hand->layer, 9);
    EXPECT_FALSE(hand->ActiveSelf());
    // Body at (1,0,0), turned 90 degrees about y, scale 2: the arm's local (0,0,2) lands at (5,0,0).
    EXPECT_TRUE(glm::all(glm::epsilonEqual(arm->transform.GetPosition(), glm::vec3(5, 0, 0), 1e-4f)));

    auto* holder = body->GetBehaviour<TestHolder>();
    ASSERT_TRUE(holder);
    EXPECT_FALSE(holder->enabled);
    EXPECT_EQ(holder->count, 3);
    EXPECT_EQ(holder->target, hand);
    EXPECT_EQ(holder->spot, &arm->transform);
    // The two holders point at each other, so whichever is read first names one that comes later
    // in the file.
    EXPECT_EQ(holder->peer, other->GetBehaviour<TestHolder>());
    EXPECT_EQ(holder->probe, arm->GetBehaviour<TestProbe>());
    EXPECT_EQ(other->GetBehaviour<TestHolder>()->peer, holder);
    EXPECT_EQ(holder->worker, db.LoadTemplate("templates/Worker1.json"));
    // A mask holds one bit per layer: 8 and 9 give 256 + 512 = 768.
    EXPECT_EQ(holder->mask.value, (1 << 8) | (1 << 9));
    ASSERT_EQ(holder->components.size(), 2u);
    // The cast is unchecked, so the element must really be a TestCount; the size assertion above
    // guards the index.
    EXPECT_EQ(static_cast<TestCount&>(*holder->components[1]).ID, 8);

    // Curves: inline keys and a curve file's keys, both sorted by time.
    EXPECT_EQ(Times(holder->ease), (std::vector<float>{0, 1}));
    EXPECT_EQ(Times(holder->easeByPath), (std::vector<float>{0, 1}));
    EXPECT_FLOAT_EQ(holder->easeByPath.keys[1].inTangent, 2.0f);

    TestTuning* tuning = holder->tuning;
    ASSERT_TRUE(tuning);
    EXPECT_EQ(tuning, db.LoadDataAsset("data/Tuning.json"));
    EXPECT_EQ(tuning->name, "Tuning");
    EXPECT_EQ(tuning->assetPath, "data/Tuning.json");
    EXPECT_FLOAT_EQ(tuning->speed, 2.5f);
    EXPECT_EQ(tuning->other, tuning); // an asset naming itself meets its own cached object
    EXPECT_EQ(tuning->worker, db.LoadTemplate("templates/Worker2.json"));
    EXPECT_EQ(Times(tuning->curve), (std::vector<float>{0, 1}));
    auto* curveAsset = dynamic_cast<CurveAsset*>(db.LoadDataAsset("curves/EaseIn.json"));
    ASSERT_TRUE(curveAsset);
    EXPECT_EQ(Times(curveAsset->curve), (std::vector<float>{0, 1}));

    // Woken after the whole file was wired, in file order; the inactive hand's object has none.
    EXPECT_EQ(AwakeLog(), (std::vector<std::string>{"arm", "holder:body", "holder:other", "other"}));
    // The body's holder wakes before its peer does, so this holds only if wiring is finished
    // before the first Awake.
    EXPECT_TRUE(holder->peerWiredAtAwake);
}

TEST_F(GoodContent, TemplatesLoadOnceResolveTheirChainAndCopyTwice) {
    SceneObject* w1 = db.LoadTemplate("templates/Worker1.json");
    ASSERT_TRUE(w1);
    EXPECT_EQ(db.LoadTemplate("templates/Worker1.json"), w1);
    // A different spelling of the path must reach the same cache entry, or references to one
    // template would stop comparing equal.
    EXPECT_EQ(db.LoadTemplate("./templates//Worker1.json"), w1);
    // Templates live in a scene that is not running, which is why loading one wakes nothing.
    EXPECT_FALSE(w1->scene->running);
    EXPECT_TRUE(AwakeLog().empty());

    // Worker1 -> Worker2 -> Worker1 and Worker1 -> itself resolve to the cached roots.
    SceneObject* w2 = db.LoadTemplate("templates/Worker2.json");
    auto* h1 = w1->GetBehaviour<TestHolder>();
    EXPECT_EQ(h1->worker, w2);
    EXPECT_EQ(h1->self, w1);
    EXPECT_EQ(w2->GetBehaviour<TestHolder>()->worker, w1);
    // Two entries after three spellings and a reference cycle: nothing was loaded twice.
    EXPECT_EQ(db.CachedTemplateCount(), 2u);

    // The target scene is running, so each copy wakes as it is made.
    Scene world("world", true);
    SceneObject* a = Instantiate(*w1, world);
    SceneObject* b = Instantiate(*w1, world);
    ASSERT_NE(a, b);
    for (SceneObject* copy : {a, b}) {
        auto* h = copy->GetBehaviour<TestHolder>();
        EXPECT_EQ(copy->name, "Worker1");
        EXPECT_EQ(copy->id, "worker");
        EXPECT_EQ(copy->layer, 8);
        ASSERT_EQ(copy->transform.ChildCount(), 1);
        // References within the copied tree are redirected to the copy's own objects, while those
        // leading out of it are kept. A target still pointing into the template would let one copy
        // change what all the others share.
        EXPECT_EQ(h->target, copy->transform.GetChild(0)->gameObject); // inside the copy
        EXPECT_EQ(h->self, copy);
        EXPECT_EQ(h->worker, w2); // outside: the template
    }
    // One entry per copy, and none from the templates themselves.
    EXPECT_EQ(AwakeLog(), (std::vector<std::string>{"holder:worker", "holder:worker"}));
}

namespace {
// A part made in code, of a type the content cannot name.
struct UnnamedPart : TestPart {
    int x = 7;
    template <class V>
    void Fields(V& v) {
        v("x", x);
    }
};
} // namespace

// The model has a child with a behaviour, and a registered part ahead of the unregistered one. A
// copy that found the bad part only on reaching it would already have made something, so the empty
// world shows that the check comes first.
TEST(TemplateCopy, AnOwnedObjectOfAnUnregisteredTypeStopsTheCopyBeforeAnythingIsMade) {
    RegisterTestTypes();
    Scene models("models");
    SceneObject* model = models.CreateObject("model");
    models.CreateObject("child", &model->transform)->AddBehaviour<TestProbe>()->tag = "child";
    auto* holder = model->AddBehaviour<TestHolder>();
    holder->components.push_back(std::make_unique<TestCount>());
    holder->components.push_back(std::make_unique<UnnamedPart>());

    Scene world("world", true);
    AwakeLog().clear();
    EXPECT_THROW(Instantiate(*model, world), std::out_of_range);
    EXPECT_TRUE(world.Objects().empty());
    EXPECT_TRUE(world.Behaviours().empty());
    EXPECT_TRUE(AwakeLog().empty());

    // The dump still shows it, by its C++ name and without fields.
    const auto dump = DumpScene(models);
    const auto& parts = dump["objects"][0]["behaviours"][0]["components"];
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]["type"], "TestCount");
    // Equality covers the whole object, so an x of 7 written beside the type would fail here.
    EXPECT_EQ(parts[1], (nlohmann::ordered_json{{"type", "UnnamedPart"}}));
}
