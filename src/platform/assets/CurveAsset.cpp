/*
 * Reads a curve from inline keys or from a curve asset named by path, and writes it inline, so the
 * path is not kept in the output.
 */
#include "platform/assets/CurveAsset.h"

#include "platform/assets/JsonFields.h"
#include "platform/scene/TypeRegistry.h"

namespace platform {

void ValueIO<AnimationCurve>::Read(AnimationCurve& curve, const nlohmann::json& j, ReadContext& ctx) {
    if (j.is_string()) {
        const std::string ref = j.get<std::string>();
        if (ref.empty() || ref[0] == '#') ctx.Fail("expected the path of a curve asset, found '" + ref + "'");
        if (!ctx.assets) ctx.Fail("asset references are not allowed here");
        // A curve file holds keys only, so it can be read at once without waiting for references.
        auto* asset = dynamic_cast<CurveAsset*>(ctx.assets->LoadDataAsset(ref));
        if (!asset) ctx.Fail("expected an AnimationCurve asset, but '" + ref + "' is another kind");
        curve = asset->curve;
        return;
    }
    if (!j.is_object()) ctx.Fail("expected a curve: {\"keys\": [...]} or the path of a curve asset");
    // A missing "keys" leaves the curve's present keys in place, while an unknown member fails
    // unless the context is lenient.
    reflect::ReadFields(curve, j, ctx);
    // Content may list inline keys in any order, so they are sorted after reading.
    curve.Sort();
}

nlohmann::ordered_json ValueIO<AnimationCurve>::Write(const AnimationCurve& curve) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["keys"] = reflect::WriteValue(curve.keys, WriteContext{});
    return out;
}

} // namespace platform
