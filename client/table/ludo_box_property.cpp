/*
 * Keeps the list of tokens standing on one cell and places, scales and orders them so that stacked
 * tokens stay visible. While enabled, a cell listens to the static events of LudoMatchController.
 * An added token only joins the list, a normal removal also lays the cell out, and SetPlayerSize
 * asks each listening cell for a layout. The layout depends first on the kind of cell, then on the
 * number of tokens. Points are worked out in the board's frame, because the tokens hang under the
 * board and not under the cell.
 */
#include "client/table/ludo_box_property.h"

#include <algorithm>

#include "client/table/game_manager.h"
#include "client/table/ludo_home_controller.h"
#include "client/table/ludo_match_controller.h"
#include "client/table/ludo_player.h"
#include "engine/node.h"
#include "engine/world.h"

namespace client {

namespace {

using engine::Vec3;

struct Spot {
    float dx, dy;
};

// Offsets by token count (2 to 6) and the scale the tokens take.
constexpr Spot kTwo[] = {{-0.8f, 0}, {0.8f, 0}};
constexpr Spot kThree[] = {{-0.9f, -0.2f}, {0, -0.2f}, {0.9f, -0.2f}};
constexpr Spot kFour[] = {{0.8f, 0.8f}, {-0.8f, 0.8f}, {0.8f, -0.8f}, {-0.8f, -0.8f}};
constexpr Spot kFive[] = {{-0.9f, 0.8f}, {0, 0.8f}, {-0.9f, -0.8f}, {0, -0.8f}, {0.9f, -0.2f}};
constexpr Spot kSix[] = {{-0.9f, 0.8f}, {0, 0.8f},    {-0.9f, -0.8f},
                         {0, -0.8f},    {0.9f, 0.8f}, {0.9f, -0.8f}};

// Null for a count outside 2 to 6: the caller centres a single token itself and leaves seven or
// more where they are.
const Spot* SpotsFor(size_t n) {
    switch (n) {
        case 2:
            return kTwo;
        case 3:
            return kThree;
        case 4:
            return kFour;
        case 5:
            return kFive;
        case 6:
            return kSix;
        default:
            return nullptr;
    }
}

// Three tokens are drawn smaller than four because they share one row, 0.9 apart, while four stand
// in a square with 1.6 between neighbours.
float ScaleFor(size_t n) {
    switch (n) {
        case 1:
        case 2:
            return 1.0f;
        case 3:
            return 0.7f;
        case 4:
            return 0.8f;
        default:
            return 0.5f;
    }
}

engine::Routine Footprint(engine::Node* print, float seconds) {
    co_await engine::Seconds(seconds);
    print->Destroy();
}

}  // namespace

engine::Node* BoardFrame() {
    auto* w = engine::World::Current();
    return w ? w->FindNode("Board") : nullptr;
}

// Climbs from `n` to `frame`, applying each parent's scale and position; rotation is not
// considered. A node at x = 2 under a parent at x = 10 with scale 0.5 gives 10 + 2 × 0.5 = 11.
// With a null frame the climb ends at the root.
Vec3 PointInFrame(const engine::Node* n, const engine::Node* frame) {
    Vec3 p{};
    const engine::Node* x = n;
    while (x && x != frame) {
        p = x->position + p.Scaled(x->scale);
        x = x->parent();
    }
    return p;
}

void LudoBoxProperty::OnEnable() {
    Subscribe();
}

void LudoBoxProperty::OnDisable() {
    Unsubscribe();
}

void LudoBoxProperty::OnDestroy() {
    Unsubscribe();
}

void LudoBoxProperty::Subscribe() {
    // Keeps a second call from registering the handlers twice and losing the first set of ids.
    if (subscribed_) return;
    subscribed_ = true;
    addId_ = LudoMatchController::Add_Player.Subscribe(
        [this](const std::string& name, LudoPlayer* t) { AddPlayerList(name, t); });
    removeId_ = LudoMatchController::Remove_Player.Subscribe(
        [this](LudoPlayer* t) { RemovePlayerList(t); });
    removeRejoinId_ = LudoMatchController::Remove_Player_Rejoin.Subscribe(
        [this](LudoPlayer* t) { RemovePlayerListRejoin(t); });
    sizeId_ = LudoMatchController::SetPlayerSize.Subscribe([this] { GETSizeAndSetPosition(); });
    // Compares pointers without reading the token, and leaves the layout as it is.
    forgetId_ = LudoMatchController::Forget_Token.Subscribe(
        [this](LudoPlayer* t) { std::erase(PlayerAdd, t); });
}

void LudoBoxProperty::Unsubscribe() {
    // OnDisable and OnDestroy both come here; the flag makes the later call do nothing.
    if (!subscribed_) return;
    subscribed_ = false;
    LudoMatchController::Add_Player.Unsubscribe(addId_);
    LudoMatchController::Remove_Player.Unsubscribe(removeId_);
    LudoMatchController::Remove_Player_Rejoin.Unsubscribe(removeRejoinId_);
    LudoMatchController::SetPlayerSize.Unsubscribe(sizeId_);
    LudoMatchController::Forget_Token.Unsubscribe(forgetId_);
}

void LudoBoxProperty::PlayerADD(LudoPlayer* token) {
    LudoMatchController::OnAdd_Player(node()->name(), token);
}

// The list accepts duplicates, so a token has to be removed before it is announced again.
void LudoBoxProperty::AddPlayerList(const std::string& name, LudoPlayer* token) {
    if (name == node()->name()) PlayerAdd.push_back(token);
}

void LudoBoxProperty::RemovePlayerList(LudoPlayer* token) {
    RemovePlayerListRejoin(token);
    GETSizeAndSetPosition();
}

// Tokens are matched by node name, so names must be unique across all seats. At most one entry is
// erased, and a cell without the token is left unchanged.
void LudoBoxProperty::RemovePlayerListRejoin(LudoPlayer* token) {
    const std::string& name = token->node()->name();
    auto it = std::find_if(PlayerAdd.begin(), PlayerAdd.end(),
                           [&](LudoPlayer* p) { return p->node()->name() == name; });
    if (it != PlayerAdd.end()) PlayerAdd.erase(it);
}

void LudoBoxProperty::GETSizeAndSetPosition() {
    // Tokens on a Home cell all get the same point, full size and the same order; they are not
    // spread out.
    if (box_type == BoxType::Home) {
        Vec3 p = BoardPosition();
        for (LudoPlayer* t : PlayerAdd) {
            t->node()->scale = {1, 1, 1};
            MoveTokenTo(t, p);
            t->node()->order = CanvasOrder;
        }
        return;
    }
    if (PlayerAdd.size() > 1) {
        // The destination layout sets no scale, so the size left by an earlier crowded cell is
        // reset here. A lone token skips this branch and is centred at full size below, on a
        // destination cell too.
        for (LudoPlayer* t : PlayerAdd) t->node()->scale = {1, 1, 1};
        if (box_type == BoxType::Destination) {
            setTokenPositionForDestination();
            return;
        }
    }
    SetAllPlayerPosition();
}

void LudoBoxProperty::MoveTokenTo(LudoPlayer* token, Vec3 p) {
    token->node()->position = p;
    // A zero-length move takes the place of a layout tween still running on the token.
    world().tweens().Move(token->node(), p, 0);
}

void LudoBoxProperty::SetAllPlayerPosition() {
    size_t n = PlayerAdd.size();
    Vec3 c = BoardPosition();
    if (n == 1) {
        MoveTokenTo(PlayerAdd[0], c);
    } else if (const Spot* spots = SpotsFor(n)) {
        // With two tokens on a cell at x = 10, the first glides to 9.2 and the second to 10.8.
        for (size_t i = 0; i < n; ++i)
            world().tweens().Move(PlayerAdd[i]->node(), {c.x + spots[i].dx, c.y + spots[i].dy, c.z},
                                  0.5, engine::Ease::InOutSine);
    }
    for (size_t i = 0; i < n; ++i) {
        engine::Node* t = PlayerAdd[i]->node();
        // Later arrivals get a higher order and are drawn above earlier ones.
        t->order = CanvasOrder + static_cast<int>(i);
        if (n <= 6) {
            float s = ScaleFor(n);
            t->scale = {s, s, s};
        }
    }
}

void LudoBoxProperty::setTokenPositionForDestination() {
    // Slots fill from the back: the first token takes anchor 3 and the fourth anchor 0. Further
    // tokens are not moved.
    for (size_t i = 0; i < PlayerAdd.size() && i < 4; ++i) {
        engine::Node* anchor = Anchor(3 - i);
        if (!anchor) continue;
        MoveTokenTo(PlayerAdd[i], AnchorPosition(3 - i));
        PlayerAdd[i]->node()->order = anchor->order;
    }
}

void LudoBoxProperty::SetLayer(LudoPlayer* token) {
    if (PlayerAdd.size() < 2) return;
    // The normal layout starts at CanvasOrder, so one less puts the other colours beneath. This
    // holds until the next layout assigns orders again.
    for (LudoPlayer* t : PlayerAdd)
        if (t->tokenColor() != token->tokenColor()) t->node()->order = CanvasOrder - 1;
}

void LudoBoxProperty::FootPrintAnim(engine::Color color, float seconds) {
    engine::Node* parent = node();
    if (box_type == BoxType::HomeAdventure && Anchor(0)) parent = Anchor(0);
    std::string name = GameManager::Inst ? GameManager::Inst->FootPrint : "FootPrint";
    engine::Node* print = world().Instantiate(name, *parent);
    if (!print) return;
    if (auto* img = print->GetComponent<engine::Image>()) img->color = color;
    StartRoutine(Footprint(print, seconds));
}

engine::Node* BoardAncestor(const engine::Node* n) {
    for (engine::Node* x = n ? n->parent() : nullptr; x; x = x->parent())
        if (x->name() == "Board") return x;
    return nullptr;
}

Vec3 LudoBoxProperty::BoardPosition() const {
    return PointInFrame(node(), BoardAncestor(node()));
}

engine::Node* LudoBoxProperty::Anchor(size_t i) const {
    return node()->Child(i);
}

// Falls back to the cell's own point when the sub-anchor does not exist.
Vec3 LudoBoxProperty::AnchorPosition(size_t i) const {
    engine::Node* a = Anchor(i);
    return a ? PointInFrame(a, BoardAncestor(node())) : BoardPosition();
}

}  // namespace client
