#pragma once

// LoadImages builds sprites from downloaded textures; Server turns a picture address into a
// sprite for a callback. One of each per app, on persistent nodes (CreateImageServices).

#include <functional>
#include <string>

#include "client/services/picture.h"
#include "engine/component.h"

namespace engine {
class World;
}

namespace client {

class LoadImages : public engine::Component {
  public:
    static LoadImages* Inst;
    // A sprite covering the whole texture, pivot at its lower-left corner, registered for display.
    static SpritePtr GetSprite(const TexturePtr& texture);

  protected:
    void Awake() override;
    void OnDestroy() override;
};

class Server : public engine::Component {
  public:
    static Server* Inst;
    // Nothing for an empty address; otherwise downloads the picture and, on success only, calls
    // back with its sprite.
    void Image(const std::string& url, std::function<void(SpritePtr)> onResponse);

  protected:
    void Awake() override;
    void OnDestroy() override;
};

// Web, Server and LoadImages on persistent nodes (each made once).
void CreateImageServices(engine::World& world);

}  // namespace client
