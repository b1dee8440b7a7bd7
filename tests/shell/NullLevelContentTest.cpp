/*
 * Loads a fixture scene whose second level reference is null and checks that loading throws a
 * ContentError with the file, the JSON path down to index 1 and the expectation, after both sets
 * of types are registered.
 */
#include "platform/EngineTypes.h"
#include "platform/assets/AssetDatabase.h"
#include "shell/GameTypes.h"

#include <gtest/gtest.h>

namespace {

TEST(SceneContent, ANullLevelIsAContentErrorNamingTheFileAndPath) {
    platform::RegisterEngineTypes();
    RegisterGameTypes();
    platform::AssetDatabase assets(std::filesystem::path(MERGEWOOD_FIXTURES) / "shell" / "boot");
    try {
        assets.LoadScene("NullLevel");
        FAIL() << "a null level loaded";
    } catch (const platform::ContentError& e) {
        EXPECT_EQ(e.file, "scenes/NullLevel.json");
        EXPECT_EQ(e.path, "/objects/0/behaviours/0/gameStat/levels/1");
        EXPECT_EQ(e.expected, "expected a reference to a Level, found null");
    }
}

} // namespace
