#include "game/GameStat.h"
#include "game/ResourcesData.h"

#include "characters/CharacterComponent.h"
#include "characters/MergeAreaFootprint.h"
#include "characters/MergeCandidate.h"
#include "characters/WorkSpotComponent.h"
#include "core/Entity.h"
#include "economy/UpgradeUI.h"
#include "platform/math/Random.h"
#include "production/MaterialComponent.h"

#include <algorithm>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// One decimal digit, halves rounded away from zero (1250 reads 1.3 K, as people round). A float
// times ten is exact in a double, so the tie test sees the float's true value.
void AppendOneDecimal(std::string& out, float value) {
    const double tenths = std::round(static_cast<double>(value) * 10.0);
    if (!(std::fabs(tenths) < 9007199254740992.0)) { // beyond 2^53 (or NaN, infinity) a float is whole
        char buf[64];
        const int n = std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(value));
        out.append(buf, n > 0 ? static_cast<size_t>(n) : 0);
        return;
    }
    const auto t = static_cast<std::int64_t>(tenths);
    if (t < 0) out += '-'; // a value that rounds to zero shows no sign
    const std::uint64_t magnitude = t < 0 ? static_cast<std::uint64_t>(-t) : static_cast<std::uint64_t>(t);
    out += std::to_string(magnitude / 10);
    out += '.';
    out += static_cast<char>('0' + magnitude % 10);
}

// The shortest text that reads back as the same float, always in plain digits: left to itself
// to_chars would write 100000 as "1e+05", and a money text never shows an exponent.
void AppendShortest(std::string& out, float value) {
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    out.append(buf, result.ptr);
}

// Returns how many thousands steps were taken; `n` is divided accordingly.
size_t ChooseUnit(float& n, size_t unitCount) {
    size_t k = 0;
    while (k + 1 < unitCount) {
        const float m = n / 1000.0f;
        if (m < 1.0f) break;
        n = m;
        ++k;
    }
    return k;
}

template <class Plain>
std::string ConvertWithUnits(GameStat& stat, float n, Plain plain) {
    stat.sb.clear();
    const size_t k = stat.numberUnits.size() < 2 ? 0 : ChooseUnit(n, stat.numberUnits.size());
    if (k == 0) {
        plain(stat.sb, n);
    } else {
        AppendOneDecimal(stat.sb, n);
        stat.sb += stat.numberUnits[k - 1];
    }
    return stat.sb;
}

} // namespace

std::string GameStat::ConvertNumberTextUnit(int number) {
    return ConvertWithUnits(*this, static_cast<float>(number), AppendShortest);
}

std::string GameStat::ConvertNumberTextUnit(std::int64_t number) {
    return ConvertWithUnits(*this, static_cast<float>(number), AppendOneDecimal);
}

std::string GameStat::ConvertNumberTextUnit(float number) {
    return ConvertWithUnits(*this, number, AppendOneDecimal);
}

// The merge area, the work spots' slots and merge partners.

glm::vec3 GameStat::GetRandomPositionOnMergeSpot() {
    const glm::vec3 p = mergeAreaEntity->transform->GetPosition() * xz;
    const glm::vec3 size = mergeAreaCollider ? mergeAreaCollider->GetBounds().Size() : glm::vec3(0.0f);
    // Inside the border: a worker drawn at the very edge would stand half off the area.
    const glm::vec2 reach = MergeAreaFootprint::HalfReach(size);
    // x first, then z: a seed gives the same spot on every platform.
    const float dx = platform::Random::Range(-reach.x, reach.x);
    const float dz = platform::Random::Range(-reach.y, reach.y);
    return p + glm::vec3(dx, 0.0f, dz);
}

glm::vec3 GameStat::GetMiddlePositionOnMergeSpot() {
    return mergeAreaEntity->transform->GetPosition() * xz;
}

bool GameStat::CheckIsMergeAble() {
    const ResourcesData* resources = resourceData;
    if (!resources) return false;
    for (const MergeableType* kind : resources->mergeableTypes) {
        if (!HasNextLevel(kind)) continue;
        int count = 0;
        for (const CharacterComponent* ch : characterComponents)
            if (ch->characterType == kind && IsMergeCandidate(ch) && ++count == 2) return true;
    }
    return false;
}

CharacterWorkingSpot* GameStat::GetFreeWorkSpot(CharacterComponent*, WorkSpotComponent* ws) {
    for (CharacterWorkingSpot& slot : ws->characterWorkingSpots)
        if (!slot.character && !slot.isLock) return &slot;
    return nullptr;
}

CharacterWorkingSpot* GameStat::GetExistWorkSpot(CharacterComponent* ch, WorkSpotComponent* ws) {
    for (CharacterWorkingSpot& slot : ws->characterWorkingSpots)
        if (slot.character == ch) return &slot;
    return nullptr;
}

CharacterComponent* GameStat::GetSameTypeWorkingCharacter(CharacterComponent* characterComponent,
                                                          WorkSpotComponent* workSpotComponent) {
    for (CharacterWorkingSpot& slot : workSpotComponent->characterWorkingSpots) {
        CharacterComponent* worker = slot.character;
        if (worker && worker->characterType == characterComponent->characterType &&
            worker->currentState != CharacterState::Effect)
            return worker;
    }
    return nullptr;
}

bool GameStat::IsCheckWorkSpotFull(WorkSpotComponent* workSpotComponent) {
    for (const CharacterWorkingSpot& slot : workSpotComponent->characterWorkingSpots)
        if (!slot.character) return false;
    return true;
}

// The upgrade panel.

UpgradeButton* GameStat::GetUpgradeButton(UpgradeType upgradeType) {
    if (!upgradeUI) return nullptr;
    for (UpgradeButton* button : upgradeUI->upgradeButtons)
        if (button && button->upgradeType == upgradeType) return button;
    return nullptr;
}

// Materials.

int GameStat::GetMaterialIndexForMaterialType(const std::vector<MaterialComponent*>& materials,
                                              MaterialType type) {
    for (size_t i = materials.size(); i-- > 0;)
        if (materials[i] && materials[i]->materialType == type) return static_cast<int>(i);
    return -1;
}
