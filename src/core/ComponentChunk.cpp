#include "core/ComponentChunk.h"

#include "platform/scene/Transform.h"

namespace Tamsel {

ComponentChunk::ComponentChunk(std::unique_ptr<ComponentGroup> groupModel, int slotID)
    : groupSlotID(slotID), bits(groupModel->GetTargetBits()), model(std::move(groupModel)) {
    stride = (model->InstanceSize() + instanceAlign - 1) / instanceAlign * instanceAlign;
}

ComponentChunk::~ComponentChunk() {
    DestroyInstances();
}

// CreateInstance, then Init: the model's CloneModel, made in the chunk's own storage when it can.
ComponentGroup* ComponentChunk::NewInstance(Entity* entity) {
    ComponentGroup* instance = nullptr;
    if (stride == 0) {
        heapInstances.push_back(model->CreateInstance(entity));
        instance = heapInstances.back().get();
    } else {
        const size_t inBlock = groups.size() % instancesPerBlock;
        if (inBlock == 0) blocks.push_back(std::make_unique<std::byte[]>(stride * instancesPerBlock));
        instance = model->CreateInstanceAt(blocks.back().get() + inBlock * stride);
    }
    groups.push_back(instance);
    instance->Init(entity);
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

bool ComponentChunk::IsMember(const Entity& entity) const {
    auto index = static_cast<size_t>(entity.groupIds[static_cast<size_t>(groupSlotID)]);
    if (index >= groups.size()) return false;
    const ComponentGroup& g = *groups[index];
    return g.isActivated && g.entity == &entity;
}

void ComponentChunk::AddEntity(Entity* entity) {
    if (!IsTarget(*entity) || IsMember(*entity)) return;
    auto& slot = entity->groupIds[static_cast<size_t>(groupSlotID)];
    if (!bannedIndex.empty()) {
        int index = bannedIndex.back();
        ComponentGroup& g = *groups[static_cast<size_t>(index)];
        g.entity = entity;
        slot = index;
        g.isActivated = true;
        g.Init(entity);
        bannedIndex.pop_back();
        return;
    }
    slot = static_cast<std::int32_t>(groups.size());
    NewInstance(entity)->entity = entity;
}

void ComponentChunk::RemoveEntity(Entity* entity) {
    if (!IsTarget(*entity) || !IsMember(*entity)) return;
    int index = entity->groupIds[static_cast<size_t>(groupSlotID)];
    groups[static_cast<size_t>(index)]->isActivated = false;
    bannedIndex.push_back(index);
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
