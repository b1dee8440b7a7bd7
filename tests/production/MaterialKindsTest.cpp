// The content form of a material kind: a name of the kind table or its number.
#include "production/MaterialComponent.h"
#include "production/MaterialType.h"

#include "core/EntityComponent.h"
#include "platform/EngineTypes.h"
#include "platform/assets/ContentError.h"
#include "platform/assets/JsonFields.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TypeRegistry.h"
#include "shell/GameTypes.h"
#include "support/ContentRead.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace {

// A material template's component as the content loader reads it.
MaterialType ReadMaterialType(const std::string& value) {
    // The value is JSON text, so a string must bring its own quotes while a number or a boolean
    // goes in bare.
    return support::ReadComponentField("templates/Ore.json", "MaterialComponent", "materialType", value,
                                       &MaterialComponent::materialType);
}

TEST(MaterialKinds, ContentNamesAKindByItsNameOrItsNumberAndNothingElse) {
    platform::RegisterEngineTypes();
    RegisterGameTypes();
    EXPECT_EQ(ReadMaterialType("0"), MaterialType::wood); // the shipped content's form
    EXPECT_EQ(ReadMaterialType("2"), MaterialType::mining);
    EXPECT_EQ(ReadMaterialType("3"), MaterialType::clay); // numbers a saved record keeps
    EXPECT_EQ(ReadMaterialType("4"), MaterialType::crystal);
    // Quoting the name makes it a JSON string, so wood is read from "wood" with the quotes
    // included.
    for (const MaterialKind& kind : materialKinds)
        EXPECT_EQ(ReadMaterialType("\"" + std::string(kind.name) + "\""), kind.type) << kind.name;

    // Numbers start at 0, so the table's size is the first one past its end: with the five kinds
    // wood to crystal that is 5.
    const std::string past = std::to_string(materialKinds.size());
    for (const std::string& bad : {past, std::string("-1"), std::string("\"noSuchKind\""),
                                   std::string("\"Wood\""), std::string("true"), std::string("1.5")}) {
        SCOPED_TRACE(bad);
        try {
            ReadMaterialType(bad);
            // Reached only when the read throws nothing; an exception of another type leaves the
            // loop and fails the test as well.
            ADD_FAILURE() << "read as a material type";
        } catch (const platform::ContentError& e) {
            EXPECT_EQ(e.file, "templates/Ore.json");
            EXPECT_EQ(e.path, "/components/0/materialType");
            // The closing parenthesis is part of the match, so a kind added to the message's list
            // needs adding here too.
            EXPECT_THAT(e.expected, ::testing::HasSubstr(
                                        "expected a material type (\"wood\", \"rock\", \"mining\", \"clay\", "
                                        "\"crystal\")"));
        }
    }
}

} // namespace
