#include "core/ComponentChunk.h"

#include "platform/scene/Transform.h"

namespace Tamsel {

ComponentChunk::ComponentChunk(std::unique_ptr<ComponentGroup> groupModel, int slotID)
    : groupSlotID(slotID), bits(groupModel->GetTargetBits()), model(std::move(groupModel)) {
    stride = model->InstanceSize();
}

ComponentChunk::~ComponentChunk() {
    DestroyInstances();
}

// CreateInstance, then Init: the model's CloneModel, made in the chunk's own storage when it can.
// The instance is not listed yet; if Init throws it is gone again and the chunk is as it was.
ComponentGroup* ComponentChunk::NewInstance(Entity* entity) {
    // Room first, so listing the instance afterwards cannot throw.
    if (groups.size() == groups.capacity()) groups.reserve(groups.empty() ? 16 : groups.size() * 2);
    const size_t index = groups.size();
    if (stride == 0) {
        std::unique_ptr<ComponentGroup> instance = model->CreateInstance(entity);
        instance->Init(entity);
        heapInstances.push_back(std::move(instance));
        return heapInstances.back().get();
    }
    // A block made for an attempt that failed is kept for the next one.
    if (index == blocks.size() * instancesPerBlock)
        blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(stride * instancesPerBlock));
    std::byte* at = blocks[index / instancesPerBlock].get() + index % instancesPerBlock * stride;
    ComponentGroup* instance = model->CreateInstanceAt(at);
    try {
        instance->Init(entity);
    } catch (...) {
        instance->~ComponentGroup();
        throw;
    }
    return instance;
}

void ComponentChunk::DestroyInstances() {
    if (stride != 0)
        for (ComponentGroup* g : groups)
            g->~ComponentGroup();
    groups.clear();
    heapInstances.clear();
    blocks.clear();
}

void ComponentChunk::AddEntity(Entity* entity) {
    if (!IsTarget(*entity)) {
        if (IsMember(*entity)) RemoveEntity(entity); // it lost the deciding component while a member
        return;
    }
    if (IsMember(*entity)) return;
    auto& slot = entity->groupIds[static_cast<size_t>(groupSlotID)];
    if (!bannedIndex.empty()) {
        int index = bannedIndex.back();
        ComponentGroup& g = *groups[static_cast<size_t>(index)];
        g.entity = entity;
        slot = index;
        g.isActivated = true;
        try {
            g.Init(entity);
        } catch (...) {
            g.isActivated = false; // still free: its index stays on bannedIndex
            throw;
        }
        bannedIndex.pop_back();
        return;
    }
    ComponentGroup* instance = NewInstance(entity);
    instance->entity = entity;
    slot = static_cast<std::int32_t>(groups.size());
    groups.push_back(instance); // room was made by NewInstance
}

void ComponentChunk::RemoveEntity(Entity* entity) {
    if (!IsMember(*entity)) return;
    int index = entity->groupIds[static_cast<size_t>(groupSlotID)];
    bannedIndex.push_back(index); // first: if it cannot grow, the member stays
    groups[static_cast<size_t>(index)]->isActivated = false;
}

std::vector<Entity*> ComponentChunk::GetEntityCloseToPoint(const glm::vec3& position, float distance) const {
    std::vector<Entity*> result;
    const float bound = distance * distance;
    const size_t count = groups.size();
    for (size_t i = 0; i < count; ++i) {
        const ComponentGroup& g = *groups[i];
        if (!g.isActivated) continue;
        glm::vec3 d = g.entity->transform->GetPosition() - position;
        if (d.x * d.x + d.y * d.y + d.z * d.z <= bound) result.push_back(g.entity);
    }
    return result;
}

Entity* ComponentChunk::GetClosestEntityToPoint(const glm::vec3& position) const {
    Entity* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    const size_t count = groups.size();
    for (size_t i = 0; i < count; ++i) {
        const ComponentGroup& g = *groups[i];
        if (!g.isActivated) continue;
        glm::vec3 d = g.entity->transform->GetPosition() - position;
        float distance = d.x * d.x + d.y * d.y + d.z * d.z;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = g.entity;
        }
    }
    return best;
}

Entity* ComponentChunk::GetFirstEntity() const {
    for (auto& g : groups)
        if (g->isActivated) return g->entity;
    return nullptr;
}

void ComponentChunk::OnDestroy() {
    DestroyInstances();
    bannedIndex.clear();
}

} // namespace Tamsel
