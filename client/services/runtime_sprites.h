#pragma once

// Sprites made at run time from downloaded pictures, registered under generated names so that an
// engine::Image shows one by setting its `sprite` to that name, as it would an archive sprite.
// The renderer reads the encoded bytes through Find() (or is handed each new sprite through the
// sink it installs).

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

// The presentation layer's hook: told of every sprite registered and released.
struct Sink {
    std::function<void(const Sprite&)> added;
    std::function<void(const std::string&)> removed;
};
void SetSink(Sink sink);

}  // namespace client::runtime_sprites
