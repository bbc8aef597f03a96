#include "client/services/img_loader.h"

#include <memory>
#include <optional>

#include "client/services/runtime_sprites.h"
#include "client/services/web.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/widgets.h"

namespace client {

void IMGLoader::Awake() {
    icon = node()->GetComponent<engine::Image>();
}

void IMGLoader::OnDestroy() {
    if (current_ && ownsCurrent_) runtime_sprites::Release(current_->name);
    current_.reset();
}

void IMGLoader::LoadIMG(const std::string& url, bool /*offline*/) {
    if (!enabled()) return;
    StartRoutine(Download(url));
}

void IMGLoader::LoadIMG(const SpritePtr& spriteImage) {
    Show(spriteImage, false);
}

engine::Routine IMGLoader::Download(std::string url) {
    if (!Web::Inst) {
        engine::log::Error("IMGLoader: no Web service to download {}", url);
        co_return;
    }
    // The callback may come after this routine has stopped with its node: it only fills `result`.
    auto result = std::make_shared<std::optional<TexturePtr>>();
    Web::Inst->Image(url, [result](TexturePtr tex, bool failed) {
        *result = failed ? nullptr : std::move(tex);
    });
    // A named awaiter with a non-owning capture (`result` lives in this frame as long as the wait
    // can run): GCC 12 may destroy a temporary of a co_await expression twice.
    auto finished = engine::Until([pending = result.get()] { return pending->has_value(); });
    co_await finished;
    TexturePtr tex = **result;
    if (!tex) co_return;
    isLoaded = true;
    Sprite s;
    s.texture = tex;
    s.rect = {0, 0, float(tex->width), float(tex->height)};
    s.pivot = {0.5f, 0.5f, 0};
    Show(runtime_sprites::Register(std::move(s)), true);
}

void IMGLoader::Show(SpritePtr sprite, bool owned) {
    if (!sprite) return;
    // A sprite this loader registered itself is released once it no longer shows.
    if (current_ && ownsCurrent_ && current_ != sprite) runtime_sprites::Release(current_->name);
    current_ = std::move(sprite);
    ownsCurrent_ = owned;
    if (icon) icon->sprite = current_->name;
}

}  // namespace client
