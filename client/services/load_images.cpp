/*
 * Turns downloaded textures into registered sprites and passes them to callbacks. Server::Image
 * starts the download on Web and, once the texture arrives, LoadImages::GetSprite wraps and
 * registers it.
 */
#include "client/services/load_images.h"

#include "client/services/runtime_sprites.h"
#include "client/services/web.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"

namespace client {

LoadImages* LoadImages::Inst = nullptr;
Server* Server::Inst = nullptr;

// Each call registers a new sprite, even for the same texture. It stays registered until its name
// goes to runtime_sprites::Release, which is left to the receiver.
SpritePtr LoadImages::GetSprite(const TexturePtr& texture) {
    if (!texture) return nullptr;
    Sprite s;
    s.texture = texture;
    s.rect = {0, 0, float(texture->width), float(texture->height)};
    s.pivot = {0, 0, 0};
    return runtime_sprites::Register(std::move(s));
}

void LoadImages::Awake() {
    engine::KeepFirstInstance(Inst, this);
}

void LoadImages::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

void Server::Image(const std::string& url, std::function<void(SpritePtr)> onResponse) {
    if (url.empty()) return;
    if (!Web::Inst) {
        engine::log::Error("Server.Image: no Web service to download {}", url);
        return;
    }
    // The callback runs later, from Web's Update. The lambda holds onResponse but not this, so it
    // does not depend on the Server still being there.
    Web::Inst->Image(url, [onResponse = std::move(onResponse)](TexturePtr tex, bool failed) {
        if (failed || !onResponse) return;
        onResponse(LoadImages::GetSprite(tex));
    });
}

void Server::Awake() {
    engine::KeepFirstInstance(Inst, this);
}

void Server::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

void CreateImageServices(engine::World& world) {
    CreateWeb(world);
    if (!Server::Inst) world.persistentRoot().AddChild("Server")->AddComponent<Server>();
    if (!LoadImages::Inst)
        world.persistentRoot().AddChild("LoadImages")->AddComponent<LoadImages>();
}

}  // namespace client
