#pragma once

#include <string>
#include <vector>

class ResourcesData;

namespace Tamsel {
class EntityManager;
}

// What the production systems need of the designer's content and cannot do without: a making or
// building spot has one element per slot, a stock pile grid is at least 1 by 1, every target, get
// and give spot is a stock spot, there is at least one building template, every building template
// has a building, a site's stock piles every material its buildings use, and each material made
// has its template, of its own kind. Walks the announced
// entities of every production group (cost: one pass over them). One line per fault, naming the
// object and the field; empty when all holds.
std::vector<std::string> ValidateProductionContent(Tamsel::EntityManager& entities,
                                                   const ResourcesData* resources);
