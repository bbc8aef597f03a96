#pragma once

// IMGLoader sits on a node with an engine::Image (its `icon`) and shows a picture downloaded from
// an address there (player avatars). When two downloads overlap, the one that finishes last
// stays; a failed download leaves the picture as it was.

#include <string>

#include "client/services/picture.h"
#include "engine/component.h"
#include "engine/routine.h"

namespace engine {
class Image;
}

namespace client {

class IMGLoader : public engine::Component {
  public:
    engine::Image* icon = nullptr;
    bool isLoaded = false;

    // Starts the download when the component is enabled; `offline` is not used.
    void LoadIMG(const std::string& url, bool offline = false);
    // Shows the sprite at once.
    void LoadIMG(const SpritePtr& spriteImage);

    const SpritePtr& current() const { return current_; }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    engine::Routine Download(std::string url);
    void Show(SpritePtr sprite, bool owned);
    SpritePtr current_;
    bool ownsCurrent_ = false;
};

}  // namespace client
