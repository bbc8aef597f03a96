#pragma once

// One cell of the board: its kind, the base drawing order of tokens on it and the tokens standing
// on it (in arrival order). It lays its tokens out so that several stay visible on one cell.

#include <string>
#include <vector>

#include "client/table/board_types.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/widgets.h"

namespace client {

class LudoPlayer;

class LudoBoxProperty : public engine::Component {
  public:
    BoxType box_type = BoxType::Simple;
    int32_t CanvasOrder = 0;
    std::vector<LudoPlayer*> PlayerAdd;

    // Announces the token to every cell of this name (it joins the list; no layout).
    void PlayerADD(LudoPlayer* token);
    void AddPlayerList(const std::string& name, LudoPlayer* token);
    // Removes the token by its name, then lays this cell out again (whether it was here or not).
    void RemovePlayerList(LudoPlayer* token);
    void RemovePlayerListRejoin(LudoPlayer* token);
    // Layout by kind, by count, and into the destination slots.
    void GETSizeAndSetPosition();
    void SetAllPlayerPosition();
    void setTokenPositionForDestination();
    // Draws the tokens of other colours on this cell beneath `token`.
    void SetLayer(LudoPlayer* token);
    // Shows a footprint of `color` on the cell for `seconds` (a routine started on this cell).
    void FootPrintAnim(engine::Color color, float seconds);

    // The cell's point in the frame of the tokens (the board), and that of its sub-anchor i.
    engine::Vec3 BoardPosition() const;
    engine::Vec3 AnchorPosition(size_t i) const;
    engine::Node* Anchor(size_t i) const;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void Subscribe();
    void Unsubscribe();
    void MoveTokenTo(LudoPlayer* token, engine::Vec3 p);
    bool subscribed_ = false;
    uint64_t addId_ = 0, removeId_ = 0, removeRejoinId_ = 0, sizeId_ = 0, forgetId_ = 0;
};

// The board node: the frame in which cells and tokens have their positions.
engine::Node* BoardFrame();
// The nearest ancestor of `n` named "Board".
engine::Node* BoardAncestor(const engine::Node* n);
// The point of `n` in the frame of `frame` (an ancestor of it).
engine::Vec3 PointInFrame(const engine::Node* n, const engine::Node* frame);

}  // namespace client
