#include "platform/ui/Text.h"

#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"

namespace platform {

bool Text::GetScreenRect(Rect& out) const {
    if (!gameObject) return false;
    const RectTransform* rt = gameObject->GetBehaviour<RectTransform>();
    if (!worldSpace) {
        if (!rt) return false;
        out = rt->GetScreenRect();
        return true;
    }
    Camera* camera = gameObject->scene ? Camera::main(*gameObject->scene) : Camera::main();
    if (!camera) return false;
    const glm::vec3 p = camera->WorldToScreenPoint(transform->GetPosition());
    if (!(p.z > 0.0f)) return false;
    glm::vec2 size(0.0f), pivot(0.5f);
    if (rt) {
        size = glm::abs(rt->sizeDelta * glm::vec2(transform->localScale)) * WorldScale();
        pivot = rt->pivot;
    }
    out = {p.x - pivot.x * size.x, p.y - pivot.y * size.y, size.x, size.y};
    return true;
}

float Text::WorldScale() const {
    if (!(referenceWidth > 0.0f) || Screen::width <= 0) return 1.0f;
    return static_cast<float>(Screen::width) / referenceWidth;
}

void ValueIO<TextAlignment>::Read(TextAlignment& value, const nlohmann::json& j, ReadContext& ctx) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (s == "left")
            value = TextAlignment::Left;
        else if (s == "center")
            value = TextAlignment::Center;
        else if (s == "right")
            value = TextAlignment::Right;
        else
            ctx.Fail("expected an alignment: \"left\", \"center\" or \"right\", found \"" + s + "\"");
        return;
    }
    int raw = 0;
    if (j.is_number_integer()) reflect::ReadInteger(raw, j, ctx);
    if (!j.is_number_integer() || raw < 0 || raw > 2)
        ctx.Fail("expected an alignment: \"left\", \"center\" or \"right\"");
    value = static_cast<TextAlignment>(raw);
}

nlohmann::ordered_json ValueIO<TextAlignment>::Write(const TextAlignment& value) {
    switch (value) {
    case TextAlignment::Center:
        return "center";
    case TextAlignment::Right:
        return "right";
    default:
        return "left";
    }
}

} // namespace platform
