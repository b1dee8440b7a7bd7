#include "tools/ToolTypes.h"

// The registry's readers and writers walk the fields, so each type a field points to is whole here.
#include "platform/animation/AnimationClip.h"
#include "platform/render/ComputeShader.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "tools/AnimationClipTextureBaker.h"
#include "tools/AnimationTextureBaker.h"
#include "tools/AnimatorTextureBaker.h"
#include "tools/BoneTest.h"
#include "tools/CameraDepthTextureMode.h"
#include "tools/CollisionHandler.h"
#include "tools/GameClearUI.h"
#include "tools/GameOverUI.h"
#include "tools/GrayScaleEffect.h"
#include "tools/SafeAreaFixer.h"
#include "tools/ScreenShot.h"
#include "tools/SplineMeshComponent.h"
#include "tools/TriggerHandler.h"

void RegisterToolTypes() {
    using platform::BehaviourRegistry;
    BehaviourRegistry::Register<ScreenShot>("ScreenShot");
    BehaviourRegistry::Register<GrayScaleEffect>("GrayScaleEffect");
    BehaviourRegistry::Register<CameraDepthTextureMode>("CameraDepthTextureMode");
    BehaviourRegistry::Register<CommonTamselHC::UI::SafeAreaFixer>("SafeAreaFixer");
    BehaviourRegistry::Register<BoneTest>("BoneTest");
    // Their entity and callback are wired by code at run time; content names only the type.
    BehaviourRegistry::Register<TriggerHandler>("TriggerHandler");
    BehaviourRegistry::Register<CollisionHandler>("CollisionHandler");
    BehaviourRegistry::Register<GameClearUI>("GameClearUI");
    BehaviourRegistry::Register<GameOverUI>("GameOverUI");
    BehaviourRegistry::Register<AnimationTextureBaker>("AnimationTextureBaker");
    BehaviourRegistry::Register<AnimatorTextureBaker>("AnimatorTextureBaker");
    BehaviourRegistry::Register<AnimationClipTextureBaker>("AnimationClipTextureBaker");
    BehaviourRegistry::Register<SplineMeshComponent>("SplineMeshComponent");
}
