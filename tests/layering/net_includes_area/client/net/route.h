#pragma once
// The dispatcher calling into a screen it should only reach through a registered handler.
#include "client/table/game_manager.h"
