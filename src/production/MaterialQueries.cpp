/*
 * Searches a material list from the back, so the last match wins; null entries are skipped and -1
 * means none.
 */
#include "production/MaterialComponent.h"
#include "runtime/GameStat.h"

int GameStat::GetMaterialIndexForMaterialType(const std::vector<MaterialComponent*>& materials,
                                              MaterialType type) {
    for (size_t i = materials.size(); i-- > 0;)
        if (materials[i] && materials[i]->materialType == type) return static_cast<int>(i);
    return -1;
}
