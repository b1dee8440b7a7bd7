// The one reader of reflected fields: strict for content, lenient for the saved record.
#include "platform/scene/Scene.h"
#include "platform/scene/TypeRegistry.h"

#include <gtest/gtest.h>

#include <optional>

using namespace platform;

namespace {

// The default of 7 lets the tests tell an id left alone by {} from one that was read.
struct Spot {
    int id = 7;
    template <class V>
    void Fields(V& v) {
        v("id", id);
    }
};

struct Plan {
    // Fields named here refuse null references; extra is not named, so it may be null. Being named
    // does not make the member mandatory: texts without stops still read.
    static constexpr const char* requiredReferences[] = {"stops"};
    std::vector<SceneObject*> stops;
    SceneObject* extra = nullptr;
    std::optional<std::vector<Spot>> spots;
    int count = 3;
    template <class V>
    void Fields(V& v) {
        v("stops", stops);
        v("extra", extra);
        v("spots", spots);
        v("count", count);
    }
};

struct Reading {
    Scene scene{"s"};
    SceneObject* a = scene.CreateObject("a");
    ReadContext ctx;
    Reading(bool lenient) {
        ctx.file = "plan.json";
        ctx.lenient = lenient;
        // The lambda holds this, so a Reading has to stay where it was built. The id arrives
        // without the '#' written in the text.
        ctx.findObject = [this](const std::string& id) { return id == "a" ? a : nullptr; };
    }
    // The error message, or "" when the text read.
    std::string Read(const char* text, Plan& plan) {
        try {
            reflect::ReadFields(plan, nlohmann::json::parse(text), ctx);
            // Resolving is a step of its own after reading, and sits inside the try so that its
            // ContentError is returned as well.
            ctx.ResolveReferences();
        } catch (const ContentError& e) {
            return e.what();
        }
        return "";
    }
};

TEST(JsonFields, StrictAndLenientReadingDifferOnlyInUnknownMembers) {
    for (bool lenient : {false, true}) {
        SCOPED_TRACE(lenient ? "lenient" : "strict");
        Reading r(lenient);
        Plan plan;
        EXPECT_EQ(r.Read(R"({"stops": ["#a"], "extra": null, "spots": [{}, {"id": 2}]})", plan), "");
        EXPECT_EQ(plan.stops, std::vector<SceneObject*>{r.a});
        EXPECT_EQ(plan.count, 3) << "a missing member keeps its value";
        ASSERT_TRUE(plan.spots.has_value());
        ASSERT_EQ(plan.spots->size(), 2u);
        EXPECT_EQ((*plan.spots)[0].id, 7);
        EXPECT_EQ((*plan.spots)[1].id, 2);

        Plan other;
        const std::string error = r.Read(R"({"count": 1, "spots": [{"id": 1, "colour": 2}]})", other);
        // The path leads to the exact member, array index included, and only this unknown member
        // separates the two modes.
        EXPECT_EQ(error, lenient ? "" : "plan.json: /spots/0/colour: unknown field 'colour' for Spot");
        EXPECT_EQ(r.Read(R"({"count": "x"})", other), "plan.json: /count: expected an integer, found string");
        // std::optional allows the member to be missing, not to be null.
        EXPECT_EQ(r.Read(R"({"spots": null})", other), "plan.json: /spots: expected an array, found null");
    }
}

// The path names the null element, /stops/1, rather than the whole array.
TEST(JsonFields, NullIsRefusedOnlyWhereTheTypeRequiresAReference) {
    Reading r(false);
    Plan plan;
    EXPECT_EQ(r.Read(R"({"stops": ["#a", null]})", plan),
              "plan.json: /stops/1: expected a reference to a SceneObject, found null");
    EXPECT_EQ(r.Read(R"({"stops": [], "extra": null})", plan), "");
}

} // namespace
