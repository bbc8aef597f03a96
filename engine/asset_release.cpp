/*
 * Walks the world's node trees for the picture names in use and passes that set to each registered
 * holder, which frees the rest and reports what it freed. The holders sit in one process-wide map.
 */
#include "engine/asset_release.h"

#include <map>

#include "engine/node.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace engine::assets {

namespace {

std::map<int, Releaser>& Holders() {
    static std::map<int, Releaser> holders;
    return holders;
}

void Collect(const Node& n, std::set<std::string>& names) {
    if (auto* img = n.GetComponent<Image>(); img && !img->sprite.empty()) names.insert(img->sprite);
    if (auto* anim = n.GetComponent<AnimationPlayer>())
        for (const auto& [state, clip] : anim->states)
            names.insert(clip.sprites.begin(), clip.sprites.end());
    for (const auto& c : n.children()) Collect(*c, names);
}

}  // namespace

// Ids start at 1 and are not reused, so a stale id cannot remove a later holder.
int AddHolder(Releaser releaser) {
    static int next = 0;
    Holders()[++next] = std::move(releaser);
    return next;
}

void RemoveHolder(int id) {
    Holders().erase(id);
}

std::set<std::string> NamesInUse(World& world) {
    std::set<std::string> names;
    for (Node* root : world.Roots()) Collect(*root, names);
    return names;
}

Released ReleaseUnreferenced(World& world) {
    Released total;
    // Without holders the tree walk is skipped. Releasers run inside the loop below, so they must
    // not remove their own entry.
    if (Holders().empty()) return total;
    std::set<std::string> inUse = NamesInUse(world);
    for (auto& [id, release] : Holders()) {
        Released r = release(inUse);
        total.pictures += r.pictures;
        total.bytes += r.bytes;
    }
    return total;
}

}  // namespace engine::assets
