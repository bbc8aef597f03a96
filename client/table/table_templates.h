#pragma once

#include "engine/world.h"

namespace client {

// The table's templates: the token "PlayerPref", the "FootPrint", the "coinPrefab" and the
// number strip's "numberPrefab".
void RegisterTableTemplates(engine::World& world);

}  // namespace client
