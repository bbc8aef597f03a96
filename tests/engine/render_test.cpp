/*
 * Draws small scenes laid out on the 1080 x 1920 canvas and checks the result in pixels. Some
 * tests read back a screenshot from an offscreen display, others compare two software renderers
 * byte for byte or look into a renderer's texture cache. Pictures come from a one-sprite archive
 * made on the spot or from run-time sprites registered by name. The current archive is a
 * process-wide pointer to an object local to the test, so it is set before drawing and cleared
 * before the test ends.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/asset_archive.h"
#include "engine/display.h"
#include "engine/draw_list.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/runtime_sprites.h"
#include "engine/texture_cache.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The process id keeps test runs side by side apart; within one run the same name gives the same
// path, so a later picture overwrites an earlier one.
fs::path Temp(const std::string& name) {
    return fs::temp_directory_path() / ("ludo_render_" + std::to_string(getpid()) + "_" + name);
}

// A 16 x 16 square of one colour, PNG-encoded, at `file`.
void SquarePng(const fs::path& file, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    // Alpha 255 throughout, which the cache test relies on when it expects the picture to be
    // marked opaque.
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
    IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
}

// An archive with one sprite: a magenta square.
std::unique_ptr<AssetArchive> SpriteArchive() {
    fs::path png = Temp("sprite.png");
    SquarePng(png, 255, 0, 255);
    fs::path zipPath = Temp("bundle");
    // ZIP_CREATE opens a file that already exists, and adding an entry under a name it already
    // holds fails with flags 0, so a leftover bundle has to go first.
    fs::remove(zipPath);
    int err = 0;
    zip_t* z = zip_open(zipPath.c_str(), ZIP_CREATE, &err);
    // Widgets name this sprite without folder or extension: "Playing_RedToken".
    zip_file_add(z, "sprites/Playing_RedToken.png", zip_source_file(z, png.c_str(), 0, -1), 0);
    // libzip reads the source file only here, so the PNG must stay on disk until the archive is
    // closed.
    zip_close(z);
    fs::remove(png);
    return AssetArchive::Open(zipPath.string());
}

// A downloaded picture: a square (cyan unless told) registered as a run-time sprite.
void RuntimePicture(const std::string& name, Uint8 r = 0, Uint8 g = 255, Uint8 b = 255) {
    fs::path png = Temp("picture.png");
    SquarePng(png, r, g, b);
    std::ifstream in(png, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    runtime_sprites::Register(name, std::move(bytes));
    fs::remove(png);
}

struct Pixel {
    int r, g, b;
};

// A screenshot loaded from disk, owned until the object ends. If loading fails the surface stays
// null, so check ok() before calling w() or At().
class Shot {
  public:
    explicit Shot(const fs::path& file) {
        SDL_Surface* raw = IMG_Load(file.c_str());
        // One known format of four bytes a pixel, so At can read a whole pixel as a Uint32
        // whatever the file held.
        if (raw) s_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(raw);
    }
    ~Shot() { SDL_FreeSurface(s_); }
    bool ok() const { return s_ != nullptr; }
    int w() const { return s_->w; }
    // The pixel under a point of the layout canvas.
    Pixel At(float lx, float ly) const {
        // Fitted to the picture's own size, so callers give layout points at any resolution. At
        // 540 x 960, (-250, 600) becomes pixel (145, 180).
        Viewport vp = Viewport::Fit(s_->w, s_->h);
        float px, py;
        vp.ToPixels(lx, ly, px, py);
        // The pitch is the row length in bytes, padding included; divided by 4 it counts pixels.
        Uint32 v = static_cast<Uint32*>(s_->pixels)[int(py) * (s_->pitch / 4) + int(px)];
        Uint8 r, g, b;
        SDL_GetRGB(v, s_->format, &r, &g, &b);
        return {r, g, b};
    }

  private:
    SDL_Surface* s_ = nullptr;
};

// The margin of 8 per channel leaves room for rounding in scaling and blending, far less than the
// gaps between the colours used here.
void ExpectNear(Pixel p, Pixel want, const char* what) {
    EXPECT_NEAR(p.r, want.r, 8) << what;
    EXPECT_NEAR(p.g, want.g, 8) << what;
    EXPECT_NEAR(p.b, want.b, 8) << what;
}

// Adds a coloured square and returns its Image, so the caller can go on to set a sprite, a fill
// or, through node(), scale and alpha. A higher order is drawn later, on top.
Image* Rect(Node* parent, const char* name, Vec3 pos, Size size, Color c, int order = 0) {
    Node* n = parent->AddChild(name);
    n->position = pos;
    n->order = order;
    auto* img = n->AddComponent<Image>();
    img->size = size;
    img->color = c;
    return img;
}

// One scene holds a case of each kind of drawing, placed apart so that each can be sampled alone.
// The second half changes one value and checks that exactly one more frame is drawn.
TEST(OffscreenRender, SmallSceneLandsWhereItMust) {
    auto archive = SpriteArchive();
    ASSERT_NE(archive, nullptr);
    AssetArchive::SetCurrent(archive.get());

    World world;
    Node* canvas = world.screenRoot().AddChild("Canvas");
    canvas->AddComponent<Canvas>();
    const Color bg{32, 64, 128, 255};
    Rect(canvas, "Background", {}, {1080, 1920}, bg);
    // Drawn in order: green above red though added first.
    Rect(canvas, "Green", {-250, 600, 0}, {100, 100}, {0, 255, 0, 255}, 2);
    Rect(canvas, "Red", {-300, 600, 0}, {200, 200}, {255, 0, 0, 255}, 1);
    Rect(canvas, "Hidden", {300, 600, 0}, {200, 200}, {255, 255, 0, 255})->node()->scale = {};
    // A quarter of a radial fill: from the top, counter-clockwise, the top-left quadrant.
    Image* fill = Rect(canvas, "timerFill", {0, 0, 0}, {400, 400}, Color::White());
    fill->radialFill = true;
    fill->fillAmount = 0.25f;
    Rect(canvas, "Faded", {300, -300, 0}, {200, 200}, Color::White())->node()->alpha = 0.5f;
    Image* token = Rect(canvas, "R1", {-300, -300, 0}, {120, 120}, Color::White());
    token->sprite = "Playing_RedToken";
    // Shares its centre with the square of scale 0, so one sample showing the background proves
    // that neither drew anything.
    Rect(canvas, "Missing", {300, 600, 0}, {100, 100}, Color::White())->sprite = "not_there";
    RuntimePicture("web/1");
    Rect(canvas, "Avatar", {300, -600, 0}, {120, 120}, Color::White())->sprite = "web/1";
    Node* label = canvas->AddChild("Label");
    label->position = {0, -700, 0};
    auto* text = label->AddComponent<Text>();
    text->text = "₹’";
    text->fontSize = 200;
    text->size = {800, 300};

    auto display = CreateOffscreenDisplay(world, {LUDO_TEST_DATA_DIR, 540, 960, "test"});
    ASSERT_NE(display, nullptr);
    fs::path file = Temp("scene.png");
    ASSERT_TRUE(display->SaveScreenshot(file.string()));
    Shot shot(file);
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(shot.w(), 540);

    ExpectNear(shot.At(-250, 600), {0, 255, 0}, "green on top");
    // Red spans x -400 to -200 and green -300 to -200, so -370 is on red alone.
    ExpectNear(shot.At(-370, 600), {255, 0, 0}, "red beside it");
    ExpectNear(shot.At(300, 600), {32, 64, 128}, "scale 0 and a missing sprite draw nothing");
    ExpectNear(shot.At(-100, 100), {255, 255, 255}, "filled quarter");
    ExpectNear(shot.At(100, 100), {32, 64, 128}, "unfilled top right");
    ExpectNear(shot.At(-100, -100), {32, 64, 128}, "unfilled bottom left");
    // The node's alpha blends white evenly with the background: (32 + 255) / 2 = 143 for red, then
    // 159 and 191.
    ExpectNear(shot.At(300, -300), {(32 + 255) / 2, (64 + 255) / 2, (128 + 255) / 2}, "half alpha");
    ExpectNear(shot.At(-300, -300), {255, 0, 255}, "sprite from the archive");
    ExpectNear(shot.At(300, -600), {0, 255, 255}, "run-time sprite");
    // Counts samples on a grid of 5 units around the label. The background's red is 32 and the
    // avatar reaching into this area is cyan with red 0, so only the white text can pass 200.
    int bright = 0;
    for (int x = -300; x <= 300; x += 5)
        for (int y = -800; y <= -600; y += 5)
            if (shot.At(float(x), float(y)).r > 200) ++bright;
    EXPECT_GT(bright, 40) << "the text shows";

    // Nothing changed: the next frame is not drawn again.
    uint64_t drawn = display->framesDrawn();
    display->Render();
    EXPECT_EQ(display->framesDrawn(), drawn);
    // Any visible change must cause one draw, and only one.
    fill->fillAmount = 0.5f;
    display->Render();
    EXPECT_EQ(display->framesDrawn(), drawn + 1);

    // Half a turn: the left half, from the top down to the bottom.
    ASSERT_TRUE(display->SaveScreenshot(file.string()));
    Shot half(file);
    // This point was background at a quarter fill; growing counter-clockwise from the top left,
    // the fill now reaches it.
    ExpectNear(half.At(-100, -100), {255, 255, 255}, "half fill, bottom left");
    ExpectNear(half.At(100, -100), {32, 64, 128}, "half fill, bottom right");
    runtime_sprites::Release("web/1");

    // Set the variable to keep the picture for looking at.
    if (!getenv("LUDO_KEEP_SHOTS")) fs::remove(file);
    AssetArchive::SetCurrent(nullptr);
}

// Two software renderers on surfaces of their own: one keeps the still part of the picture, the
// other draws every item every frame.
struct RendererPair {
    // Members are built in this order: each software renderer needs its surface to exist already.
    SDL_Surface* kept = SDL_CreateRGBSurfaceWithFormat(0, 270, 480, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* full = SDL_CreateRGBSurfaceWithFormat(0, 270, 480, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* keptSdl = SDL_CreateSoftwareRenderer(kept);
    SDL_Renderer* fullSdl = SDL_CreateSoftwareRenderer(full);
    std::unique_ptr<Renderer> keeping, redrawing;
    RendererPair() {
        keeping = std::make_unique<Renderer>(keptSdl, std::string(LUDO_TEST_DATA_DIR) + "/fonts");
        redrawing = std::make_unique<Renderer>(fullSdl, std::string(LUDO_TEST_DATA_DIR) + "/fonts");
        redrawing->SetKeepLayer(false);
    }
    ~RendererPair() {
        // The Renderers go before the SDL renderers they draw with, and those before their
        // surfaces. Left to the members' own destruction, the Renderers would go last, after what
        // they use.
        keeping.reset();
        redrawing.reset();
        SDL_DestroyRenderer(keptSdl);
        SDL_DestroyRenderer(fullSdl);
        SDL_FreeSurface(kept);
        SDL_FreeSurface(full);
    }
    // Both sides get the same draw list and viewport, so a difference can come only from how each
    // one draws.
    void Draw(World& w) {
        DrawList list = BuildDrawList(w);
        Viewport vp = Viewport::Fit(270, 480);
        keeping->Draw(list, vp);
        redrawing->Draw(list, vp);
    }
    // Exact, without a margin. Rows are compared one at a time over their w * 4 bytes of pixels,
    // since any padding up to the pitch is not part of the picture.
    bool Same() const {
        for (int y = 0; y < kept->h; ++y)
            if (std::memcmp(static_cast<Uint8*>(kept->pixels) + y * kept->pitch,
                            static_cast<Uint8*>(full->pixels) + y * full->pitch, kept->w * 4))
                return false;
        return true;
    }
};

// Four still items lie under a mover and a ring with higher orders. Each step changes something
// above, inside or below the kept part, and the picture must still match a full redraw.
TEST(OffscreenRender, KeptStillLayerDrawsWhatAFullRedrawDraws) {
    auto archive = SpriteArchive();
    ASSERT_NE(archive, nullptr);
    AssetArchive::SetCurrent(archive.get());
    RuntimePicture("web/2");

    World world;
    Node* canvas = world.screenRoot().AddChild("Canvas");
    canvas->AddComponent<Canvas>();
    Image* bg = Rect(canvas, "Background", {}, {1080, 1920}, {32, 64, 128, 255});
    Rect(canvas, "Token", {-300, 300, 0}, {300, 300}, Color::White())->sprite = "Playing_RedToken";
    Rect(canvas, "Avatar", {300, 300, 0}, {300, 300}, Color::White())->sprite = "web/2";
    Rect(canvas, "Veil", {0, 0, 0}, {900, 900}, {255, 255, 255, 100});
    Image* mover = Rect(canvas, "Mover", {0, -600, 0}, {200, 200}, {255, 200, 0, 255}, 5);
    Image* ring = Rect(canvas, "Ring", {0, 600, 0}, {300, 300}, {0, 255, 0, 180}, 6);
    ring->radialFill = true;
    ring->fillAmount = 0.9f;

    RendererPair pair;
    auto frame = [&](const char* what) {
        pair.Draw(world);
        EXPECT_TRUE(pair.Same()) << what;
    };
    frame("first frame");
    for (int i = 0; i < 4; ++i) {
        // 40 units are 10 pixels here. Only the mover and the ring change, so all that lies under
        // them can stay in the layer.
        mover->node()->position.x += 40;
        ring->fillAmount -= 0.05f;
        frame("moving above a still picture");
    }
    EXPECT_EQ(pair.keeping->layerItems(), 4u);  // background, token, avatar and veil kept
    // A new picture under the same name, inside the kept part.
    RuntimePicture("web/2", 255, 0, 0);
    mover->node()->position.x -= 40;
    // A layer still holding the old cyan square would differ from a redraw showing the red one.
    frame("a run-time picture replaced under its name");
    // A change inside the kept part, then the mover alone again.
    bg->color = {10, 200, 10, 255};
    frame("the background changed");
    mover->node()->position.y += 30;
    frame("moving again");
    // After the background change the layer was built again with the same four items.
    EXPECT_EQ(pair.keeping->layerItems(), 4u);
    mover->node()->position.y += 30;
    mover->node()->order = -1;  // now under the background: nothing still above it
    frame("the moving item at the bottom");

    runtime_sprites::Release("web/2");
    AssetArchive::SetCurrent(nullptr);
}

// Follows one cache through two screens: what it holds after a draw, at what size, and what a
// screen change makes it drop.
TEST(OffscreenRender, PicturesShowNoLargerThanDrawnAndGoWithTheirScreen) {
    auto archive = SpriteArchive();
    ASSERT_NE(archive, nullptr);
    AssetArchive::SetCurrent(archive.get());
    World world;
    // Returns a builder that LoadScreenNow runs on the new screen's root. It keeps only the sprite
    // pointer, which is fine for the string literals passed here.
    auto screen = [](const char* sprite) {
        return [sprite](Node& root) {
            Node* canvas = root.AddChild("Canvas");
            canvas->AddComponent<Canvas>();
            Rect(canvas, "Token", {}, {400, 400}, Color::White())->sprite = sprite;
            Rect(canvas, "Hidden", {}, {10, 10}, Color::White())->sprite = "web/3";
            canvas->FindPath("Hidden")->SetActive(false);  // named, so kept, though not drawn
        };
    };
    world.RegisterScreen("A", screen("Playing_RedToken"));
    world.RegisterScreen("B", screen(""));
    RuntimePicture("web/3");

    RendererPair pair;  // 270 x 480: a quarter of a layout unit per pixel
    world.LoadScreenNow("A");
    pair.Draw(world);
    TextureCache& cache = pair.keeping->cache();
    // Only the token: the inactive square was not drawn, so its picture was not loaded.
    ASSERT_EQ(cache.spriteCount(), 1u);
    // The canvas scale sets the size, not the widget's: 400 units cover 100 pixels here, yet the
    // picture is held at 16 / 4 = 4 pixels a side, 64 bytes in all.
    EXPECT_EQ(cache.spriteBytes(), 4u * 4 * 4);  // the 16 x 16 square at a quarter: 4 x 4
    const CachedTexture* t = cache.Sprite("Playing_RedToken");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->w, 16);  // the picture's own size, for its proportions
    EXPECT_TRUE(t->opaque);
    // Asking by name loads a picture without drawing it, which puts the one named by the hidden
    // square into the cache.
    cache.Sprite("web/3");
    ASSERT_EQ(cache.spriteCount(), 2u);

    uint64_t since = log::NextSeq();
    world.LoadScreenNow("B");
    EXPECT_EQ(cache.spriteCount(), 1u);  // the token went with screen A; the named one stays
    // Each cache held its own copy of the token. Two small squares round to 0.0 MB.
    EXPECT_TRUE(log::Contains("pictures released: 2 (0.0 MB)", since));  // both renderers
    uint64_t quiet = log::NextSeq();
    world.LoadScreenNow("B");
    // Loading B again leaves nothing to drop, and then no line is logged.
    EXPECT_FALSE(log::Contains("pictures released", quiet));

    runtime_sprites::Release("web/3");
    AssetArchive::SetCurrent(nullptr);
}

// PrepareAsync both starts the work and reports on it: call it again with the same names until it
// returns true.
TEST(OffscreenRender, PicturesPreparedInTheBackgroundCanBeDrawnOnceReady) {
    auto archive = SpriteArchive();
    ASSERT_NE(archive, nullptr);
    AssetArchive::SetCurrent(archive.get());
    RendererPair pair;
    TextureCache& cache = pair.keeping->cache();
    // A missing name and an empty one are in the list to show that they do not keep it from
    // becoming ready.
    const std::vector<std::string_view> names{"Playing_RedToken", "not_there", ""};
    EXPECT_FALSE(cache.PrepareAsync(names));  // on its way
    bool ready = false;
    // Waits up to 200 x 10 ms, two seconds, and stops as soon as the list is ready.
    for (int i = 0; i < 200 && !ready; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ready = cache.PrepareAsync(names);
    }
    ASSERT_TRUE(ready);
    const CachedTexture* t = cache.Sprite("Playing_RedToken");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->w, 16);
    // Asked for while still decoding, a picture is waited for rather than left out.
    cache.ForgetSprites();
    // Forgetting the sprites makes the same list unready again, so decoding starts anew.
    EXPECT_FALSE(cache.PrepareAsync(names));
    EXPECT_NE(cache.Sprite("Playing_RedToken"), nullptr);
    // Expected at once, without polling: the wait above must leave nothing in the list pending.
    EXPECT_TRUE(cache.PrepareAsync(names));
    AssetArchive::SetCurrent(nullptr);
}

TEST(Fonts, ShippedFontHasTheRupeeSignAndTypographicQuote) {
    // A renderer made earlier in the same process may have started SDL_ttf already.
    if (!TTF_WasInit()) {
        ASSERT_EQ(TTF_Init(), 0);
    }
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        std::string path = std::string(LUDO_TEST_DATA_DIR) + "/fonts/" + file;
        TTF_Font* f = TTF_OpenFont(path.c_str(), 24);
        ASSERT_NE(f, nullptr) << path;
        // The same two characters that the label in the small scene draws. TTF_GlyphIsProvided32
        // takes a full code point and returns 0 when the font has no glyph for it.
        EXPECT_TRUE(TTF_GlyphIsProvided32(f, 0x20B9)) << file << " lacks the rupee sign";
        EXPECT_TRUE(TTF_GlyphIsProvided32(f, 0x2019)) << file << " lacks the right quote";
        TTF_CloseFont(f);
    }
}

}  // namespace
}  // namespace engine
