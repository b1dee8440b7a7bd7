#pragma once

// Reading reflected fields from content JSON and writing them back out (state dumps).
//
// References are strings: "#id" names an object of the same file (the field's type picks the
// object itself, its transform, or its behaviour or component of that type); any other string
// is a path under assets/ naming a template (same choice on the template's root) or a data asset.
// null is no reference, except in the fields a type lists in
//     static constexpr const char* requiredReferences[] = {"levels"};
// where null is an error. Pointers are resolved after the whole file is read.
// std::optional<T> reads as a T (null is not "none") and writes nullopt as null.
//
// A type may also list `requiredFields` (absent or null is an error) and check what it read in
// `CheckContent(ReadContext&)`, failing through the context (Scope names the field).
//
// Strict reading (content) refuses members a type does not declare; lenient reading (the saved
// record, written by older and newer games) ignores them. Either way a missing member keeps the
// value the object already has, and every error names the file, the JSON path and what was
// expected there.

#include "platform/assets/ContentError.h"
#include "platform/assets/DataAsset.h"
#include "platform/math/AnimationCurve.h"
#include "platform/math/Math.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/SceneObject.h"

#include <cmath>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace platform {

// Customisation point for references to objects that are neither scene objects, transforms,
// behaviours nor data assets (the framework's components): how to find one on a scene object
// and which scene object holds one.
template <class T>
struct ReferenceTraits;

// Customisation point for small value types with a content form of their own:
//     static void Read(T&, const nlohmann::json&, ReadContext&); static nlohmann::ordered_json Write(const
//     T&);
template <class T>
struct ValueIO;

// The name a type goes by in messages; registered types use their registered name.
template <class T>
std::string TypeDisplayName();

class AssetResolver {
public:
    virtual ~AssetResolver() = default;
    virtual SceneObject* LoadTemplateRoot(const std::string& path) = 0;
    virtual DataAsset* LoadDataAsset(const std::string& path) = 0;
};

struct ReadContext {
    std::string file;
    // Unknown members are ignored instead of refused.
    bool lenient = false;
    // Set while a field listed in its type's requiredReferences is read.
    bool referenceRequired = false;
    std::vector<std::string> path;
    std::function<SceneObject*(const std::string&)> findObject;
    AssetResolver* assets = nullptr;
    std::vector<std::function<void()>> fixups;

    std::string Path() const {
        std::string p;
        for (auto& s : path)
            p += "/" + s;
        return p;
    }
    [[noreturn]] void Fail(const std::string& expected) const { throw ContentError(file, Path(), expected); }

    struct Scope {
        ReadContext& ctx;
        Scope(ReadContext& c, std::string piece) : ctx(c) { ctx.path.push_back(std::move(piece)); }
        ~Scope() { ctx.path.pop_back(); }
    };

    // Runs the deferred reference fixups, each with the path it was read at.
    void ResolveReferences() {
        for (size_t i = 0; i < fixups.size(); ++i)
            fixups[i]();
        fixups.clear();
    }
};

struct WriteContext {
    // Names a referenced scene object in a dump.
    std::function<std::string(const SceneObject*)> nameOf = [](const SceneObject* o) {
        return "#" + o->name;
    };
};

namespace reflect {

template <class T>
struct IsOptional : std::false_type {};
template <class E>
struct IsOptional<std::optional<E>> : std::true_type {};

template <class T>
bool IsRequiredReference(const char* name) {
    if constexpr (requires { T::requiredReferences; }) {
        for (const char* required : T::requiredReferences)
            if (std::string_view(required) == name) return true;
    }
    return false;
}

template <class T>
T* ResolveOnObject(SceneObject* o) {
    if constexpr (std::is_same_v<T, SceneObject>)
        return o;
    else if constexpr (std::is_same_v<T, Transform>)
        return &o->transform;
    else if constexpr (std::is_base_of_v<SceneBehaviour, T>)
        return o->GetBehaviour<T>();
    else
        return ReferenceTraits<T>::FindOn(o);
}

template <class T>
const SceneObject* ObjectOf(const T* p) {
    if constexpr (std::is_same_v<T, SceneObject>)
        return p;
    else if constexpr (std::is_same_v<T, Transform>)
        return p->gameObject;
    else if constexpr (std::is_base_of_v<SceneBehaviour, T>)
        return p->gameObject;
    else
        return ReferenceTraits<T>::ObjectOf(p);
}

template <class F>
void ReadValue(F& value, const nlohmann::json& j, ReadContext& ctx);

template <class T>
void ReadFields(T& object, const nlohmann::json& j, ReadContext& ctx,
                std::initializer_list<const char*> reserved = {});

template <class T>
void ReadReference(T*& slot, const nlohmann::json& j, ReadContext& ctx) {
    if (j.is_null()) {
        if (ctx.referenceRequired)
            ctx.Fail("expected a reference to a " + TypeDisplayName<T>() + ", found null");
        slot = nullptr;
        return;
    }
    if (!j.is_string())
        ctx.Fail("expected a reference string (\"#id\" or an asset path) or null, found " +
                 std::string(j.type_name()));
    std::string ref = j.get<std::string>();
    ctx.fixups.push_back([&slot, ref, &ctx, at = ctx.path]() {
        auto saved = ctx.path;
        ctx.path = at;
        if constexpr (std::is_base_of_v<DataAsset, T>) {
            if (ref.empty() || ref[0] == '#')
                ctx.Fail("expected the path of a " + TypeDisplayName<T>() + " asset");
            if (!ctx.assets) ctx.Fail("asset references are not allowed here");
            DataAsset* a = ctx.assets->LoadDataAsset(ref);
            slot = dynamic_cast<T*>(a);
            if (!slot)
                ctx.Fail("expected a " + TypeDisplayName<T>() + " asset, but '" + ref + "' is another kind");
        } else {
            SceneObject* o = nullptr;
            if (!ref.empty() && ref[0] == '#') {
                if (!ctx.findObject)
                    ctx.Fail("expected an asset path: this file holds no objects to refer to by id");
                o = ctx.findObject(ref.substr(1));
                if (!o) ctx.Fail("reference to nothing: no object with id '" + ref.substr(1) + "'");
            } else {
                if (!ctx.assets) ctx.Fail("template references are not allowed here");
                o = ctx.assets->LoadTemplateRoot(ref);
            }
            slot = ResolveOnObject<T>(o);
            if (!slot) ctx.Fail("expected a " + TypeDisplayName<T>() + " on '" + ref + "', found none");
        }
        ctx.path = saved;
    });
}

template <class I>
void ReadInteger(I& value, const nlohmann::json& j, ReadContext& ctx) {
    using L = std::numeric_limits<I>;
    if (j.is_number_unsigned()) {
        auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(L::max()))
            ctx.Fail("expected an integer no larger than " + std::to_string(L::max()));
        value = static_cast<I>(u);
    } else if (j.is_number_integer()) {
        auto s = j.get<std::int64_t>();
        if (s < static_cast<std::int64_t>(L::min()) ||
            (s > 0 && static_cast<std::uint64_t>(s) > static_cast<std::uint64_t>(L::max())))
            ctx.Fail("expected an integer in [" + std::to_string(L::min()) + ", " + std::to_string(L::max()) +
                     "]");
        value = static_cast<I>(s);
    } else {
        ctx.Fail("expected an integer, found " + std::string(j.type_name()));
    }
}

template <class F>
void ReadValue(F& value, const nlohmann::json& j, ReadContext& ctx) {
    if constexpr (requires { ValueIO<F>::Read(value, j, ctx); }) {
        ValueIO<F>::Read(value, j, ctx);
    } else if constexpr (std::is_same_v<F, bool>) {
        if (!j.is_boolean()) ctx.Fail("expected true or false, found " + std::string(j.type_name()));
        value = j.get<bool>();
    } else if constexpr (std::is_enum_v<F>) {
        std::underlying_type_t<F> raw{};
        ReadInteger(raw, j, ctx);
        value = static_cast<F>(raw);
    } else if constexpr (std::is_integral_v<F>) {
        ReadInteger(value, j, ctx);
    } else if constexpr (std::is_floating_point_v<F>) {
        if (!j.is_number()) ctx.Fail("expected a number, found " + std::string(j.type_name()));
        // Narrowing a double beyond the float range is undefined; content gets an error instead.
        const double d = j.get<double>();
        if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<F>::max())))
            ctx.Fail(std::string("expected a number within the range of ") +
                     (sizeof(F) == 4 ? "float" : "double"));
        value = static_cast<F>(d);
    } else if constexpr (std::is_same_v<F, std::string>) {
        if (!j.is_string()) ctx.Fail("expected a string, found " + std::string(j.type_name()));
        value = j.get<std::string>();
    } else if constexpr (std::is_same_v<F, glm::quat>) {
        if (!j.is_array() || (j.size() != 3 && j.size() != 4))
            ctx.Fail("expected a rotation: [x, y, z] Euler degrees or [x, y, z, w]");
        float c[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            ReadContext::Scope s(ctx, std::to_string(i));
            ReadValue(c[i], j[i], ctx);
        }
        if (j.size() == 4 && c[0] == 0 && c[1] == 0 && c[2] == 0 && c[3] == 0)
            ctx.Fail("expected a rotation quaternion, found [0, 0, 0, 0]");
        value = j.size() == 3 ? Euler(c[0], c[1], c[2]) : glm::normalize(glm::quat(c[3], c[0], c[1], c[2]));
    } else if constexpr (GlmValue<F>) {
        constexpr int n = F::length();
        if (!j.is_array() || j.size() != static_cast<size_t>(n))
            ctx.Fail("expected an array of " + std::to_string(n) + " numbers");
        for (int i = 0; i < n; ++i) {
            ReadContext::Scope s(ctx, std::to_string(i));
            ReadValue(value[i], j[static_cast<size_t>(i)], ctx);
        }
    } else if constexpr (std::is_same_v<F, std::vector<bool>>) {
        if (!j.is_array()) ctx.Fail("expected an array, found " + std::string(j.type_name()));
        value.assign(j.size(), false);
        for (size_t i = 0; i < j.size(); ++i) {
            ReadContext::Scope s(ctx, std::to_string(i));
            bool b = false;
            ReadValue(b, j[i], ctx);
            value[i] = b;
        }
    } else if constexpr (IsVector<F>::value) {
        if (!j.is_array()) ctx.Fail("expected an array, found " + std::string(j.type_name()));
        value.clear();
        value.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            ReadContext::Scope s(ctx, std::to_string(i));
            ReadValue(value[i], j[i], ctx);
        }
    } else if constexpr (IsUniquePtr<F>::value) {
        using E = typename IsUniquePtr<F>::Element;
        using Root = typename E::ReflectionRoot;
        if (j.is_null()) {
            value.reset();
            return;
        }
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
            ctx.Fail("expected an object with a \"type\" naming a " + TypeDisplayName<E>());
        const std::string typeName = j["type"].get<std::string>();
        auto* entry = TypeRegistry<Root>::Find(typeName);
        if (!entry) {
            ReadContext::Scope s(ctx, "type");
            ctx.Fail("unknown type '" + typeName + "'");
        }
        std::unique_ptr<Root> made = entry->create();
        E* typed = dynamic_cast<E*>(made.get());
        if (!typed) {
            ReadContext::Scope s(ctx, "type");
            ctx.Fail("expected a kind of " + TypeDisplayName<E>() + ", '" + typeName + "' is not one");
        }
        made.release();
        value.reset(typed);
        entry->read(*typed, j, ctx);
    } else if constexpr (IsOptional<F>::value) {
        value.emplace();
        ReadValue(*value, j, ctx);
    } else if constexpr (std::is_pointer_v<F>) {
        ReadReference(value, j, ctx);
    } else if constexpr (Reflected<F>) {
        ReadFields(value, j, ctx);
    } else {
        static_assert(sizeof(F) == 0, "field kind not understood by the content reader");
    }
}

template <class T>
void ReadFields(T& object, const nlohmann::json& j, ReadContext& ctx,
                std::initializer_list<const char*> reserved) {
    if (!j.is_object()) ctx.Fail("expected an object, found " + std::string(j.type_name()));
    std::vector<const char*> known(reserved);
    if constexpr (Reflected<T>) {
        const bool outerRequired = ctx.referenceRequired;
        auto reader = [&](const char* name, auto& field) {
            known.push_back(name);
            auto it = j.find(name);
            if (it == j.end()) return;
            ReadContext::Scope s(ctx, name);
            ctx.referenceRequired = IsRequiredReference<T>(name);
            ReadValue(field, *it, ctx);
        };
        object.Fields(reader);
        ctx.referenceRequired = outerRequired;
        // The fields a type lists in `static constexpr const char* requiredFields[]` must be given,
        // not null; `void CheckContent(ReadContext&) const` refuses values the game cannot use.
        if constexpr (requires { T::requiredFields; })
            for (const char* name : T::requiredFields) {
                auto it = j.find(name);
                if (it != j.end() && !it->is_null()) continue;
                ReadContext::Scope s(ctx, name);
                ctx.Fail(std::string("expected a value (the field is required), found ") +
                         (it == j.end() ? "none" : "null"));
            }
        if constexpr (requires { object.CheckContent(ctx); }) object.CheckContent(ctx);
    }
    if (ctx.lenient) return;
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool found = false;
        for (const char* k : known)
            if (it.key() == k) {
                found = true;
                break;
            }
        if (!found) {
            ReadContext::Scope s(ctx, it.key());
            ctx.Fail("unknown field '" + it.key() + "' for " + TypeDisplayName<T>());
        }
    }
}

template <class F>
nlohmann::ordered_json WriteValue(const F& value, const WriteContext& ctx);

template <class T>
nlohmann::ordered_json WriteFields(const T& object, const WriteContext& ctx) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    if constexpr (Reflected<T>) {
        auto writer = [&](const char* name, auto& field) { out[name] = WriteValue(field, ctx); };
        const_cast<T&>(object).Fields(writer);
    }
    return out;
}

template <class F>
nlohmann::ordered_json WriteValue(const F& value, const WriteContext& ctx) {
    using J = nlohmann::ordered_json;
    if constexpr (requires { ValueIO<F>::Write(value); }) {
        return ValueIO<F>::Write(value);
    } else if constexpr (std::is_enum_v<F>) {
        return J(static_cast<std::underlying_type_t<F>>(value));
    } else if constexpr (std::is_arithmetic_v<F> || std::is_same_v<F, std::string>) {
        if constexpr (std::is_floating_point_v<F>)
            if (!std::isfinite(value)) return J(nullptr);
        return J(value);
    } else if constexpr (std::is_same_v<F, glm::quat>) {
        return J::array({value.x, value.y, value.z, value.w});
    } else if constexpr (GlmValue<F>) {
        J a = J::array();
        for (int i = 0; i < F::length(); ++i)
            a.push_back(value[i]);
        return a;
    } else if constexpr (std::is_same_v<F, std::vector<bool>>) {
        J a = J::array();
        for (bool b : value)
            a.push_back(b);
        return a;
    } else if constexpr (IsVector<F>::value) {
        J a = J::array();
        for (auto& e : value)
            a.push_back(WriteValue(e, ctx));
        return a;
    } else if constexpr (IsUniquePtr<F>::value) {
        using E = typename IsUniquePtr<F>::Element;
        using Registry = TypeRegistry<typename E::ReflectionRoot>;
        if (!value) return J(nullptr);
        // An object made in code of a type the content cannot name still shows up, without fields.
        J o = J::object();
        o["type"] = Registry::NameOf(*value);
        if (auto* entry = Registry::Find(std::type_index(typeid(*value)))) entry->write(*value, o, ctx);
        return o;
    } else if constexpr (IsOptional<F>::value) {
        return value ? WriteValue(*value, ctx) : J(nullptr);
    } else if constexpr (std::is_pointer_v<F>) {
        using T = std::remove_cv_t<std::remove_pointer_t<F>>;
        if (!value) return J(nullptr);
        if constexpr (std::is_base_of_v<DataAsset, T>)
            return J(value->assetPath);
        else {
            const SceneObject* o = ObjectOf<T>(value);
            return o ? J(ctx.nameOf(o)) : J(nullptr);
        }
    } else if constexpr (Reflected<F>) {
        return WriteFields(value, ctx);
    } else {
        static_assert(sizeof(F) == 0, "field kind not understood by the content writer");
    }
}

} // namespace reflect

template <>
struct ValueIO<LayerMask> {
    static void Read(LayerMask& mask, const nlohmann::json& j, ReadContext& ctx) {
        if (j.is_number_integer()) {
            reflect::ReadInteger(mask.value, j, ctx);
            return;
        }
        if (!j.is_array()) ctx.Fail("expected a layer mask: a number or a list of layer names");
        mask.value = 0;
        for (size_t i = 0; i < j.size(); ++i) {
            ReadContext::Scope s(ctx, std::to_string(i));
            if (!j[i].is_string()) ctx.Fail("expected a layer name");
            int layer = Layers::NameToLayer(j[i].get<std::string>());
            if (layer < 0) ctx.Fail("unknown layer '" + j[i].get<std::string>() + "'");
            mask.value |= 1 << layer;
        }
    }
    static nlohmann::ordered_json Write(const LayerMask& mask) { return mask.value; }
};

// A curve is written inline ({"keys": [...]}) or as the path of a curve asset file
// ({"type": "AnimationCurve", "keys": [...]}), whose keys are copied. Keys end up sorted by time.
template <>
struct ValueIO<AnimationCurve> {
    static void Read(AnimationCurve& curve, const nlohmann::json& j, ReadContext& ctx);
    static nlohmann::ordered_json Write(const AnimationCurve& curve);
};

} // namespace platform
