#pragma once

// One frame's picture as data: every visible image, text and input in drawing order, with its
// place in layout units (the 1080 x 1920 portrait canvas, origin at the centre, y up), and every
// node a tap can land on. The renderer draws the list; hit testing walks it backwards. Building
// it needs no SDL, so tests read it directly.
//
// Drawing order: each Canvas node starts a drawing group (nodes outside any canvas belong to an
// implicit layout group of their root). Groups draw sorted by the canvas node's `order`, then
// world space before layout space, then the screen before the persistent nodes; inside a group,
// siblings draw in ascending `order`, ties in child order, parents before children. A node at
// scale 0 (itself or an ancestor), inactive or destroyed draws nothing and cannot be hit.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/widgets.h"

namespace engine {

class World;
class Node;

// A rectangle placed by its pivot point, turned about that point.
struct Placement {
    float x = 0, y = 0;          // the pivot point, layout units
    float w = 0, h = 0;          // size, layout units (node scale applied)
    float px = 0.5f, py = 0.5f;  // pivot inside the rectangle, 0..1
    float angle = 0;             // degrees, counter-clockwise
    bool Contains(float lx, float ly) const;
};

struct ClipRect {
    float left, bottom, right, top;  // layout units
    bool Contains(float x, float y) const {
        return x >= left && x <= right && y >= bottom && y <= top;
    }
};

enum class DrawKind { Image, Text, Input };

// Names and texts are views of the widgets' own strings (or of the list's own, for an input's
// shown text): a list is read in the frame it was built in, before the game changes them.
struct DrawItem {
    DrawKind kind = DrawKind::Image;
    const Node* node = nullptr;
    Placement at;
    Color color;    // alpha includes the node's world alpha
    int clip = -1;  // index into DrawList::clips, -1: none
    // image
    std::string_view sprite;
    bool radialFill = false;
    float fillAmount = 1;  // in whole degrees of a turn
    bool preserveAspect = false;
    // text and input
    std::string_view text;
    std::string_view font;
    float fontSize = 0;            // layout units before the node's scale
    float scaleX = 1, scaleY = 1;  // the node's world scale (texts are drawn scaled by it)
    float boxWidth = 0;            // wrap width, layout units before the node's scale
    TextAlign align = TextAlign::Center;
    bool bold = false;
};

enum class HitKind { Button, Tappable, Input, Blocker, Scroll, Hold };

struct HitTarget {
    HitKind kind;
    Node* node;
    Component* component;
    Placement at;
    int clip = -1;
};

struct DrawList {
    DrawList() = default;
    DrawList(DrawList&&) = default;
    DrawList& operator=(DrawList&&) = default;
    // The items' views may point into `ownTexts`: a copy would point into the original.
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;

    std::vector<DrawItem> items;
    std::vector<HitTarget> targets;  // in drawing order
    std::vector<ClipRect> clips;
    std::deque<std::string> ownTexts;  // texts made for the list (an input's, with its caret)
    // Equal for two frames that would draw the same picture.
    uint64_t Signature() const;
    // DrawItemSignature of every item, worked out once.
    const std::vector<uint64_t>& ItemSignatures() const;
    // Empties the list, keeping its storage.
    void Clear();

  private:
    mutable std::vector<uint64_t> itemSignatures_;
    mutable bool signed_ = false;
};

DrawList BuildDrawList(World& world);
// The same into `out`, whose storage is used again (a display builds a list every frame).
void BuildDrawList(World& world, DrawList& out);
// Equal for two items that draw the same (the clip rectangle aside).
uint64_t DrawItemSignature(const DrawItem& item);

}  // namespace engine
