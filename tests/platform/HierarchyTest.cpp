// The parent chain and what depends on it: active in hierarchy and waking, for deep chains loaded
// from a file and for changes made while the scene runs.
#include "platform/assets/AssetDatabase.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TypeRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform;

namespace {

// Counts its Awake calls, so a test can tell woken once from never or twice.
struct Waker : SceneBehaviour {
    void Awake() override { ++woken; }
    int woken = 0;
    template <class V>
    void Fields(V&) {}
};

class Hierarchy : public ::testing::Test {
protected:
    fs::path folder;
    void SetUp() override {
        // The chain files name this type, so it must be registered before a scene is loaded.
        BehaviourRegistry::Register<Waker>("Waker");
        // The process id keeps test runs at the same time out of each other's folder.
        folder = fs::temp_directory_path() / ("mergewood-hierarchy-" + std::to_string(::getpid()));
        // An ofstream doesn't create folders, so the one for scenes has to exist before
        // WriteChain.
        fs::create_directories(folder / "scenes");
    }
    void TearDown() override { fs::remove_all(folder); }

    // A chain o0 <- o1 <- ... with o<inactive> switched off, listed root first or leaf first.
    void WriteChain(int depth, int inactive, bool leafFirst) {
        std::ofstream out(folder / "scenes" / "Chain.json");
        out << "{\"objects\": [\n";
        for (int n = 0; n < depth; ++n) {
            // Leaf first with depth 3 gives 2, 1, 0, so an object names a parent that the file
            // lists only later.
            const int i = leafFirst ? depth - 1 - n : n;
            out << (n ? ",\n" : "") << "{\"id\": \"o" << i << "\", \"position\": [0, 1, 0]";
            if (i > 0) out << ", \"parent\": \"o" << i - 1 << "\"";
            if (i == inactive) out << ", \"active\": false";
            out << ", \"behaviours\": [{\"type\": \"Waker\"}]}";
        }
        out << "\n]}\n";
    }
};

TEST_F(Hierarchy, ADeepChainLoadsWithItsLinksActiveFlagsPoseAndWaking) {
    // o0 to o1999 load active; o2000 is off and takes o2001 to o2999 with it.
    const int depth = 3000, inactive = 2000;
    for (bool leafFirst : {false, true}) {
        SCOPED_TRACE(leafFirst ? "leaf first" : "root first");
        WriteChain(depth, inactive, leafFirst);
        AssetDatabase assets(folder);
        auto scene = assets.LoadScene("Chain");
        // Parents listed after their children must still be linked, or each unlinked object would
        // count as a root.
        ASSERT_EQ(scene->Roots().size(), 1u);
        for (int i = 0; i < depth; ++i) {
            const SceneObject* o = scene->Find("o" + std::to_string(i));
            ASSERT_NE(o, nullptr);
            // Only the last object, o2999, has no child.
            ASSERT_EQ(o->transform.ChildCount(), i + 1 < depth ? 1 : 0) << i;
            if (i > 0) {
                ASSERT_EQ(o->transform.parent->gameObject->name, "o" + std::to_string(i - 1));
            }
            ASSERT_EQ(o->ActiveInHierarchy(), i < inactive) << i;
            ASSERT_EQ(o->GetBehaviour<Waker>()->woken, i < inactive ? 1 : 0) << i;
        }
        // Each object sits 1 above its parent, so 3000 steps add up to 3000.
        EXPECT_FLOAT_EQ(scene->Find("o2999")->transform.GetPosition().y, 3000.0f);

        // Switching the object back on wakes the whole rest of the chain, once.
        scene->Find("o2000")->SetActive(true);
        EXPECT_TRUE(scene->Find("o2999")->ActiveInHierarchy());
        EXPECT_EQ(scene->Find("o2999")->GetBehaviour<Waker>()->woken, 1);
        // o0 was active from the start and must not be woken a second time.
        EXPECT_EQ(scene->Find("o0")->GetBehaviour<Waker>()->woken, 1);
    }
}

TEST_F(Hierarchy, ActiveInHierarchyFollowsEveryChangeOfFlagOrParent) {
    Scene scene("s", true);
    SceneObject* a = scene.CreateObject("a");
    SceneObject* b = scene.CreateObject("b", &a->transform);
    SceneObject* c = scene.CreateObject("c", &b->transform);
    SceneObject* off = scene.CreateObject("off");
    off->SetActive(false);
    // Both flags go off, so switching c on again changes its own flag but not what the hierarchy
    // shows.
    c->SetActive(false);
    b->SetActive(false);
    c->SetActive(true); // still below an inactive parent
    EXPECT_FALSE(c->ActiveInHierarchy());
    b->SetActive(true);
    EXPECT_TRUE(c->ActiveInHierarchy());

    // c isn't touched itself: it goes inactive through b, whose new parent is off.
    b->transform.SetParent(&off->transform, false);
    EXPECT_FALSE(b->ActiveInHierarchy());
    EXPECT_FALSE(c->ActiveInHierarchy());
    EXPECT_TRUE(a->ActiveInHierarchy());
    off->SetActive(true);
    EXPECT_TRUE(c->ActiveInHierarchy());
    off->SetActive(false);
    // off stays inactive, so c comes back only because b leaves it for the root.
    b->transform.SetParent(nullptr, true);
    EXPECT_TRUE(c->ActiveInHierarchy());

    // Cycles are still refused, with or without children in between.
    EXPECT_THROW(b->transform.SetParent(&c->transform), std::invalid_argument);
    EXPECT_THROW(c->transform.SetParent(&c->transform), std::invalid_argument);
}

} // namespace
