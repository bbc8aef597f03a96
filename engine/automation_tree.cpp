// The node fields the automation port reports.

#include "engine/automation.h"
#include "engine/node.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace engine::automation {

namespace {

Json Vec(Vec3 v) {
    return Json::array({v.x, v.y, v.z});
}

// Depth first, each node before its children. The node passed in is not reported itself, so the
// two roots never appear in the output. Inactive nodes are listed like others, but a destroyed one
// is left out with its whole subtree.
void Walk(const Node& n, Json& out) {
    for (const auto& c : n.children()) {
        if (c->IsDestroyed()) continue;
        out.push_back(NodeJson(*c));
        Walk(*c, out);
    }
}

}  // namespace

Json NodeJson(const Node& n) {
    Json j;
    j["name"] = n.name();
    j["path"] = n.Path();
    j["active"] = n.activeSelf();
    j["activeInHierarchy"] = n.IsActiveInHierarchy();
    j["shown"] = n.IsShown();
    j["position"] = Vec(n.position);
    j["scale"] = Vec(n.scale);
    j["order"] = n.order;
    // On a node with both widgets the Text supplies "text", while "focused" below still comes from
    // the TextInput.
    if (auto* t = n.GetComponent<Text>())
        j["text"] = t->text;
    else if (auto* in = n.GetComponent<TextInput>())
        j["text"] = in->text;
    if (auto* in = n.GetComponent<TextInput>()) j["focused"] = in->focused;
    if (auto* img = n.GetComponent<Image>()) {
        j["sprite"] = img->sprite;
        j["fillAmount"] = img->fillAmount;
    }
    // Either switch alone turns this false: interactable on a disabled component still reports
    // false.
    if (auto* b = n.GetComponent<Button>()) j["enabled"] = b->interactable && b->enabled();
    if (auto* t = n.GetComponent<Tappable>()) j["tappable"] = t->CanBeTapped();
    return j;
}

Json TreeJson(World& world) {
    Json nodes = Json::array();
    Walk(world.persistentRoot(), nodes);
    Walk(world.screenRoot(), nodes);
    return nodes;
}

}  // namespace engine::automation
