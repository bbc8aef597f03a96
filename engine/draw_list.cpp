/*
 * Flattens the screen and persistent node trees into one list of draw items, clip rectangles and
 * hit targets, and hashes the list so that an unchanged frame can be recognised. The builder
 * starts with one group per root and opens another for each enabled canvas it reaches. Every group
 * is walked parents first, then the groups are sorted and joined. Drawing and tapping both use
 * this list, so what is seen and what can be hit come from the same placements.
 */
#include "engine/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"

namespace engine {

// The position marks the pivot, so the box reaches px * w to its left: with w 100 and px 0.5, dx
// may run from -50 to 50. Points on an edge count as inside.
bool Placement::Contains(float lx, float ly) const {
    float dx = lx - x, dy = ly - y;
    if (angle != 0) {
        // Into the rectangle's own axes.
        float r = -angle * 3.14159265f / 180.0f;
        // Turning the point back by the angle allows a plain box test. At 90 degrees the offset
        // (0, 10) becomes (10, 0).
        float c = std::cos(r), s = std::sin(r);
        float rx = dx * c - dy * s, ry = dx * s + dy * c;
        dx = rx;
        dy = ry;
    }
    float left = -px * w, bottom = -py * h;
    return dx >= left && dx <= left + w && dy >= bottom && dy <= bottom + h;
}

namespace {

// What a node inherits on the way down. The position is already in layout units; clip is an index
// into the output's clips, or -1 for none.
struct Xf {
    Vec3 pos;
    Vec3 scale;
    float alpha;
    float angle;
    int clip;
};

// Items and targets that are sorted as one block: those of a root or of one canvas. An order
// inside a group never lifts a node above another group.
struct Group {
    Node* root;
    int order;
    bool worldSpace;
    int rootIndex;
    size_t seq;
    float k;  // layout units per unit of the group
    Xf start;
    std::vector<DrawItem> items;
    std::vector<HitTarget> targets;
};

Color WithAlpha(Color c, float alpha) {
    c.a = static_cast<uint8_t>(std::lround(std::clamp(c.a * alpha, 0.0f, 255.0f)));
    return c;
}

class Builder {
  public:
    explicit Builder(DrawList& out) : out_(out) {}

    void AddRoot(Node& root, int rootIndex) {
        // A root starts from a neutral transform, so its own position, scale and alpha play no
        // part.
        Group g{&root, 0, false, rootIndex, groups_.size(), 1, {{}, {1, 1, 1}, 1, 0, -1}, {}, {}};
        groups_.push_back(std::move(g));
    }

    void Run() {
        // Groups found while walking are appended and walked in turn.
        for (size_t i = 0; i < groups_.size(); ++i) {
            current_ = i;
            // Copied out because the walk may append to groups_ and move its storage, which would
            // leave a reference to the start transform dangling.
            Node* root = groups_[i].root;
            Xf start = groups_[i].start;
            VisitContents(*root, start);
        }
        // Pointers into groups_ hold only from here on, when it no longer grows.
        std::vector<Group*> sorted;
        for (auto& g : groups_) sorted.push_back(&g);
        // Lower order comes first, then world-space canvases before the others, then the screen
        // root before the persistent one. Groups that still tie stay in the order they were found.
        std::stable_sort(sorted.begin(), sorted.end(), [](const Group* a, const Group* b) {
            if (a->order != b->order) return a->order < b->order;
            if (a->worldSpace != b->worldSpace) return a->worldSpace;
            return a->rootIndex < b->rootIndex;
        });
        for (Group* g : sorted) {
            for (auto& it : g->items) out_.items.push_back(std::move(it));
            for (auto& t : g->targets) out_.targets.push_back(t);
        }
    }

  private:
    Group& G() { return groups_[current_]; }

    // Draws a node's own widgets and walks its children.
    void VisitContents(Node& n, const Xf& xf) {
        // A node's own items come before those of its children. Its own widgets keep the inherited
        // clip; a scroll view narrows it only for the children.
        Emit(n, xf);
        int childClip = xf.clip;
        if (auto* sv = n.GetComponent<ScrollView>(); sv && sv->enabled()) {
            float k = G().k;
            float w = sv->viewport.w * std::abs(xf.scale.x) * k;
            float h = sv->viewport.h * std::abs(xf.scale.y) * k;
            ClipRect r{xf.pos.x - w / 2, xf.pos.y - h / 2, xf.pos.x + w / 2, xf.pos.y + h / 2};
            // A nested view shows only what its outer view also shows: -100 to 100 outside and 50
            // to 150 inside leave 50 to 100. The reference p must not be used after the push_back
            // below.
            if (xf.clip >= 0) {
                const ClipRect& p = out_.clips[xf.clip];
                r = {std::max(r.left, p.left), std::max(r.bottom, p.bottom),
                     std::min(r.right, p.right), std::min(r.top, p.top)};
            }
            out_.clips.push_back(r);
            childClip = static_cast<int>(out_.clips.size() - 1);
        }
        const auto& kids = n.children();
        if (kids.empty()) return;
        std::vector<Node*> order;
        order.reserve(kids.size());
        // Pointers are sorted, not the child list itself; siblings of equal order keep their place
        // in it.
        for (const auto& c : kids) order.push_back(c.get());
        std::stable_sort(order.begin(), order.end(),
                         [](const Node* a, const Node* b) { return a->order < b->order; });
        for (Node* c : order) VisitChild(*c, xf, childClip);
    }

    void VisitChild(Node& c, const Xf& parent, int clip) {
        // Skips the whole subtree, including any canvas further down.
        if (!c.activeSelf() || c.IsDestroyed()) return;
        if (c.scale.x == 0 || c.scale.y == 0) return;
        // An enabled canvas leaves its parent's group, and Run walks it later. It starts from
        // world values with no clip, so an enclosing scroll view does not cut it. With the canvas
        // disabled, the node is walked like any other.
        if (auto* canvas = c.GetComponent<Canvas>(); canvas && canvas->enabled()) {
            float k = canvas->worldSpace ? canvas->pixelsPerUnit : 1;
            Xf start{c.WorldPosition() * k, c.WorldScale(), c.WorldAlpha(), c.rotation.z, -1};
            Group g{&c, c.order, canvas->worldSpace, G().rootIndex, groups_.size(), k, start,
                    {}, {}};
            groups_.push_back(std::move(g));
            return;
        }
        float k = G().k;
        Xf xf;
        // The offset grows with the parent's scale but not with the child's own: a parent at 100
        // with scale 2 puts a child at 10 on 120 when k is 1.
        xf.pos = parent.pos + c.position.Scaled(parent.scale) * k;
        xf.scale = parent.scale.Scaled(c.scale);
        xf.alpha = parent.alpha * c.alpha;
        xf.angle = parent.angle + c.rotation.z;
        xf.clip = clip;
        VisitContents(c, xf);
    }

    Placement Place(const Xf& xf, Size size, Vec3 pivot) {
        float k = G().k;
        Placement p;
        p.x = xf.pos.x;
        p.y = xf.pos.y;
        // A negative scale still gives a positive size, which the hit test and the empty-area
        // check rely on.
        p.w = size.w * std::abs(xf.scale.x) * k;
        p.h = size.h * std::abs(xf.scale.y) * k;
        p.px = pivot.x;
        p.py = pivot.y;
        p.angle = xf.angle;
        return p;
    }

    void Target(HitKind kind, Node& n, Component* c, const Placement& at, int clip) {
        if (at.w <= 0 || at.h <= 0) return;
        G().targets.push_back(HitTarget{kind, &n, c, at, clip});
    }

    void Emit(Node& n, const Xf& xf) {
        if (n.components().empty()) return;
        float k = G().k;
        Image* img = n.GetComponent<Image>();
        if (img && !img->enabled()) img = nullptr;
        // Button and tappable areas follow the image's pivot so that they cover the picture;
        // without an enabled image they are centred.
        Vec3 pivot = img ? img->pivot : Vec3{0.5f, 0.5f, 0};
        if (img) {
            DrawItem d;
            d.kind = DrawKind::Image;
            d.node = &n;
            d.at = Place(xf, img->size, img->pivot);
            d.color = WithAlpha(img->color, xf.alpha);
            d.clip = xf.clip;
            d.sprite = img->sprite;
            d.radialFill = img->radialFill;
            // A ring that runs down over a turn needs no more than whole degrees: finer steps
            // would redraw the screen every frame for changes the eye cannot see.
            d.fillAmount = std::round(Clamp01(img->fillAmount) * 360) / 360;
            d.preserveAspect = img->preserveAspect;
            // Tested after rounding: a fill of 0.001 becomes 0 degrees and adds no item.
            bool empty = d.radialFill && d.fillAmount <= 0;
            if (d.color.a > 0 && !empty) G().items.push_back(std::move(d));
            // Independent of alpha, so a fully transparent image still gets its target. It is
            // added before the node's other targets.
            if (img->raycastTarget)
                Target(HitKind::Blocker, n, img, Place(xf, img->size, pivot), xf.clip);
        }
        if (auto* t = n.GetComponent<Text>(); t && t->enabled() && !t->text.empty()) {
            DrawItem d;
            d.kind = DrawKind::Text;
            d.node = &n;
            d.at = Place(xf, t->size, {0.5f, 0.5f, 0});
            d.color = WithAlpha(t->color, xf.alpha);
            d.clip = xf.clip;
            d.text = t->text;
            d.font = t->font;
            // The node's scale is left out of the font size and box width and handed over
            // separately in scaleX and scaleY.
            d.fontSize = t->fontSize * k;
            d.scaleX = std::abs(xf.scale.x);
            d.scaleY = std::abs(xf.scale.y);
            d.boxWidth = t->size.w * k;
            d.align = t->align;
            d.bold = t->bold;
            if (d.color.a > 0) G().items.push_back(std::move(d));
        }
        if (auto* in = n.GetComponent<TextInput>(); in && in->enabled()) {
            Placement at = Place(xf, in->size, {0.5f, 0.5f, 0});
            DrawItem d;
            d.kind = DrawKind::Input;
            d.node = &n;
            d.at = at;
            bool showPlaceholder = in->text.empty() && !in->focused;
            d.text = showPlaceholder ? in->placeholder : in->text;
            // The caret also makes the text non-empty, so a focused empty input is still drawn.
            if (in->focused) d.text += "|";
            d.color = WithAlpha(in->textColor, xf.alpha * (showPlaceholder ? 0.5f : 1.0f));
            d.clip = xf.clip;
            d.font = "DejaVuSans.ttf";
            d.fontSize = in->fontSize * k;
            d.scaleX = std::abs(xf.scale.x);
            d.scaleY = std::abs(xf.scale.y);
            d.boxWidth = in->size.w * k;
            d.align = in->align;
            if (!d.text.empty() && d.color.a > 0) G().items.push_back(std::move(d));
            Target(HitKind::Input, n, in, at, xf.clip);
        }
        // A hit area: its own size, else the node's image, else its text box.
        auto sizeOr = [&](Size s, const char* kind) {
            if (s.w > 0 && s.h > 0) return s;
            if (img) return img->size;
            if (auto* t = n.GetComponent<Text>()) return t->size;
            // This runs for every list built, so each path is reported only once.
            static std::set<std::string> told;
            if (told.insert(n.Path()).second)
                log::Error("{} \"{}\" has no hit area: give it a size or an Image", kind, n.Path());
            return s;
        };
        // Only the component's enabled flag counts here; a button that is not interactable still
        // gets its target.
        if (auto* b = n.GetComponent<Button>(); b && b->enabled())
            Target(HitKind::Button, n, b, Place(xf, sizeOr(b->size, "button"), pivot), xf.clip);
        if (auto* t = n.GetComponent<Tappable>(); t && t->enabled())
            Target(HitKind::Tappable, n, t, Place(xf, sizeOr(t->size, "tappable"), pivot), xf.clip);
        if (auto* sv = n.GetComponent<ScrollView>(); sv && sv->enabled())
            Target(HitKind::Scroll, n, sv, Place(xf, sv->viewport, {0.5f, 0.5f, 0}), xf.clip);
    }

    DrawList& out_;
    std::vector<Group> groups_;
    size_t current_ = 0;
};

struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <typename T>
    void Value(const T& v) {
        // Hashes the raw bytes, so T must have no padding or pointers to content, or equal values
        // could hash differently.
        Bytes(&v, sizeof v);
    }
    void Str(const std::string& s) {
        // The length goes first so that neighbouring strings cannot run together: "ab", "c"
        // differs from "a", "bc".
        Value(s.size());
        Bytes(s.data(), s.size());
    }
};

}  // namespace

// A field that changes the picture has to be hashed, or a display comparing signatures will skip
// the redraw.
uint64_t DrawItemSignature(const DrawItem& d) {
    Hasher h;
    {
        h.Value(d.kind);
        h.Value(d.at.x);
        h.Value(d.at.y);
        h.Value(d.at.w);
        h.Value(d.at.h);
        h.Value(d.at.px);
        h.Value(d.at.py);
        h.Value(d.at.angle);
        h.Value(d.color);
        h.Value(d.clip);
        h.Str(d.sprite);
        h.Value(d.radialFill);
        h.Value(d.fillAmount);
        h.Value(d.preserveAspect);
        h.Str(d.text);
        h.Str(d.font);
        h.Value(d.fontSize);
        h.Value(d.scaleX);
        h.Value(d.scaleY);
        h.Value(d.align);
        h.Value(d.bold);
    }
    return h.h;
}

uint64_t DrawList::Signature() const {
    Hasher h;
    h.Value(items.size());
    for (const DrawItem& d : items) h.Value(DrawItemSignature(d));
    // Items hold only a clip's index, so the rectangles are hashed too. Targets are left out, as
    // they change nothing on screen.
    for (const ClipRect& c : clips) h.Value(c);
    return h.h;
}

DrawList BuildDrawList(World& world) {
    DrawList out;
    Builder b(out);
    // The index decides ties between groups: at equal order, persistent content follows the
    // screen's.
    b.AddRoot(world.screenRoot(), 0);
    b.AddRoot(world.persistentRoot(), 1);
    b.Run();
    return out;
}

}  // namespace engine
