/*
 * Feeds the asset database content it must refuse, and checks that every refusal arrives as a
 * ContentError naming the file, the JSON path of the faulty value and what was expected there.
 * Most tests walk a table: each row gets a database of its own, one load, and a comparison of the
 * caught error with the row. The rest is about what a failed load leaves behind: cached templates
 * and data assets, woken behaviours, layer names and the target frame rate. Layers, Time and the
 * awake log are shared by the whole process, so a test that depends on one sets it to a known
 * state first.
 */
#include "TestContentTypes.h"
#include "platform/EngineTypes.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/scene/Layers.h"
#include "platform/time/Time.h"
#include "shell/GameTypes.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace platform;
using namespace contenttest;
using ::testing::HasSubstr;

namespace {

// Picks the loader for a row. Scenes are asked for by bare name, as in "UnknownField", while
// templates and data assets are asked for by path with folder and extension.
enum class Kind { Scene, Template, Asset };

// One faulty load and the error it must give. File and path are compared whole, but the message
// only has to contain the expected text, so its wording around that part can change freely.
struct BadCase {
    Kind kind;
    const char* name; // scene name or asset path
    // The file to blame, which need not be the one asked for: loading the scene TwoRootTemplate
    // must blame templates/TwoRoots.json.
    const char* file;
    // Steps from the top of the JSON to the fault, with list positions counted from 0:
    // /objects/1/behaviours/0/bogus is the field bogus in the first behaviour of the second
    // object. It is empty when the fault lies with the file as a whole, such as a missing file or
    // invalid JSON.
    const char* path;
    const char* expected;
};

// A new row needs a fixture under the bad folder, unless the absent file or the path itself is the
// fault. Where two places clash, the path gives one and the text the other: DuplicateId blames
// /objects/2/id and mentions /objects/0 in the message.
const BadCase badCases[] = {
    {Kind::Scene, "UnknownBehaviour", "scenes/UnknownBehaviour.json", "/objects/0/behaviours/1/type",
     "unknown behaviour type 'NoSuchBehaviour'"},
    {Kind::Scene, "UnknownField", "scenes/UnknownField.json", "/objects/1/behaviours/0/bogus",
     "unknown field 'bogus' for TestHolder"},
    {Kind::Scene, "UnknownObjectField", "scenes/UnknownObjectField.json", "/objects/0/colour",
     "unknown field 'colour'"},
    {Kind::Scene, "WrongType", "scenes/WrongType.json", "/objects/0/behaviours/0/count",
     "expected an integer, found string"},
    {Kind::Scene, "OutOfRange", "scenes/OutOfRange.json", "/objects/0/behaviours/0/count",
     "no larger than 2147483647"},
    {Kind::Scene, "FloatOutOfRange", "scenes/FloatOutOfRange.json", "/objects/0/position/1",
     "range of float"},
    {Kind::Scene, "BadQuaternion", "scenes/BadQuaternion.json", "/objects/0/rotation", "[0, 0, 0, 0]"},
    {Kind::Scene, "MissingId", "scenes/MissingId.json", "/objects/0/behaviours/0/target",
     "reference to nothing: no object with id 'ghost'"},
    {Kind::Scene, "MissingBehaviour", "scenes/MissingBehaviour.json", "/objects/1/behaviours/0/peer",
     "expected a TestHolder on '#plain'"},
    {Kind::Scene, "ParentCycle", "scenes/ParentCycle.json", "/objects/1/parent",
     "parent cycle a -> b -> c -> a"},
    {Kind::Scene, "SelfParent", "scenes/SelfParent.json", "/objects/0/parent", "parent cycle a -> a"},
    {Kind::Scene, "UnknownParent", "scenes/UnknownParent.json", "/objects/1/parent",
     "no object with id 'nobody'"},
    {Kind::Scene, "DuplicateId", "scenes/DuplicateId.json", "/objects/2/id",
     "duplicate id 'a' (also /objects/0)"},
    {Kind::Scene, "DuplicateKey", "scenes/DuplicateKey.json", "/objects/1/behaviours/0/count",
     "duplicate key 'count'"},
    {Kind::Scene, "DuplicateObjectKey", "scenes/DuplicateObjectKey.json", "/objects/0/position",
     "duplicate key 'position'"},
    {Kind::Scene, "NoId", "scenes/NoId.json", "/objects/0", "expected an \"id\" string"},
    {Kind::Scene, "NotAList", "scenes/NotAList.json", "/objects",
     "expected a list of scene objects, found object"},
    {Kind::Scene, "DoesNotExist", "scenes/DoesNotExist.json", "", "no file 'scenes/DoesNotExist.json'"},
    {Kind::Scene, "InvalidJson", "scenes/InvalidJson.json", "",
     "invalid JSON: parse error at line 3, column"},
    {Kind::Scene, "UnknownLayer", "scenes/UnknownLayer.json", "/objects/0/layer", "unknown layer 'Nowhere'"},
    {Kind::Scene, "LayerOutOfRange", "scenes/LayerOutOfRange.json", "/objects/0/layer",
     "from 0 to 31, found 32"},
    {Kind::Scene, "ComponentField", "scenes/ComponentField.json", "/objects/3/behaviours/1/components/0/ID",
     "expected an integer, found string"},
    {Kind::Scene, "UnknownComponent", "scenes/UnknownComponent.json",
     "/objects/0/behaviours/0/components/1/type", "unknown type 'NoSuchPart'"},
    // References to other files: a bad reference is the referencing field's fault...
    {Kind::Scene, "WrongAssetKind", "scenes/WrongAssetKind.json", "/objects/0/behaviours/0/tuning",
     "expected a TestTuning asset, but 'data/Other.json' is another kind"},
    {Kind::Scene, "TemplateAsAsset", "scenes/TemplateAsAsset.json", "/objects/0/behaviours/0/tuning",
     "'templates/Good.json' is a scene or template file"},
    {Kind::Scene, "CurveWrongKind", "scenes/CurveWrongKind.json", "/objects/0/behaviours/0/easeByPath",
     "expected an AnimationCurve asset"},
    {Kind::Scene, "MissingTemplate", "scenes/MissingTemplate.json", "/objects/0/behaviours/0/worker",
     "no file 'templates/Nope.json'"},
    {Kind::Scene, "EscapingPath", "scenes/EscapingPath.json", "/objects/0/behaviours/0/worker",
     "without '..'"},
    {Kind::Scene, "AbsolutePath", "scenes/AbsolutePath.json", "/objects/0/behaviours/0/worker",
     "absolute path '/etc/passwd'"},
    // ...while a fault inside the referenced file names that file.
    {Kind::Scene, "TwoRootTemplate", "templates/TwoRoots.json", "/objects", "exactly one root object"},
    {Kind::Scene, "BadNestedTemplate", "templates/UnknownField.json", "/objects/0/behaviours/0/speed",
     "unknown field 'speed'"},
    {Kind::Scene, "../good/scenes/Level", "scenes/../good/scenes/Level.json", "", "without '..'"},
    {Kind::Template, "templates/TwoRoots.json", "templates/TwoRoots.json", "/objects", "found 2"},
    {Kind::Template, "data/Other.json", "data/Other.json", "", "is a data asset file"},
    {Kind::Template, "/abs/Worker.json", "/abs/Worker.json", "", "absolute path"},
    {Kind::Asset, "data/UnknownType.json", "data/UnknownType.json", "/type",
     "unknown data asset type 'NoSuchData'"},
    {Kind::Asset, "data/InFileReference.json", "data/InFileReference.json", "/worker", "holds no objects"},
    {Kind::Asset, "templates/Good.json", "templates/Good.json", "", "is a scene or template file"},
};

} // namespace

TEST(ContentErrors, EachBadFileStopsWithOneLineNamingFileAndPath) {
    // Type names in the JSON are looked up in the registries, so the types must be there before
    // the first load; otherwise rows about a field would stop earlier at an unknown type.
    RegisterTestTypes();
    // Another test names layer 10, and the rows on layers depend on which names exist.
    Layers::ResetToDefaults();
    for (const BadCase& c : badCases) {
        // All rows fail on the same source lines, so the trace is what tells which row went wrong.
        SCOPED_TRACE(c.name);
        // A new database for each row makes the cache counts below speak of this load alone.
        AssetDatabase db(fixtures + "/bad");
        AwakeLog().clear();
        try {
            // A row has one kind, so exactly one of these three loads runs.
            if (c.kind == Kind::Scene) db.LoadScene(c.name);
            if (c.kind == Kind::Template) db.LoadTemplate(c.name);
            if (c.kind == Kind::Asset) db.LoadDataAsset(c.name);
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining rows are still tried.
            ADD_FAILURE() << "loaded without an error";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file, c.file);
            EXPECT_EQ(e.path, c.path);
            EXPECT_THAT(e.expected, HasSubstr(c.expected));
            // The error is meant to be printed as a single line, even where it carries the
            // parser's own message, as InvalidJson does.
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << e.what();
        }
        // Nothing of the failed load is kept or woken.
        EXPECT_EQ(db.CachedTemplateCount(), 0u);
        EXPECT_EQ(db.CachedDataAssetCount(), 0u);
        EXPECT_TRUE(AwakeLog().empty());
    }
}

// Values the reader takes but the game cannot play with: each stops the load, where it used to
// crash the navigation build, end the game at the first worker placed, or pay for a lock.
TEST(ContentErrors, GameContentThePlayCannotUseStopsTheLoadNamingFileAndField) {
    // These rows use the engine's and the game's own types, such as BoxCollider, so the small test
    // types are not enough here.
    RegisterEngineTypes();
    RegisterGameTypes();
    Layers::ResetToDefaults();
    // The name must be given after the reset. The first row expects the message to quote 'Ground',
    // and the scene written below refers to the layer by that name.
    Layers::SetName(10, "Ground");
    const BadCase cases[] = {
        {Kind::Scene, "WalkableNoWidth", "scenes/WalkableNoWidth.json", "/objects/1/behaviours/0/size",
         "a width (x) and a length (z) above 0 on the walkable layer 'Ground'"},
        {Kind::Scene, "SlotWithoutSpot", "scenes/SlotWithoutSpot.json",
         "/objects/0/behaviours/0/components/0/characterWorkingSpots/1/spotTransform",
         "expected a value (the field is required), found none"},
        {Kind::Scene, "CarrierWithoutStartSpot", "scenes/CarrierWithoutStartSpot.json",
         "/objects/0/behaviours/0/components/1/startSpot", "found null"},
        {Kind::Scene, "NegativeLockPrice", "scenes/NegativeLockPrice.json",
         "/objects/0/behaviours/0/components/0/requireMoney", "expected a price of 0 or more, found -300"},
    };
    // Every row here is a scene, so the kind is not looked at.
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        AssetDatabase db(fixtures + "/bad");
        try {
            db.LoadScene(c.name);
            ADD_FAILURE() << "loaded without an error";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file, c.file);
            EXPECT_EQ(e.path, c.path);
            EXPECT_THAT(e.expected, HasSubstr(c.expected));
        }
    }
    // The same box is fine off the walkable layer, or as a trigger.
    const support::TempFolder dir{"thin"};
    // LoadScene("Thin") reads scenes/Thin.json under the database's root, so the subfolder has to
    // exist before the file is written.
    std::filesystem::create_directories(dir / "scenes");
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // database opens the file.
    std::ofstream(dir / "scenes" / "Thin.json")
        << R"({"objects": [{"id": "a", "behaviours": [{"type": "BoxCollider", "size": [0, 1, 8]}]},)"
           R"( {"id": "b", "layer": "Ground", "behaviours": [{"type": "BoxCollider", "size": [0, 1, 8],)"
           R"( "isTrigger": true}]}]})";
    AssetDatabase db(dir.Path());
    // Both boxes have a width of 0, the value refused above, and each is accepted for its own
    // reason: "a" names no layer, and "b" is on Ground but is a trigger.
    EXPECT_NO_THROW(db.LoadScene("Thin"));
    // Takes the name Ground off layer 10 again, so that tests run later in the same process start
    // from the default layers.
    Layers::ResetToDefaults();
}

// A load counts as a whole: if it fails, whatever it read on the way is dropped too, while entries
// from earlier successful loads stay and keep their addresses.
TEST(ContentErrors, AFailedLoadKeepsNothingItReadButKeepsWhatWasCachedBefore) {
    RegisterTestTypes();
    // One database serves the whole test on purpose, since the question is what its caches hold
    // from one load to the next.
    AssetDatabase db(fixtures + "/bad");

    // FailsLater pulls in a good template and a good asset, then fails on its own last reference.
    EXPECT_THROW(db.LoadTemplate("templates/FailsLater.json"), ContentError);
    // Neither the failed template nor the good files it pulled in may stay, though those were read
    // without error.
    EXPECT_FALSE(db.IsTemplateCached("templates/FailsLater.json"));
    EXPECT_FALSE(db.IsTemplateCached("templates/Good.json"));
    EXPECT_FALSE(db.IsDataAssetCached("data/Good.json"));

    SceneObject* good = db.LoadTemplate("templates/Good.json");
    EXPECT_THROW(db.LoadTemplate("templates/FailsLater.json"), ContentError);
    // The same pointer shows that the failed load neither threw the cached template away nor
    // replaced it, so pointers handed out earlier still hold.
    EXPECT_EQ(db.LoadTemplate("templates/Good.json"), good);
    // The one entry is templates/Good.json; a count of 2 would mean the failed template had
    // slipped in.
    EXPECT_EQ(db.CachedTemplateCount(), 1u);

    // A scene that fails after building some behaviours wakes none of them.
    AwakeLog().clear();
    EXPECT_THROW(db.LoadScene("FailsAfterTemplate"), ContentError);
    EXPECT_TRUE(AwakeLog().empty());
    EXPECT_FALSE(db.IsDataAssetCached("data/Good.json"));
}

// Puts very deep or very long values where a short one belongs. The reader has to refuse them by
// their kind, without walking into them recursively or quoting them in the message.
TEST(ContentErrors, DeeplyNestedOrHugeValuesGiveAShortErrorNotACrash) {
    namespace fs = std::filesystem;
    RegisterTestTypes();
    const support::TempFolder dir{"hostile"};
    fs::create_directories(dir / "scenes");
    // Well-formed JSON of 200000 lists inside each other. Code that calls itself once for each
    // level could run out of stack on it, whether while parsing, copying or printing.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    // The wide counterpart: one flat list of 100001 numbers, about 600 kB of text. The closing 0
    // is there so that the list does not end in a comma, which would make it invalid JSON.
    std::string huge = "[";
    for (int i = 0; i < 100000; ++i)
        huge += "12345,";
    huge += "0]";
    struct Case {
        std::string text;
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"objects": [{"id": )" + deep + "}]}", "/objects/0/id", "found array"},
        {R"({"objects": [{"id": "a", "parent": )" + huge + "}]}", "/objects/0/parent", "found array"},
        {R"({"objects": [{"id": "a", "behaviours": [{"type": )" + deep + "}]}]}",
         "/objects/0/behaviours/0/type", "found array"},
        // "enabled" next to a hostile field: the behaviour is read without copying its JSON.
        {R"({"objects": [{"id": "a", "behaviours": [{"type": "TestHolder", "enabled": true, "count": )" +
             deep + "}]}]}",
         "/objects/0/behaviours/0/count", "expected an integer, found array"},
    };
    // Only the path and the message are compared, because every row goes through the same file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Opening the stream empties the file left by the previous row, and the end of the
        // statement closes it before the load.
        std::ofstream(dir / "scenes" / "Hostile.json") << c.text;
        AssetDatabase db(dir.Path());
        try {
            db.LoadScene("Hostile");
            ADD_FAILURE() << "loaded without an error";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.path, c.path);
            EXPECT_THAT(e.expected, HasSubstr(c.expected));
            // The faulty values are 400000 characters or longer, so a message that quoted one
            // would be far over this limit.
            EXPECT_LT(std::string(e.what()).size(), 300u);
        }
    }
}

// A project file is applied whole or not at all: when one entry is refused, the valid ones beside
// it must not take effect either.
TEST(ContentErrors, BadProjectFileChangesNoLayer) {
    namespace fs = std::filesystem;
    const support::TempFolder dir{"project"};
    struct Case {
        const char* text;
        const char* path;
        const char* expected;
    };
    // In the first row both layers ask for one name, and the error is placed at layer 8 and
    // mentions 9. The second row clashes with a built-in name instead. "08" is refused like 32,
    // although as a number it would be in range.
    const Case cases[] = {
        {R"({"layers": {"8": "Same", "9": "Same"}})", "/layers/8", "'Same' is also layer 9"},
        {R"({"layers": {"8": "Default"}})", "/layers/8", "'Default' is also layer 0"},
        {R"({"layers": {"32": "Far"}})", "/layers/32", "from 0 to 31"},
        {R"({"layers": {"08": "Padded"}})", "/layers/08", "from 0 to 31"},
        {R"({"layers": {"8": 8}})", "/layers/8", "expected a layer name"},
        {R"({"targetFrameRate": 0})", "/targetFrameRate", "positive frame rate"},
        {R"({"targetFrameRate": "fast"})", "/targetFrameRate", "expected an integer"},
        {R"({"tags": []})", "/tags", "unknown field 'tags'"},
    };
    Layers::ResetToDefaults();
    // A value that differs from anything in the rows, so that a frame rate taken from a refused
    // file would show.
    Time::targetFrameRate = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(dir / "project.json") << c.text;
        AssetDatabase db(dir.Path());
        try {
            db.LoadProject();
            ADD_FAILURE() << "loaded without an error";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file, "project.json");
            EXPECT_EQ(e.path, c.path);
            EXPECT_THAT(e.expected, HasSubstr(c.expected));
        }
        // Nothing is reset between rows, so these checks also catch a change left by an earlier
        // one. The first row is the telling one: layer 8 must not be named before layer 9 has been
        // looked at. NameToLayer gives -1 for a name no layer has.
        EXPECT_EQ(Layers::LayerToName(8), "");
        EXPECT_EQ(Layers::NameToLayer("Same"), -1);
        EXPECT_EQ(Time::targetFrameRate, -1);
    }
}
