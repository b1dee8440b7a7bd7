#pragma once

// Field reflection. A type declares its fields once:
//     template <class V> void Fields(V& v) { v("ID", ID); v("speed", speed); }
// The content loader, the template cloner and the state dump all walk that list.
//
// Field kinds understood by every walker: arithmetic values, enums, std::string, glm vectors and
// quaternions, records that declare Fields, std::vector (or std::deque) of any kind, raw pointers
// (references to scene objects, transforms, behaviours, components, templates or data assets) and
// std::unique_ptr<Base> for owned polymorphic objects whose Base names a ReflectionRoot.
// Classes reached through pointers use single inheritance, so a pointer's address is the object's.

#include <deque>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace platform {

class SceneObject;
class Transform;

namespace reflect {

struct ProbeVisitor {
    template <class F>
    void operator()(const char*, F&) {}
};

template <class T>
concept Reflected = requires(T& t, ProbeVisitor& v) {
    t.Fields(v);
};

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {
    using Element = E;
};
// A deque walks like a vector; lists whose elements are handed out by address and still grow use it.
template <class E, class A>
struct IsVector<std::deque<E, A>> : std::true_type {
    using Element = E;
};

template <class T>
struct IsUniquePtr : std::false_type {};
template <class E>
struct IsUniquePtr<std::unique_ptr<E>> : std::true_type {
    using Element = E;
};

template <class T>
concept GlmValue = std::is_same_v<T, glm::vec2> || std::is_same_v<T, glm::vec3> ||
    std::is_same_v<T, glm::vec4> || std::is_same_v<T, glm::quat> || std::is_same_v<T, glm::ivec2>;

template <class T>
concept PlainValue =
    std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string> || GlmValue<T>;

template <class T>
concept HasRoot = requires {
    typename T::ReflectionRoot;
};

// Collects the addresses of an object's fields in declaration order.
struct AddressCollector {
    std::vector<void*> addresses;
    template <class F>
    void operator()(const char*, F& field) {
        addresses.push_back(&field);
    }
};

} // namespace reflect

// Old-to-new addresses while a template subtree is copied.
struct CloneContext {
    std::unordered_map<const void*, void*> map;

    template <class T>
    void Remember(const T* from, T* to) {
        map[from] = to;
    }
    template <class T>
    T* Lookup(T* p) const {
        auto it = map.find(p);
        return it == map.end() ? p : static_cast<T*>(it->second);
    }
};

template <class Root>
class TypeRegistry;

namespace reflect {

template <class F>
void CopyValue(F& dst, const F& src, CloneContext& ctx);

template <Reflected T>
void CopyFields(T& dst, const T& src, CloneContext& ctx);

template <class F>
void RemapValue(F& value, CloneContext& ctx);

struct Remapper {
    CloneContext& ctx;
    template <class F>
    void operator()(const char*, F& field) {
        RemapValue(field, ctx);
    }
};

// Throws std::out_of_range for an owned object whose dynamic type is not registered, before a
// copy has made anything: a clone that stopped half-way would leave half-wired objects behind.
template <class F>
void CheckValue(const F& value);

struct Checker {
    template <class F>
    void operator()(const char*, F& field) {
        CheckValue(field);
    }
};

template <class F>
void CheckValue(const F& value) {
    if constexpr (std::is_same_v<F, std::vector<bool>>) {
    } else if constexpr (IsVector<F>::value) {
        for (auto& e : value)
            CheckValue(e);
    } else if constexpr (IsUniquePtr<F>::value) {
        using E = typename IsUniquePtr<F>::Element;
        if (value) TypeRegistry<typename E::ReflectionRoot>::Of(*value).check(*value);
    } else if constexpr (std::is_pointer_v<F> || PlainValue<F>) {
    } else if constexpr (Reflected<F>) {
        Checker c;
        const_cast<F&>(value).Fields(c);
    }
}

template <class F>
void CopyValue(F& dst, const F& src, CloneContext& ctx) {
    if constexpr (std::is_same_v<F, std::vector<bool>>) {
        dst = src;
    } else if constexpr (IsVector<F>::value) {
        dst.clear();
        dst.resize(src.size());
        for (size_t i = 0; i < src.size(); ++i)
            CopyValue(dst[i], src[i], ctx);
    } else if constexpr (IsUniquePtr<F>::value) {
        using E = typename IsUniquePtr<F>::Element;
        using Root = typename E::ReflectionRoot;
        if (!src) {
            dst.reset();
            return;
        }
        auto& entry = TypeRegistry<Root>::Of(*src);
        std::unique_ptr<Root> made = entry.create();
        E* typed = dynamic_cast<E*>(made.get());
        made.release();
        dst.reset(typed);
        ctx.Remember<E>(src.get(), typed);
        entry.copyFields(*typed, *src, ctx);
    } else if constexpr (std::is_pointer_v<F> || PlainValue<F>) {
        dst = src;
    } else if constexpr (Reflected<F>) {
        CopyFields(dst, src, ctx);
    } else if constexpr (std::is_copy_assignable_v<F>) {
        dst = src; // small value types with their own content form (layer masks, ...)
    } else {
        static_assert(sizeof(F) == 0, "field kind not understood by the reflection walkers");
    }
}

template <Reflected T>
void CopyFields(T& dst, const T& src, CloneContext& ctx) {
    AddressCollector from;
    const_cast<T&>(src).Fields(from);
    size_t i = 0;
    auto copier = [&](const char*, auto& field) {
        using F = std::remove_reference_t<decltype(field)>;
        CopyValue(field, *static_cast<const F*>(from.addresses[i++]), ctx);
    };
    dst.Fields(copier);
}

template <class F>
void RemapValue(F& value, CloneContext& ctx) {
    if constexpr (std::is_same_v<F, std::vector<bool>>) {
    } else if constexpr (IsVector<F>::value) {
        for (auto& e : value)
            RemapValue(e, ctx);
    } else if constexpr (IsUniquePtr<F>::value) {
        using E = typename IsUniquePtr<F>::Element;
        if (value) TypeRegistry<typename E::ReflectionRoot>::Of(*value).remap(*value, ctx);
    } else if constexpr (std::is_pointer_v<F>) {
        if (value) value = ctx.Lookup(value);
    } else if constexpr (PlainValue<F>) {
    } else if constexpr (Reflected<F>) {
        Remapper r{ctx};
        value.Fields(r);
    }
}

} // namespace reflect
} // namespace platform
