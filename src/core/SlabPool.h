#pragma once

#include <cstddef>
#include <new>

namespace Tamsel {

// Small framework objects (components, entities and their slot arrays, the entity holders) come
// from slabs of equal-sized places, one list of slabs per 16-byte size class: objects of one size
// lie side by side in the order they were made, so a walk over a chunk reads memory in order, and
// making or freeing one costs a few instructions instead of a trip through the general heap. A
// slab whose last object is freed goes back to the heap (one empty slab per size is kept).
//
// One thread only: the game makes and frees entities on its frame thread. Under the address
// sanitiser every request goes to the general heap, so a stale pointer is still caught.
class SlabPool {
public:
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool pooling = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    static constexpr bool pooling = false;
#else
    static constexpr bool pooling = true;
#endif
#else
    static constexpr bool pooling = true;
#endif
    static constexpr std::size_t sizeClass = 16;
    static constexpr std::size_t largestPooled = 512; // larger requests go to the general heap

    // Memory for `size` bytes, aligned to 16; throws std::bad_alloc.
    static void* Allocate(std::size_t size);
    // `size` must be the size given to Allocate.
    static void Free(void* place, std::size_t size) noexcept;
};

// A base that makes a type's objects come from the SlabPool. It adds no bytes; with a virtual
// destructor the sized delete gets the dynamic type's size, so each derived type lands in the
// size class it needs. Over-aligned types keep the general heap.
struct PooledAllocation {
    static void* operator new(std::size_t size) { return SlabPool::Allocate(size); }
    static void operator delete(void* place, std::size_t size) noexcept { SlabPool::Free(place, size); }
    static void* operator new(std::size_t size, std::align_val_t align) {
        return ::operator new(size, align);
    }
    static void operator delete(void* place, std::size_t size, std::align_val_t align) noexcept {
        (void)size; // the unsized form: clang declares the sized ones only with -fsized-deallocation
        ::operator delete(place, align);
    }
};

// An allocator for standard containers of small arrays, such as an entity holder's list.
template <class T>
struct PoolAllocator {
    static_assert(alignof(T) <= 16, "the SlabPool aligns to 16");
    using value_type = T;

    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(SlabPool::Allocate(n * sizeof(T)));
    }
    void deallocate(T* place, std::size_t n) noexcept { SlabPool::Free(place, n * sizeof(T)); }

    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

} // namespace Tamsel
