#pragma once

// Sprites made at run time from downloaded pictures, registered under generated names so that an
// engine::Image shows one by setting its `sprite` to that name, as it would an archive sprite
// (the picture's bytes go to the renderer's engine::runtime_sprites under the same name).

#include <functional>
#include <string>

#include "client/services/picture.h"

namespace client::runtime_sprites {

// Registers `sprite` under a new name ("web/<n>") and returns the registered copy.
SpritePtr Register(Sprite sprite);
// The sprite of a registered name; null when unknown.
SpritePtr Find(const std::string& name);
// Forgets a name (a picture replaced or its image gone).
void Release(const std::string& name);
size_t Count();

// A hook told of every sprite registered and released, in place of the renderer's registry
// (kept for the program's wiring; without one the renderer's registry gets them directly).
struct Sink {
    std::function<void(const Sprite&)> added;
    std::function<void(const std::string&)> removed;
};
void SetSink(Sink sink);

}  // namespace client::runtime_sprites
