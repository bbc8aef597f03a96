#pragma once

// Decoded pictures are kept by whoever draws them (the renderers' texture caches). They are
// released when nothing in the world names them any more: after each screen load (the screen
// before is gone by then) and when a screen asks for it. Names in use are every Image's sprite
// and every sprite animation's frames, on active and inactive nodes alike.

#include <cstddef>
#include <functional>
#include <set>
#include <string>

namespace engine {

class World;

namespace assets {

struct Released {
    size_t pictures = 0;
    size_t bytes = 0;
};

using Releaser = std::function<Released(const std::set<std::string>& inUse)>;

// A holder of decoded pictures; the id removes it again.
int AddHolder(Releaser releaser);
void RemoveHolder(int id);

// The picture names the world's nodes use.
std::set<std::string> NamesInUse(World& world);
// Asks every holder to free the pictures the world does not use; answers what was freed.
Released ReleaseUnreferenced(World& world);

}  // namespace assets
}  // namespace engine
