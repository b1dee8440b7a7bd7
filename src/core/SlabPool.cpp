#include "core/SlabPool.h"

#include <cstdint>

namespace Tamsel {

namespace {

// Slabs are aligned to their size, so the slab of a place is found by masking its address.
constexpr std::size_t slabBytes = 64 * 1024;
constexpr std::size_t classCount = SlabPool::largestPooled / SlabPool::sizeClass;

struct FreePlace {
    FreePlace* next;
};

struct alignas(64) Slab {
    Slab* prev = nullptr; // in its size's list of slabs with room
    Slab* next = nullptr;
    FreePlace* freed = nullptr;  // places given back, last freed first
    std::byte* unused = nullptr; // the first place never handed out
    std::byte* end = nullptr;
    std::size_t live = 0;
};
// Places start a cache line into the slab, so objects of 64 bytes each sit on one line.
static_assert(sizeof(Slab) == 64);

struct SizeClass {
    Slab* withRoom = nullptr; // the head is used first
    Slab* spare = nullptr;    // an empty slab kept, so one object made and freed in turn costs no slab
};

SizeClass classes[classCount];

std::size_t PlaceBytes(std::size_t classIndex) {
    return (classIndex + 1) * SlabPool::sizeClass;
}

void Reset(Slab* slab, std::size_t placeBytes) {
    auto* first = reinterpret_cast<std::byte*>(slab) + sizeof(Slab);
    slab->prev = slab->next = nullptr;
    slab->freed = nullptr;
    slab->unused = first;
    slab->end = first + (slabBytes - sizeof(Slab)) / placeBytes * placeBytes;
    slab->live = 0;
}

bool IsFull(const Slab* slab, std::size_t placeBytes) {
    return slab->freed == nullptr && slab->unused + placeBytes > slab->end;
}

void LinkFront(SizeClass& c, Slab* slab) {
    slab->prev = nullptr;
    slab->next = c.withRoom;
    if (c.withRoom) c.withRoom->prev = slab;
    c.withRoom = slab;
}

void Unlink(SizeClass& c, Slab* slab) {
    if (slab->prev)
        slab->prev->next = slab->next;
    else
        c.withRoom = slab->next;
    if (slab->next) slab->next->prev = slab->prev;
    slab->prev = slab->next = nullptr;
}

Slab* NewSlab(SizeClass& c, std::size_t placeBytes) {
    Slab* slab = c.spare;
    if (slab) {
        c.spare = nullptr;
    } else {
        slab = ::new (::operator new (slabBytes, std::align_val_t{slabBytes})) Slab();
        Reset(slab, placeBytes);
    }
    LinkFront(c, slab);
    return slab;
}

} // namespace

void* SlabPool::Allocate(std::size_t size) {
    if (!pooling || size > largestPooled) return ::operator new(size);
    const std::size_t index = size == 0 ? 0 : (size - 1) / sizeClass;
    const std::size_t placeBytes = PlaceBytes(index);
    SizeClass& c = classes[index];
    Slab* slab = c.withRoom ? c.withRoom : NewSlab(c, placeBytes);
    void* place;
    if (slab->freed) {
        place = slab->freed;
        slab->freed = slab->freed->next;
    } else {
        place = slab->unused;
        slab->unused += placeBytes;
    }
    ++slab->live;
    if (IsFull(slab, placeBytes)) Unlink(c, slab);
    return place;
}

void SlabPool::Free(void* place, std::size_t size) noexcept {
    if (!place) return;
    if (!pooling || size > largestPooled) {
        ::operator delete(place);
        return;
    }
    const std::size_t index = size == 0 ? 0 : (size - 1) / sizeClass;
    const std::size_t placeBytes = PlaceBytes(index);
    SizeClass& c = classes[index];
    auto* slab = reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(place) & ~(slabBytes - 1));
    const bool wasFull = IsFull(slab, placeBytes);
    auto* freed = static_cast<FreePlace*>(place);
    freed->next = slab->freed;
    slab->freed = freed;
    if (--slab->live == 0) {
        if (!wasFull) Unlink(c, slab);
        if (c.spare) {
            slab->~Slab();
            ::operator delete (slab, std::align_val_t{slabBytes});
            return;
        }
        // Made anew from its start: the next objects of this size lie in order again.
        Reset(slab, placeBytes);
        c.spare = slab;
        return;
    }
    if (wasFull) LinkFront(c, slab);
}

} // namespace Tamsel
