/*
 * Lets EntityManager::Foreach visit the locks, each reached as data1.
 */
#pragma once

#include "core/ComponentGroup.h"
#include "economy/ObjectLockComponent.h"

class ObjectLockGroup : public Tamsel::ComponentGroupOf<ObjectLockGroup, ObjectLockComponent> {};
