/*
 * Keeps run-time sprites in one map by generated name and passes each addition and removal to the
 * sink, or to the renderer's registry where the sink has no such function.
 */
#include "client/services/runtime_sprites.h"

#include <map>

#include "engine/runtime_sprites.h"

namespace client::runtime_sprites {

namespace {

struct Registry {
    std::map<std::string, SpritePtr> sprites;
    uint64_t next = 1;
    Sink sink;
};

Registry& R() {
    static Registry r;
    return r;
}

}  // namespace

SpritePtr Register(Sprite sprite) {
    // The counter only goes up, so a released name is not used again in the same run.
    sprite.name = "web/" + std::to_string(R().next++);
    auto ptr = std::make_shared<const Sprite>(std::move(sprite));
    R().sprites[ptr->name] = ptr;
    if (R().sink.added)
        R().sink.added(*ptr);
    else if (ptr->texture)
        engine::runtime_sprites::Register(ptr->name, ptr->texture->bytes);
    return ptr;
}

SpritePtr Find(const std::string& name) {
    auto it = R().sprites.find(name);
    return it == R().sprites.end() ? nullptr : it->second;
}

// An unknown or already released name stops here. When name refers to the string inside the
// sprite, the caller must hold a SpritePtr during the call, as the erase may drop the last other
// one.
void Release(const std::string& name) {
    if (!R().sprites.erase(name)) return;
    if (R().sink.removed)
        R().sink.removed(name);
    else
        engine::runtime_sprites::Release(name);
}

size_t Count() {
    return R().sprites.size();
}

void SetSink(Sink sink) {
    R().sink = std::move(sink);
}

}  // namespace client::runtime_sprites
