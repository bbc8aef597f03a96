/*
 * Checks how a node tree becomes a flat list of things to draw, and how taps are answered from
 * that list. BuildDrawList walks the world and yields items in drawing order, with place, size and
 * colour worked out. TapAt and ScrollAt look up a point in such a list. A list is a snapshot, so
 * the tests build it again after they move, hide or disable a node. Its signature tells whether
 * two lists would draw the same picture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/draw_list.h"
#include "engine/hit_test.h"
#include "engine/world.h"

namespace engine {
namespace {

Node* LayoutCanvas(World& w, const std::string& name = "Canvas") {
    Node* c = w.screenRoot().AddChild(name);
    c->AddComponent<Canvas>();
    return c;
}

// Returns the image rather than the node; callers reach the node through node() to set its scale,
// order or active state.
Image* Box(Node* parent, const std::string& name, Vec3 pos, Size size = {100, 100}) {
    Node* n = parent->AddChild(name);
    n->position = pos;
    auto* img = n->AddComponent<Image>();
    img->size = size;
    return img;
}

std::vector<std::string> Names(const DrawList& l) {
    std::vector<std::string> out;
    for (const auto& d : l.items) out.push_back(d.node->name());
    return out;
}

// Each box but the first has a different reason not to be drawn, so a name too many in the result
// points to the rule that failed.
TEST(DrawList, ScaleZeroInactiveAndDisabledDrawNothing) {
    World w;
    Node* c = LayoutCanvas(w);
    Box(c, "Shown", {});
    Box(c, "Zero", {})->node()->scale = {0, 0, 0};
    Node* hiddenParent = c->AddChild("HiddenParent");
    // One zero axis is enough, and it hides the child although the child's own scale is 1.
    hiddenParent->scale = {1, 0, 1};
    Box(hiddenParent, "UnderZero", {});
    Box(c, "Off", {})->node()->SetActive(false);
    Box(c, "Disabled", {})->SetEnabled(false);
    Box(c, "Clear", {})->color = Color::Clear();
    auto* emptyFill = Box(c, "EmptyFill", {});
    emptyFill->radialFill = true;
    emptyFill->fillAmount = 0;
    EXPECT_EQ(Names(BuildDrawList(w)), std::vector<std::string>{"Shown"});
}

// The panel's scale applies to the child's offset and size: x = 100 + 2 * 10 = 120, y = 200 - 2 *
// 10 = 180, and 50 x 20 becomes 100 x 40. On the board 36 pixels go to a unit, so (2, 1) lands on
// (72, 36) and a width of 2 becomes 72.
TEST(DrawList, PlacesNodesInLayoutAndWorldUnits) {
    World w;
    Node* c = LayoutCanvas(w);
    Node* panel = c->AddChild("Panel");
    panel->position = {100, 200, 0};
    panel->scale = {2, 2, 1};
    panel->alpha = 0.5f;
    auto* img = Box(panel, "Child", {10, -10, 0}, {50, 20});
    // The item keeps its position at the pivot and carries the pivot along, so the 120 and 180
    // below are not shifted to a corner or the centre.
    img->pivot = {0, 1, 0};
    Node* board = w.screenRoot().AddChild("Board");
    auto* bc = board->AddComponent<Canvas>();
    bc->worldSpace = true;
    bc->pixelsPerUnit = 36;
    Box(board, "Cell", {2, 1, 0}, {2, 2});

    DrawList l = BuildDrawList(w);
    ASSERT_EQ(l.items.size(), 2u);
    // World space draws first: the board, then the layout canvas.
    const DrawItem& cell = l.items[0];
    EXPECT_EQ(cell.node->name(), "Cell");
    EXPECT_FLOAT_EQ(cell.at.x, 72);
    EXPECT_FLOAT_EQ(cell.at.y, 36);
    EXPECT_FLOAT_EQ(cell.at.w, 72);
    const DrawItem& child = l.items[1];
    EXPECT_FLOAT_EQ(child.at.x, 120);
    EXPECT_FLOAT_EQ(child.at.y, 180);
    EXPECT_FLOAT_EQ(child.at.w, 100);
    EXPECT_FLOAT_EQ(child.at.h, 40);
    // The panel's alpha passes down to the child: 255 * 0.5 = 127.5, rounded up to 128.
    EXPECT_EQ(child.color.a, 128);
    EXPECT_FLOAT_EQ(child.at.px, 0);
}

// Siblings sort by order and ties keep child order, as with C1 and C2. A child follows its parent
// directly, so C1Child comes before C2. Back is added last but has order -1 and draws first, while
// the persistent root draws above the screen.
TEST(DrawList, OrderOfSiblingsGroupsAndRoots) {
    World w;
    Node* c = LayoutCanvas(w);
    Box(c, "B", {})->node()->order = 2;
    Box(c, "A", {})->node()->order = 1;
    Image* tieFirst = Box(c, "C1", {});
    Box(tieFirst->node(), "C1Child", {});
    Box(c, "C2", {});  // order 0 like C1: child order decides
    Node* overlay = w.persistentRoot().AddChild("Overlay");
    overlay->AddComponent<Canvas>();
    Box(overlay, "Popup", {});
    Node* back = w.screenRoot().AddChild("Back");
    back->AddComponent<Canvas>();
    back->order = -1;
    Box(back, "Background", {});
    EXPECT_EQ(Names(BuildDrawList(w)),
              (std::vector<std::string>{"Background", "C1", "C1Child", "C2", "A", "B", "Popup"}));
}

TEST(HitTest, TopmostTargetTakesTheTap) {
    World w;
    Node* c = LayoutCanvas(w);
    std::vector<std::string> clicks;
    auto button = [&](const std::string& name, Vec3 pos, int order) {
        auto* img = Box(c, name, pos, {200, 200});
        img->node()->order = order;
        auto* b = img->node()->AddComponent<Button>();
        b->onClick = [&](const std::string& n) { clicks.push_back(n); };
        return b;
    };
    // Under spans x from -100 to 100 and Over from -50 to 150. So x = 60 lies on both and x = -90
    // on Under alone.
    button("Under", {0, 0, 0}, 0);
    Button* over = button("Over", {50, 0, 0}, 1);
    int tokenTaps = 0;
    Image* token = Box(c, "R1", {0, 300, 0}, {80, 80});
    token->node()->AddComponent<Tappable>()->onTap = [&] { ++tokenTaps; };

    DrawList l = BuildDrawList(w);
    EXPECT_TRUE(TapAt(w, l, 60, 0));   // both cover it: the one drawn later wins
    EXPECT_TRUE(TapAt(w, l, -90, 0));  // only the lower one
    EXPECT_TRUE(TapAt(w, l, 10, 320));
    EXPECT_FALSE(TapAt(w, l, 400, 400));  // nothing there
    EXPECT_EQ(clicks, (std::vector<std::string>{"Over", "Under"}));
    EXPECT_EQ(tokenTaps, 1);

    // A disabled button still covers what lies under it.
    over->interactable = false;
    l = BuildDrawList(w);
    // The tap is swallowed: it neither clicks the disabled button nor falls through to the one
    // below, so the count stays at 2.
    EXPECT_FALSE(TapAt(w, l, 60, 0));
    EXPECT_EQ(clicks.size(), 2u);
    // A hidden one does not.
    over->node()->scale = {0, 0, 0};
    l = BuildDrawList(w);
    EXPECT_TRUE(TapAt(w, l, 60, 0));
    EXPECT_EQ(clicks.back(), "Under");
}

TEST(HitTest, ScrollViewClipsItsContentAndInputsTakeFocus) {
    World w;
    Node* c = LayoutCanvas(w);
    Node* scroll = c->AddChild("Scroll");
    auto* sv = scroll->AddComponent<ScrollView>();
    // Centred on the node, so y from -100 to 100 is visible. The row reaches up to 130, and a tap
    // at 115 is on the row but outside the view.
    sv->viewport = {400, 200};
    Node* content = scroll->AddChild("Content");
    sv->content = content;
    int taps = 0;
    Image* row = Box(content, "Row", {0, 80, 0}, {400, 100});  // 30..130: partly outside
    row->node()->AddComponent<Button>()->onClick = [&](const std::string&) { ++taps; };

    DrawList l = BuildDrawList(w);
    EXPECT_FALSE(TapAt(w, l, 0, 115));  // outside the viewport: cut away
    EXPECT_TRUE(TapAt(w, l, 0, 50));
    // No row lies at this point; the viewport itself is enough to find the view.
    EXPECT_EQ(ScrollAt(l, 0, 0), sv);
    // Moves the row's centre from 80 to -20, so it now spans -70 to 30 and the tap at -50 hits it.
    // Before the drag that tap would have missed.
    sv->Drag({0, -100, 0});
    l = BuildDrawList(w);
    EXPECT_TRUE(TapAt(w, l, 0, -50));
    EXPECT_EQ(taps, 2);

    Node* a = c->AddChild("InputA");
    a->position = {0, -500, 0};
    auto* ia = a->AddComponent<TextInput>();
    std::string ended;
    ia->onEndEdit = [&](const std::string& t) { ended = t; };
    l = BuildDrawList(w);
    EXPECT_TRUE(TapAt(w, l, 0, -500));
    EXPECT_EQ(FocusedInput(w), ia);
    ia->Append("42");
    // The return value does not matter here. A tap that hits nothing still has to take the focus
    // away and report the whole text.
    TapAt(w, l, 500, -900);  // elsewhere: editing ends
    EXPECT_EQ(FocusedInput(w), nullptr);
    EXPECT_EQ(ended, "42");
}

TEST(DrawList, SignatureFollowsWhatShows) {
    World w;
    Node* c = LayoutCanvas(w);
    Image* img = Box(c, "Fill", {});
    img->radialFill = true;
    img->fillAmount = 0.5f;
    uint64_t a = BuildDrawList(w).Signature();
    // Building twice from an unchanged world must give the same value, or every frame would look
    // new.
    EXPECT_EQ(BuildDrawList(w).Signature(), a);
    img->fillAmount = 0.25f;
    EXPECT_NE(BuildDrawList(w).Signature(), a);
    EXPECT_FLOAT_EQ(BuildDrawList(w).items[0].fillAmount, 0.25f);
    // A ring moves in whole degrees: less than that draws the same picture.
    uint64_t quarter = BuildDrawList(w).Signature();
    // 0.25 of a turn is 90 degrees. Adding 0.4 of a degree still counts as 90, while a full degree
    // more gives 91 and a new signature.
    img->fillAmount = 0.25f + 0.4f / 360;
    EXPECT_EQ(BuildDrawList(w).Signature(), quarter);
    img->fillAmount = 0.25f + 1.0f / 360;
    EXPECT_NE(BuildDrawList(w).Signature(), quarter);
}

}  // namespace
}  // namespace engine
