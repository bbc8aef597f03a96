#include "client/core/set_assets.h"

#include "client/core/load_asset_bundle.h"
#include "engine/node.h"
#include "engine/widgets.h"

namespace client {

void SetAssets::Start() {
    auto* image = node()->GetComponent<engine::Image>();
    if (!image) return;
    std::optional<std::string> sprite;
    if (LoadAssetBundle::Inst) sprite = LoadAssetBundle::Inst->SetBackUISprite(oname);
    // Before the archive is loaded (or without the name) the image stays empty.
    image->sprite = sprite.value_or("");
}

}  // namespace client
