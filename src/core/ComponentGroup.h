#pragma once

#include "core/ECSDefinition.h"
#include "core/Entity.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace Tamsel {

// Base of every group type: one instance per member entity inside that type's chunk, holding typed
// pointers to the member's components. Instances live as long as their chunk and never move, so
// systems may keep pointers to them.
//
// The generic family is ComponentGroupOf<T, T1, ..., Tn> (n = 1..8) below; a group type derives
// from it with itself as T. Membership is decided by T1 alone, so data2..dataN may be null.
class ComponentGroup {
public:
    Entity* entity = nullptr; // the member this instance holds, or held last
    bool isActivated = true;

    ComponentGroup() = default;
    ComponentGroup(const ComponentGroup&) = delete;
    ComponentGroup& operator=(const ComponentGroup&) = delete;
    virtual ~ComponentGroup() = default;

    // The mask an entity must carry to join this group's chunk.
    virtual std::int64_t GetTargetBits() const = 0;
    // Fills the typed fields from the entity.
    virtual void Init(Entity* entity) = 0;
    // A new, empty instance of the same concrete type (the argument is not used).
    virtual std::unique_ptr<ComponentGroup> CreateInstance(Entity* entity) const = 0;

    // The placement form of CreateInstance, so a chunk can keep its instances side by side (its walks
    // then read memory in order). A group type that leaves these alone is made with CreateInstance.
    virtual size_t InstanceSize() const { return 0; }
    virtual ComponentGroup* CreateInstanceAt(void* storage) const {
        (void)storage;
        return nullptr;
    }

    std::unique_ptr<ComponentGroup> CloneModel(Entity* entity) const {
        auto instance = CreateInstance(entity);
        instance->Init(entity);
        return instance;
    }
};

// The data fields of the generic family, one specialisation per arity.
template <class... Cs>
class ComponentGroupData;

template <class C1>
class ComponentGroupData<C1> : public ComponentGroup {
public:
    C1* data1 = nullptr;

protected:
    void InitData(Entity* e) { data1 = e->GetComponent<C1>(); }
};

template <class C1, class C2>
class ComponentGroupData<C1, C2> : public ComponentGroup {
public:
    C1* data1 = nullptr;
    C2* data2 = nullptr;

protected:
    void InitData(Entity* e) {
        data1 = e->GetComponent<C1>();
        data2 = e->GetComponent<C2>();
    }
};

template <class C1, class C2, class C3>
class ComponentGroupData<C1, C2, C3> : public ComponentGroup {
public:
    C1* data1 = nullptr;
    C2* data2 = nullptr;
    C3* data3 = nullptr;

protected:
    void InitData(Entity* e) {
        data1 = e->GetComponent<C1>();
        data2 = e->GetComponent<C2>();
        data3 = e->GetComponent<C3>();
    }
};

template <class C1, class C2, class C3, class C4>
class ComponentGroupData<C1, C2, C3, C4> : public ComponentGroup {
public:
    C1* data1 = nullptr;
    C2* data2 = nullptr;
    C3* data3 = nullptr;
    C4* data4 = nullptr;

protected:
    void InitData(Entity* e) {
        data1 = e->GetComponent<C1>();
        data2 = e->GetComponent<C2>();
        data3 = e->GetComponent<C3>();
        data4 = e->GetComponent<C4>();
    }
};

template <class C1, class C2, class C3, class C4, class C5>
class ComponentGroupData<C1, C2, C3, C4, C5> : public ComponentGroup {
public:
    C1* data1 = nullptr;
    C2* data2 = nullptr;
    C3* data3 = nullptr;
    C4* data4 = nullptr;
    C5* data5 = nullptr;

protected:
    void InitData(Entity* e) {
        data1 = e->GetComponent<C1>();
        data2 = e->GetComponent<C2>();
        data3 = e->GetComponent<C3>();
        data4 = e->GetComponent<C4>();
        data5 = e->GetComponent<C5>();
    }
};

template <class C1, class C2, class C3, class C4, class C5, class C6>
class ComponentGroupData<C1, C2, C3, C4, C5, C6> : public ComponentGroup {
public:
    C1* data1 = nullptr;
    C2* data2 = nullptr;
    C3* data3 = nullptr;
    C4* data4 = nullptr;
    C5* data5 = nullptr;
    C6* data6 = nullptr;

protected:
    void InitData(Entity* e) {
        data1 = e->GetComponent<C1>();
        data2 = e->GetComponent<C2>();
        data3 = e->GetComponent<C3>();
        data4 = e->GetComponent<C4>();
        data5 = e->GetComponent<C5>();
        data6 = e->GetComponent<C6>();
    }
};

template <class C1, class C2, class C3, class C4, class C5, class C6, class C7>
class ComponentGroupData<C1, C2, C3, C4, C5, C6, C7> : public ComponentGroup {
public:
    C1* data1 = nullptr;
    C2* data2 = nullptr;
    C3* data3 = nullptr;
    C4* data4 = nullptr;
    C5* data5 = nullptr;
    C6* data6 = nullptr;
    C7* data7 = nullptr;

protected:
    void InitData(Entity* e) {
        data1 = e->GetComponent<C1>();
        data2 = e->GetComponent<C2>();
        data3 = e->GetComponent<C3>();
        data4 = e->GetComponent<C4>();
        data5 = e->GetComponent<C5>();
        data6 = e->GetComponent<C6>();
        data7 = e->GetComponent<C7>();
    }
};

template <class C1, class C2, class C3, class C4, class C5, class C6, class C7, class C8>
class ComponentGroupData<C1, C2, C3, C4, C5, C6, C7, C8> : public ComponentGroup {
public:
    C1* data1 = nullptr;
    C2* data2 = nullptr;
    C3* data3 = nullptr;
    C4* data4 = nullptr;
    C5* data5 = nullptr;
    C6* data6 = nullptr;
    C7* data7 = nullptr;
    C8* data8 = nullptr;

protected:
    void InitData(Entity* e) {
        data1 = e->GetComponent<C1>();
        data2 = e->GetComponent<C2>();
        data3 = e->GetComponent<C3>();
        data4 = e->GetComponent<C4>();
        data5 = e->GetComponent<C5>();
        data6 = e->GetComponent<C6>();
        data7 = e->GetComponent<C7>();
        data8 = e->GetComponent<C8>();
    }
};

// The generic group: T is the concrete group class, T1..Tn its component types (n = 1..8).
template <class T, class T1, class... Ts>
class ComponentGroupOf : public ComponentGroupData<T1, Ts...> {
    static_assert(sizeof...(Ts) < 8, "a group holds at most 8 component types");

public:
    std::int64_t GetTargetBits() const override { return ECSDefinition::GetComponentBit<T1>(); }
    void Init(Entity* e) override { this->InitData(e); }
    std::unique_ptr<ComponentGroup> CreateInstance(Entity*) const override { return std::make_unique<T>(); }
    size_t InstanceSize() const override {
        // Placed side by side at sizeof(T) in blocks aligned to 16.
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        return sizeof(T);
    }
    ComponentGroup* CreateInstanceAt(void* storage) const override { return ::new (storage) T(); }
};

} // namespace Tamsel
