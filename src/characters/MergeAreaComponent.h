#pragma once

#include "core/IComponent.h"

// Marks the merge area's entity.
class MergeAreaComponent : public Tamsel::IComponent {};
