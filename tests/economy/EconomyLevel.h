#pragma once

#include "game/ResourcesData.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "shell/Singleton.h"

#include <memory>

// What the economy's suites add to a tiny level (Base: support::LevelFixture or one made from
// it): `resources` and a saved record handed to the systems, a main camera at z -10 looking along
// +z whose taps reach 100 units into `touchLayer`, and the game's number units. The test sets the
// curves it needs in `resources`. The record is a fresh Singleton's, which plays the shell's part
// (it commits to Singleton::store when the test sets one); it goes after Base's teardown.
template <class Base>
class EconomyLevel : public Base {
protected:
    static constexpr int touchLayer = 8;
    ResourcesData resources;

    void SetUp() override {
        Base::SetUp();
        Singleton::instance = std::make_unique<Singleton>();
        this->stat.resourceData = &resources;
        this->stat.saveData = &Singleton::instance->saveData;
        this->stat.onSaveRecord = [] { Singleton::instance->Save(); };
        platform::SceneObject* camera = this->scene.CreateObject("Main Camera");
        camera->transform.localPosition = {0.0f, 0.0f, -10.0f};
        this->stat.mainCamera = camera->template AddBehaviour<platform::Camera>();
        this->stat.maxCastDistance = 100.0f;
        this->stat.touchableLayerMask.value = 1 << touchLayer;
        this->stat.numberUnits = {"K", "M", "B", "T"};
    }
    void TearDown() override {
        Base::TearDown();
        Singleton::instance.reset();
    }
};
