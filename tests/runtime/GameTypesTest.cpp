/*
 * Checks that animator and renderer fields can be filled from JSON and stay correct when an object
 * is copied. Read looks up a type's reader in the registry, lets it fill the behaviour and then
 * resolves the object names it met. The test reads two components and a BreakMaterial that point
 * at a child object, then instantiates the root and compares pointers on the copy with the copy's
 * own child.
 */
#include "shell/GameTypes.h"
#include "characters/CharacterComponent.h"
#include "core/EntityComponent.h"
#include "platform/animation/Animator.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/scene/TypeRegistry.h"
#include "production/BreakMaterial.h"
#include "production/BuildingComponent.h"
#include "support/LevelFixture.h"

#include <gtest/gtest.h>

using namespace Tamsel;

namespace {

// Reads a behaviour's JSON the way the content loader does, "#id" naming objects of `scene`.
void Read(const char* type, platform::SceneBehaviour& behaviour, const char* text, platform::Scene& scene) {
    platform::ReadContext ctx;
    ctx.file = "level.json";
    ctx.findObject = [&](const std::string& id) { return scene.Find(id); };
    platform::BehaviourRegistry::Find(type)->read(behaviour, nlohmann::json::parse(text), ctx);
    // References can be settled only after the read has met them, so the fields are ready to use
    // once this call returns.
    ctx.ResolveReferences();
}

} // namespace

// The animators and renderers of workers, buildings and breakable objects come from content and
// follow a template copy to the copy's own.
TEST(GameTypes, AnimatorAndRendererFieldsAreContent) {
    // Registration has to come first, because Read finds the reader by type name.
    support::RegisterTypes();
    platform::Scene scene("level", true);
    platform::SceneObject* root = scene.CreateObject("worker");
    platform::SceneObject* model = scene.CreateObject("model", &root->transform);
    auto* animator = model->AddBehaviour<platform::Animator>();
    auto* renderer = model->AddBehaviour<platform::MeshRenderer>();

    auto* holder = root->AddBehaviour<EntityComponent>();
    Read("EntityComponent", *holder, R"({"components": [
        {"type": "CharacterComponent", "renderer": "#model", "animator": "#model"},
        {"type": "BuildingComponent", "animator": "#model"}]})",
         scene);
    auto* breakable = root->AddBehaviour<BreakMaterial>();
    Read("BreakMaterial", *breakable, R"({"animator": "#model"})", scene);

    auto* character = holder->FindComponent<CharacterComponent>();
    auto* building = holder->FindComponent<BuildingComponent>();
    ASSERT_TRUE(character && building);
    // The same "#model" serves both fields: each receives the behaviour of its own type from the
    // named object.
    EXPECT_EQ(character->renderer, renderer);
    EXPECT_EQ(character->animator, animator);
    EXPECT_EQ(building->animator, animator);
    EXPECT_EQ(breakable->animator, animator);

    platform::SceneObject* copy = platform::Instantiate(*root, scene);
    platform::SceneObject* copyModel = copy->transform.Find("model")->gameObject;
    auto* copyCharacter = copy->GetBehaviour<EntityComponent>()->FindComponent<CharacterComponent>();
    // Were the pointers copied as they stand, the copy would drive the animator of the original.
    EXPECT_EQ(copyCharacter->animator, copyModel->GetBehaviour<platform::Animator>());
    EXPECT_EQ(copyCharacter->renderer, copyModel->GetBehaviour<platform::MeshRenderer>());
    EXPECT_EQ(copy->GetBehaviour<BreakMaterial>()->animator, copyModel->GetBehaviour<platform::Animator>());
}
