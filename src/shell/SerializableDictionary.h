#pragma once

#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// How a dictionary matches keys and values. Scalars (int, bool, enums, pointers) compare with ==,
// which for a pointer is identity: that covers the int -> bool, int -> int and
// reference -> reference shapes. A class type stands for a reference-type object held by value in
// the element (the int -> reference shape, e.g. the list of building conditions), so it matches by
// the address of the object itself: only the element's own stored value matches, never an equal
// copy. Specialise for a type that needs something else.
template <class T>
struct SerializableEquality {
    static bool Equal(const T& stored, const T& probe) {
        if constexpr (std::is_scalar_v<T>) {
            return stored == probe;
        } else {
            return &stored == &probe;
        }
    }
};

template <class TKey, class TValue>
struct SerializableElement {
    TKey key{};
    TValue value{};

    // For the JSON reader, which fills the fields afterwards.
    SerializableElement() = default;
    SerializableElement(TKey key, TValue value) : key(std::move(key)), value(std::move(value)) {}

    template <class V>
    void Fields(V& v) {
        v("key", key);
        v("value", value);
    }
};

// A list-backed dictionary: the JSON form knows only objects and arrays. Lookups are linear scans
// in insertion order and the first match wins; Add does not look for the key, so a key can occur
// twice. Element pointers handed out stay valid until the list is next added to, removed from or
// cleared.
template <class TKey, class TValue>
struct SerializableDictionary {
    using Element = SerializableElement<TKey, TValue>;

    // No list until the first Add or AddHash (treated as empty everywhere); a dictionary read from
    // JSON always has one.
    std::optional<std::vector<Element>> elements;

    template <class V>
    void Fields(V& v) {
        v("elements", elements);
    }

    void Clear() {
        if (elements) elements->clear();
    }

    int Count() const { return elements ? static_cast<int>(elements->size()) : 0; }

    bool Add(TKey key, TValue value) {
        List().emplace_back(std::move(key), std::move(value));
        return true;
    }

    bool AddHash(TKey key, TValue value) {
        if (Element* found = GetElementWithKey(key)) {
            found->value = std::move(value);
        } else {
            List().emplace_back(std::move(key), std::move(value));
        }
        return true;
    }

    bool Remove(const TKey& key) {
        if (!elements) return false;
        for (auto it = elements->begin(); it != elements->end(); ++it) {
            if (SerializableEquality<TKey>::Equal(it->key, key)) {
                elements->erase(it);
                return true;
            }
        }
        return false;
    }

    Element* GetElementWithKey(const TKey& key) {
        return const_cast<Element*>(std::as_const(*this).GetElementWithKey(key));
    }
    const Element* GetElementWithKey(const TKey& key) const {
        if (!elements) return nullptr;
        for (const Element& e : *elements) {
            if (SerializableEquality<TKey>::Equal(e.key, key)) return &e;
        }
        return nullptr;
    }

    Element* GetElementWithValue(const TValue& value) {
        return const_cast<Element*>(std::as_const(*this).GetElementWithValue(value));
    }
    const Element* GetElementWithValue(const TValue& value) const {
        if (!elements) return nullptr;
        for (const Element& e : *elements) {
            if (SerializableEquality<TValue>::Equal(e.value, value)) return &e;
        }
        return nullptr;
    }

    bool ContainsKey(const TKey& key) const { return GetElementWithKey(key) != nullptr; }
    bool ContainsValue(const TValue& value) const { return GetElementWithValue(value) != nullptr; }

    // By index, so a callback that adds or removes elements cannot leave us on a dangling iterator.
    template <class F>
    void Foreach(F&& callback) {
        if (!elements) return;
        for (std::size_t i = 0; i < elements->size(); ++i)
            callback((*elements)[i]);
    }
    template <class F>
    void Foreach(F&& callback) const {
        if (!elements) return;
        for (std::size_t i = 0; i < elements->size(); ++i)
            callback(std::as_const((*elements)[i]));
    }

private:
    std::vector<Element>& List() {
        if (!elements) elements.emplace();
        return *elements;
    }
};
