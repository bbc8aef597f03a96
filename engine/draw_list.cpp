/*
 * Turns the world's node tree into a flat list for one frame: what to paint, back to front, and
 * the areas a touch can hit, in the same order. Builder walks the tree and gathers each enabled
 * canvas in a group of its own; the groups are then sorted and joined. Items and targets refer to
 * clip rectangles by index into one shared table. Hashing the finished list gives a signature that
 * tells a display whether the frame would look like the last.
 */
#include "engine/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"

namespace engine {

// Tests the point relative to the pivot, edges included: with w 100, px 0.5 and no angle, dx may
// run from -50 to 50.
bool Placement::Contains(float lx, float ly) const {
    float dx = lx - x, dy = ly - y;
    if (angle != 0) {
        // Into the rectangle's own axes.
        float r = -angle * 3.14159265f / 180.0f;
        float c = std::cos(r), s = std::sin(r);
        float rx = dx * c - dy * s, ry = dx * s + dy * c;
        dx = rx;
        dy = ry;
    }
    float left = -px * w, bottom = -py * h;
    return dx >= left && dx <= left + w && dy >= bottom && dy <= bottom + h;
}

namespace {

// What a node hands down to its children: position in layout units, scale, opacity, angle in
// degrees, and clip, an index into DrawList::clips or -1 for none.
struct Xf {
    Vec3 pos;
    Vec3 scale;
    float alpha;
    float angle;
    int clip;
};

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

// Half of 255 is 127.5 and rounds to 128; the clamp keeps alphas outside 0 to 1 from wrapping
// around in 8 bits.
Color WithAlpha(Color c, float alpha) {
    c.a = static_cast<uint8_t>(std::lround(std::clamp(c.a * alpha, 0.0f, 255.0f)));
    return c;
}

// Kept between frames: the groups' storage is reused rather than allocated every frame.
struct Scratch {
    std::vector<Group> groups;
    std::vector<Group*> sorted;
    std::vector<Node*> order;  // children put in drawing order, a stretch per level
};

class Builder {
  public:
    Builder(DrawList& out, Scratch& scratch)
        : out_(out), scratch_(scratch), groups_(scratch.groups) {}

    void AddRoot(Node& root, int rootIndex) {
        NewGroup(&root, 0, false, rootIndex, 1, {{}, {1, 1, 1}, 1, 0, -1});
    }

    void Run() {
        // Groups found while walking are appended and walked in turn.
        for (size_t i = 0; i < used_; ++i) {
            current_ = i;
            // Copied out first: a canvas met during the walk can grow the vector and move the
            // groups. G() looks the group up by index for the same reason.
            Node* root = groups_[i].root;
            Xf start = groups_[i].start;
            VisitContents(*root, start);
        }
        std::vector<Group*>& sorted = scratch_.sorted;
        sorted.clear();
        size_t items = 0, targets = 0;
        for (size_t i = 0; i < used_; ++i) {
            sorted.push_back(&groups_[i]);
            items += groups_[i].items.size();
            targets += groups_[i].targets.size();
        }
        // Lower orders are painted first; at equal order world-space canvases lie below the rest,
        // then the root added first below the second. Further ties keep the order of discovery, so
        // a screen-space canvas of order 0 lies above the loose nodes of its root.
        std::stable_sort(sorted.begin(), sorted.end(), [](const Group* a, const Group* b) {
            if (a->order != b->order) return a->order < b->order;
            if (a->worldSpace != b->worldSpace) return a->worldSpace;
            return a->rootIndex < b->rootIndex;
        });
        out_.items.reserve(items);
        out_.targets.reserve(targets);
        for (Group* g : sorted) {
            out_.items.insert(out_.items.end(), g->items.begin(), g->items.end());
            out_.targets.insert(out_.targets.end(), g->targets.begin(), g->targets.end());
        }
    }

  private:
    Group& G() { return groups_[current_]; }

    void NewGroup(Node* root, int order, bool worldSpace, int rootIndex, float k, Xf start) {
        if (used_ == groups_.size()) groups_.emplace_back();
        Group& g = groups_[used_];
        g.root = root;
        g.order = order;
        g.worldSpace = worldSpace;
        g.rootIndex = rootIndex;
        g.seq = used_;
        g.k = k;
        g.start = start;
        g.items.clear();
        g.targets.clear();
        ++used_;
    }

    // Draws a node's own widgets and walks its children.
    void VisitContents(Node& n, const Xf& xf) {
        // The node's own widgets obey only the inherited clip; a scroll view on the node cuts just
        // its children.
        Emit(n, xf);
        int childClip = xf.clip;
        if (auto* sv = n.GetComponent<ScrollView>(); sv && sv->enabled()) {
            float k = G().k;
            float w = sv->viewport.w * std::abs(xf.scale.x) * k;
            float h = sv->viewport.h * std::abs(xf.scale.y) * k;
            ClipRect r{xf.pos.x - w / 2, xf.pos.y - h / 2, xf.pos.x + w / 2, xf.pos.y + h / 2};
            // Nested views narrow each other: inside 0 to 100, a view from 50 to 200 lets through
            // 50 to 100.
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
        // Children are mostly in drawing order already (most orders are equal): sorted only
        // when they are not.
        auto byOrder = [](const auto& a, const auto& b) { return a->order < b->order; };
        if (std::is_sorted(kids.begin(), kids.end(), byOrder)) {
            for (size_t i = 0; i < kids.size(); ++i) VisitChild(*kids[i], xf, childClip);
            return;
        }
        // Sorted in a stretch of the kept scratch (walks below use the stretch after it): an
        // insertion sort keeps ties in child order.
        std::vector<Node*>& order = scratch_.order;
        // Orders 2, 0, 1 come out as 0, 1, 2. The visits go by index because deeper levels append
        // to the same vector and can reallocate it; each level cuts its stretch off again when
        // done.
        const size_t from = order.size();
        for (const auto& c : kids) {
            Node* n = c.get();
            size_t i = order.size();
            order.push_back(n);
            for (; i > from && n->order < order[i - 1]->order; --i) order[i] = order[i - 1];
            order[i] = n;
        }
        for (size_t i = from; i < from + kids.size(); ++i) VisitChild(*order[i], xf, childClip);
        order.resize(from);
    }

    void VisitChild(Node& c, const Xf& parent, int clip) {
        // Returning here drops the whole subtree, nested canvases included, from drawing and touch
        // alike.
        if (!c.activeSelf() || c.IsDestroyed()) return;
        if (c.scale.x == 0 || c.scale.y == 0) return;
        if (auto* canvas = c.GetComponent<Canvas>(); canvas && canvas->enabled()) {
            float k = canvas->worldSpace ? canvas->pixelsPerUnit : 1;
            // A canvas starts afresh from world values: at 100 pixels per unit, a world x of 1.5
            // becomes 150. Clip -1 frees it from scroll views around it, and Run walks its
            // contents later.
            Xf start{c.WorldPosition() * k, c.WorldScale(), c.WorldAlpha(), c.rotation.z, -1};
            NewGroup(&c, c.order, canvas->worldSpace, G().rootIndex, k, start);
            return;
        }
        float k = G().k;
        Xf xf;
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
        // The absolute scale keeps the sides of a mirrored node positive: with k 1, 50 wide at
        // scale -2 gives 100.
        p.w = size.w * std::abs(xf.scale.x) * k;
        p.h = size.h * std::abs(xf.scale.y) * k;
        p.px = pivot.x;
        p.py = pivot.y;
        p.angle = xf.angle;
        return p;
    }

    void Target(HitKind kind, Node& n, Component* c, const Placement& at, int clip) {
        // Contains counts edges as inside, so an area without width or height could still catch a
        // touch exactly on it.
        if (at.w <= 0 || at.h <= 0) return;
        G().targets.push_back(HitTarget{kind, &n, c, at, clip});
    }

    void Emit(Node& n, const Xf& xf) {
        if (n.components().empty()) return;
        float k = G().k;
        Image* img = n.GetComponent<Image>();
        if (img && !img->enabled()) img = nullptr;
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
            bool empty = d.radialFill && d.fillAmount <= 0;
            if (d.color.a > 0 && !empty) G().items.push_back(d);
            // Apart from the drawing test: a fully transparent image or an empty ring still blocks
            // touches.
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
            d.fontSize = t->fontSize * k;
            d.scaleX = std::abs(xf.scale.x);
            d.scaleY = std::abs(xf.scale.y);
            // Leaves out the node's scale, unlike at.w: with k 1, a box 200 wide at scale 0.5 has
            // boxWidth 200 and at.w 100.
            d.boxWidth = t->size.w * k;
            d.align = t->align;
            d.bold = t->bold;
            if (d.color.a > 0) G().items.push_back(d);
        }
        if (auto* in = n.GetComponent<TextInput>(); in && in->enabled()) {
            Placement at = Place(xf, in->size, {0.5f, 0.5f, 0});
            DrawItem d;
            d.kind = DrawKind::Input;
            d.node = &n;
            d.at = at;
            bool showPlaceholder = in->text.empty() && !in->focused;
            d.text = showPlaceholder ? in->placeholder : in->text;
            // No component holds the text with its cursor bar, so the list keeps it in ownTexts
            // until Clear. A focused empty input shows the bar alone, not the placeholder.
            if (in->focused) d.text = out_.ownTexts.emplace_back(in->text + "|");
            d.color = WithAlpha(in->textColor, xf.alpha * (showPlaceholder ? 0.5f : 1.0f));
            d.clip = xf.clip;
            d.font = "DejaVuSans.ttf";
            d.fontSize = in->fontSize * k;
            d.scaleX = std::abs(xf.scale.x);
            d.scaleY = std::abs(xf.scale.y);
            d.boxWidth = in->size.w * k;
            d.align = in->align;
            if (!d.text.empty() && d.color.a > 0) G().items.push_back(d);
            Target(HitKind::Input, n, in, at, xf.clip);
        }
        // A hit area: its own size, else the node's image, else its text box.
        auto sizeOr = [&](Size s, const char* kind) {
            // Counts only with both sides set. A disabled image is already null here; with nothing
            // to go by, the error is logged once per path and Target drops the empty area.
            if (s.w > 0 && s.h > 0) return s;
            if (img) return img->size;
            if (auto* t = n.GetComponent<Text>()) return t->size;
            static std::set<std::string> told;
            if (told.insert(n.Path()).second)
                log::Error("{} \"{}\" has no hit area: give it a size or an Image", kind, n.Path());
            return s;
        };
        if (auto* b = n.GetComponent<Button>(); b && b->enabled())
            Target(HitKind::Button, n, b, Place(xf, sizeOr(b->size, "button"), pivot), xf.clip);
        if (auto* t = n.GetComponent<Tappable>(); t && t->enabled())
            Target(HitKind::Tappable, n, t, Place(xf, sizeOr(t->size, "tappable"), pivot), xf.clip);
        if (auto* h = n.GetComponent<LongPress>(); h && h->enabled())
            Target(HitKind::Hold, n, h, Place(xf, sizeOr(h->size, "long press"), pivot), xf.clip);
        if (auto* sv = n.GetComponent<ScrollView>(); sv && sv->enabled())
            Target(HitKind::Scroll, n, sv, Place(xf, sv->viewport, {0.5f, 0.5f, 0}), xf.clip);
    }

    DrawList& out_;
    Scratch& scratch_;
    std::vector<Group>& groups_;
    size_t used_ = 0;
    size_t current_ = 0;
};

// A 64-bit hash of a run of values, a word at a time (the multiply-rotate round of xxHash64);
// texts go in as the standard library's hash of their bytes.
struct Hasher {
    uint64_t h = 0x27d4eb2f165667c5ull;
    void Word(uint64_t v) {
        h ^= (h >> 29) + v * 0xc2b2ae3d27d4eb4full;
        h = ((h << 31) | (h >> 33)) * 0x9e3779b185ebca87ull;
    }
    template <typename T>
    void Value(const T& v) {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= 8);
        uint64_t w = 0;
        std::memcpy(&w, &v, sizeof v);
        Word(w);
    }
    void Two(float a, float b) {
        // Bits count, not values: 0.0 and -0.0 hash differently, which costs at most a needless
        // redraw.
        uint32_t x, y;
        std::memcpy(&x, &a, 4);
        std::memcpy(&y, &b, 4);
        Word(uint64_t(x) << 32 | y);
    }
    void Str(std::string_view s) {
        Word(s.size());
        if (!s.empty()) Word(std::hash<std::string_view>{}(s));
    }
};

}  // namespace

// The node itself is not hashed, so two nodes that look alike give the same value. A field that
// affects the picture has to go in here, or a change to it leaves the signature as it was and the
// display skips the redraw.
uint64_t DrawItemSignature(const DrawItem& d) {
    Hasher h;
    // Kind has the low 8 bits, the flags bits 8 to 10, align starts at 16 and clip at 32. The
    // ranges must not overlap, or two different items could pack alike.
    h.Word(uint64_t(d.kind) | uint64_t(d.radialFill) << 8 | uint64_t(d.preserveAspect) << 9 |
           uint64_t(d.bold) << 10 | uint64_t(d.align) << 16 | uint64_t(uint32_t(d.clip)) << 32);
    h.Two(d.at.x, d.at.y);
    h.Two(d.at.w, d.at.h);
    h.Two(d.at.px, d.at.py);
    h.Two(d.at.angle, d.fillAmount);
    h.Two(d.fontSize, d.scaleX);
    h.Two(d.scaleY, d.boxWidth);
    h.Value(d.color);
    h.Str(d.sprite);
    h.Str(d.text);
    h.Str(d.font);
    return h.h;
}

// Computed on first use and kept until Clear. A changed item count brings a new computation, but
// an item edited in place after that keeps its old signature.
const std::vector<uint64_t>& DrawList::ItemSignatures() const {
    if (!signed_ || itemSignatures_.size() != items.size()) {
        itemSignatures_.clear();
        itemSignatures_.reserve(items.size());
        for (const DrawItem& d : items) itemSignatures_.push_back(DrawItemSignature(d));
        signed_ = true;
    }
    return itemSignatures_;
}

// Items hold only a clip's index, so the rectangles are added here: a scroll view that changes
// size changes the result even if its children stay put. Targets are left out, as they do not
// show.
uint64_t DrawList::Signature() const {
    Hasher h;
    h.Value(items.size());
    for (uint64_t v : ItemSignatures()) h.Word(v);
    for (const ClipRect& c : clips) {
        h.Two(c.left, c.bottom);
        h.Two(c.right, c.top);
    }
    return h.h;
}

void DrawList::Clear() {
    items.clear();
    targets.clear();
    clips.clear();
    ownTexts.clear();
    itemSignatures_.clear();
    signed_ = false;
}

// Items and targets hold plain node pointers, so a list is good only while those nodes live.
void BuildDrawList(World& world, DrawList& out) {
    // The frame thread builds a list every frame; a test may build on another thread.
    thread_local Scratch scratch;
    out.Clear();
    Builder b(out, scratch);
    // Both roots must be in before Run, which starts from them. At equal order the persistent
    // root, added second, is painted over the screen.
    b.AddRoot(world.screenRoot(), 0);
    b.AddRoot(world.persistentRoot(), 1);
    b.Run();
}

DrawList BuildDrawList(World& world) {
    DrawList out;
    BuildDrawList(world, out);
    return out;
}

}  // namespace engine
