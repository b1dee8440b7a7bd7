#pragma once

#include "input/MultiPlatformTouchUtils.h"
#include "input/TouchSystem.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/LevelFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using platform::Input;
using platform::InputEvent;
using Lines = std::vector<std::string>;

// A master system over a touch system (and what AddSystems adds), on a 540 x 960 screen with a
// 200 x 100 button at the centre (170..370 x 430..530). Every touch event is written to `log` as
// "name x,y,z".
class TouchFixture : public support::LevelFixture {
protected:
    TouchSystem* touch = nullptr;
    Lines log;
    int pointer = InputEvent::mousePointer; // the mouse on desktop, finger 0 on a device
    int savedWidth = platform::Screen::width, savedHeight = platform::Screen::height;

    static constexpr glm::vec2 onButton{250, 480};

    void SetUp() override {
        Input::Reset();
        MultiPlatformTouchUtils::Reset();
        platform::Screen::SetSize(540, 960);
        scene.CreateObject("EventSystem")->AddBehaviour<platform::EventSystem>();
        platform::SceneObject* canvas = scene.CreateObject("Canvas");
        canvas->AddBehaviour<platform::Canvas>();
        canvas->AddBehaviour<platform::RectTransform>();
        platform::SceneObject* b = scene.CreateObject("Button", &canvas->transform);
        b->AddBehaviour<platform::RectTransform>()->sizeDelta = {200, 100};
        b->AddBehaviour<platform::Image>();
        b->AddBehaviour<platform::Button>();
        Restart(true);
    }
    void TearDown() override {
        LevelFixture::TearDown();
        Input::Reset();
        MultiPlatformTouchUtils::Reset();
        platform::Screen::SetSize(savedWidth, savedHeight);
    }

    // A fresh touch system and fresh input, on the desktop (mouse) or the device (finger) path.
    void Restart(bool desktop) {
        master.reset();
        Input::Reset();
        Input::mouseStandsInForTouch = desktop;
        pointer = desktop ? InputEvent::mousePointer : 0;
        MultiPlatformTouchUtils::Reset();
        support::Systems systems;
        systems.push_back(std::make_unique<TouchSystem>());
        AddSystems(systems);
        Build(std::move(systems));
        touch = &System<TouchSystem>();
        auto& e = Events();
        Record(e.onOneTouchBegin, "begin");
        Record(e.onOneTouchMove, "move");
        Record(e.onOneTouchStayed, "stayed");
        Record(e.onOneTouchEnded, "ended");
        Record(e.onOneTouchCanceled, "canceled");
        Record(e.onDoubleTouch, "double");
        Record(e.onLongTouchBegin, "long");
    }

    // A derived fixture's systems, run after the touch system as in the game.
    virtual void AddSystems(support::Systems&) {}

    void Record(Tamsel::Event<glm::vec3>& event, std::string name) {
        event += [this, name](glm::vec3 p) { log.push_back(name + " " + Text(p)); };
    }
    static std::string Text(glm::vec3 p) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%g,%g,%g", p.x, p.y, p.z);
        return buffer;
    }

    InputEvent Down(glm::vec2 p) const { return InputEvent::Down(pointer, p); }
    InputEvent Move(glm::vec2 p) const { return InputEvent::Move(pointer, p); }
    InputEvent Up(glm::vec2 p) const { return InputEvent::Up(pointer, p); }

    // One frame: queue the events, read input, update the master system. Returns what it raised.
    Lines Frame(std::vector<InputEvent> events = {}, float dt = 1.0f / 60.0f) {
        log.clear();
        for (auto& e : events)
            Input::Queue(e);
        Input::BeginFrame();
        master->OnUpdate(dt);
        return log;
    }
};
