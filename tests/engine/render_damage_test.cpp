// A target that keeps its pixels is drawn again only where the picture changed: every frame must
// come out exactly as the same frame drawn whole.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/kept_and_whole.h"
#include "engine/runtime_sprites.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace engine {
namespace {

// A w x h picture with a colour gradient and soft edges (alpha below 255 near the border),
// registered as a run-time sprite: scaled, blended, and not square.
void GradientPicture(const std::string& name, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
            Uint8 a = static_cast<Uint8>(std::min(255, 90 + edge * 60));
            static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
                SDL_MapRGBA(s->format, Uint8(x * 255 / w), Uint8(y * 255 / h), 160, a);
        }
    auto file = std::filesystem::temp_directory_path() /
                ("ludo_damage_" + std::to_string(getpid()) + "_" + std::to_string(w) + ".png");
    IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
    std::ifstream in(file, std::ios::binary);
    runtime_sprites::Register(name, {std::istreambuf_iterator<char>(in), {}});
    std::filesystem::remove(file);
}

using testing_support::KeptAndWhole;
const std::string kFonts = std::string(LUDO_TEST_DATA_DIR) + "/fonts";

struct Scene {
    World world;
    Node* canvas;
    Node* scrollContent;
    std::vector<Node*> actors;
    std::mt19937 rng{20240607};

    Scene() {
        canvas = world.screenRoot().AddChild("Canvas");
        canvas->AddComponent<Canvas>();
        Image* bg = Add(canvas, "Background", {0, 0}, {1080, 1920});
        bg->sprite = "damage/wide";
        bg->color = {255, 255, 255, 255};
        // A still board of pictures and plain squares under everything that moves.
        for (int i = 0; i < 12; ++i) {
            Image* cell =
                Add(canvas, "Cell", {float(-450 + (i % 4) * 300), float(-600 + (i / 4) * 500)},
                    {260, 260});
            cell->sprite = i % 2 ? "damage/tall" : "";
            cell->color = {Uint8(40 * i), 200, Uint8(255 - 20 * i), Uint8(i % 3 ? 255 : 140)};
        }
        // A scroll view: its content is cut at the viewport's edges.
        Node* scroll = canvas->AddChild("Scroll");
        scroll->position = {0, 650, 0};
        auto* sv = scroll->AddComponent<ScrollView>();
        sv->viewport = {700, 300};
        scrollContent = scroll->AddChild("Content");
        sv->content = scrollContent;
        for (int i = 0; i < 4; ++i) {
            Image* row = Add(scrollContent, "Row", {float(-300 + i * 200), float(-100 + i * 70)},
                             {260, 120});
            row->sprite = "damage/wide";
            actors.push_back(row->node());
        }
        for (int i = 0; i < 24; ++i) actors.push_back(NewActor(i));
    }

    Image* Add(Node* parent, const char* name, Vec3 pos, Size size) {
        Node* n = parent->AddChild(name);
        n->position = pos;
        auto* img = n->AddComponent<Image>();
        img->size = size;
        return img;
    }

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    // One of the kinds of things a table shows: pictures scaled up or down, turned or kept in
    // proportion, translucent squares, rings filling, texts.
    Node* NewActor(int kind) {
        Vec3 pos{Uniform(-500, 500), Uniform(-900, 900), 0};
        Node* n;
        switch (kind % 6) {
            case 0: {
                Image* img = Add(canvas, "Token", pos, {Uniform(40, 160), Uniform(40, 160)});
                img->sprite = "damage/tall";
                n = img->node();
                break;
            }
            case 1: {
                Image* img = Add(canvas, "Veil", pos, {Uniform(50, 400), Uniform(50, 300)});
                img->color = {Uint8(Pick(256)), Uint8(Pick(256)), Uint8(Pick(256)),
                              Uint8(60 + Pick(196))};
                n = img->node();
                break;
            }
            case 2: {
                Image* img = Add(canvas, "Dice", pos, {120, 120});
                img->sprite = "damage/wide";
                img->node()->rotation.z = Uniform(0, 360);
                n = img->node();
                break;
            }
            case 3: {
                Image* img = Add(canvas, "Ring", pos, {Uniform(100, 240), Uniform(100, 240)});
                img->radialFill = true;
                img->fillAmount = Uniform(0.1f, 0.95f);
                img->color = {0, 255, 80, 200};
                n = img->node();
                break;
            }
            case 4: {
                Image* img = Add(canvas, "Avatar", pos, {Uniform(80, 300), Uniform(80, 300)});
                img->sprite = "damage/wide";
                img->preserveAspect = true;
                n = img->node();
                break;
            }
            default: {
                n = canvas->AddChild("Label");
                n->position = pos;
                auto* t = n->AddComponent<Text>();
                t->text = std::to_string(Pick(1000)) + (Pick(2) ? " coins" : "");
                t->fontSize = 30 + Pick(50);
                t->size = {Uniform(100, 400), 80};
                t->align = static_cast<TextAlign>(Pick(3));
                break;
            }
        }
        n->order = Pick(3);
        return n;
    }

    // A few things change, as in a frame of play.
    void Change() {
        int count = 1 + Pick(3);
        for (int c = 0; c < count; ++c) {
            Node* n = actors[Pick(int(actors.size()))];
            switch (Pick(9)) {
                case 0:
                case 1:
                case 2:
                    n->position.x += Uniform(-40, 40);
                    n->position.y += Uniform(-40, 40);
                    break;
                case 3:
                    n->alpha = Pick(4) ? Uniform(0.2f, 1) : 1;
                    break;
                case 4:
                    n->scale = n->scale.x == 0 ? Vec3{1, 1, 1} : Vec3{0, 0, 0};
                    break;
                case 5:
                    n->rotation.z += Uniform(-30, 30);
                    break;
                case 6:
                    if (auto* t = n->GetComponent<Text>())
                        t->text = std::to_string(Pick(100));
                    else if (auto* img = n->GetComponent<Image>())
                        img->fillAmount = Uniform(0, 1);
                    break;
                case 7:
                    n->order = Pick(4);
                    break;
                default:
                    n->scale = {Uniform(0.5f, 1.6f), Uniform(0.5f, 1.6f), 1};
                    break;
            }
        }
        if (Pick(12) == 0) scrollContent->position.x += Uniform(-60, 60);
        // Now and then one goes and another comes.
        if (Pick(10) == 0 && actors.size() > 10) {
            size_t i = 4 + size_t(Pick(int(actors.size()) - 4));
            if (actors[i]->parent() == canvas) {
                actors[i]->Destroy();
                actors.erase(actors.begin() + long(i));
            }
        }
        if (Pick(10) == 0) actors.push_back(NewActor(Pick(6)));
        world.Step(1.0 / 60);
    }
};

TEST(DamageRender, FramesDrawnWhereTheyChangedEqualFramesDrawnWhole) {
    GradientPicture("damage/wide", 24, 12);
    GradientPicture("damage/tall", 10, 30);
    // The desktop window, a canvas scaled by an uneven factor with black bands, and full size;
    // pictures scaled smoothly (a window) and to the nearest pixel (offscreen).
    struct Case {
        int w, h;
        const char* quality;
    };
    for (auto [w, h, quality] :
         {Case{540, 960, "linear"}, Case{333, 700, "linear"}, Case{1080, 1920, "linear"},
          Case{540, 960, "nearest"}, Case{333, 700, "nearest"}}) {
        Scene scene;
        KeptAndWhole pair(w, h, kFonts, quality);
        ASSERT_EQ(pair.Draw(scene.world), -1)
            << "the first frame at " << w << " x " << h << ", " << quality;
        for (int frame = 1; frame <= 150; ++frame) {
            scene.Change();
            int row = pair.Draw(scene.world);
            ASSERT_EQ(row, -1) << "frame " << frame << " at " << w << " x " << h << ", " << quality
                               << " differs from row " << row;
        }
        // Most frames changed a few things only: they were drawn in part.
        EXPECT_GT(pair.partialFrames, 75) << w << " x " << h << ", " << quality;
    }
    runtime_sprites::Release("damage/wide");
    runtime_sprites::Release("damage/tall");
}

// SDL scales a picture cut by a clip rectangle from a part of it: a picture that a scroll view
// cuts is drawn that way, not from its copy scaled whole.
TEST(DamageRender, PicturesCutByAScrollViewAreScaledAsSdlScalesThem) {
    GradientPicture("damage/cut", 37, 23);
    std::mt19937 rng(7);
    KeptAndWhole pair(540, 960, kFonts);
    for (int i = 0; i < 40; ++i) {
        World world;
        Node* canvas = world.screenRoot().AddChild("Canvas");
        canvas->AddComponent<Canvas>();
        Node* scroll = canvas->AddChild("Scroll");
        auto* sv = scroll->AddComponent<ScrollView>();
        sv->viewport = {float(200 + rng() % 400), float(200 + rng() % 400)};
        Node* content = scroll->AddChild("Content");
        sv->content = content;
        Node* pic = content->AddChild("Picture");
        pic->position = {float(int(rng() % 400) - 200), float(int(rng() % 400) - 200), 0};
        auto* img = pic->AddComponent<Image>();
        img->sprite = "damage/cut";
        img->size = {float(100 + rng() % 500), float(100 + rng() % 500)};
        img->color = {255, 255, 255, Uint8(i % 2 ? 255 : 180)};
        // The picture alone above the still background, in a kept layer of one.
        Node* bg = canvas->AddChild("Background");
        bg->order = -1;
        bg->AddComponent<Image>()->size = {1080, 1920};
        pair.Draw(world);
        pair.Draw(world);
        pic->position.x += 3;
        EXPECT_EQ(pair.Draw(world), -1) << "case " << i;
    }
    runtime_sprites::Release("damage/cut");
}

// A popup opening draws its panel at a new size every frame, then nothing moves and no frame is
// drawn: the scaled copies of the sizes passed on the way must not stay.
TEST(DamageRender, APictureGrowingFrameByFrameKeepsNoCopyOfEachSize) {
    GradientPicture("damage/grow", 64, 48);
    KeptAndWhole pair(540, 960, kFonts);
    World world;
    Node* canvas = world.screenRoot().AddChild("Canvas");
    canvas->AddComponent<Canvas>();
    Node* bg = canvas->AddChild("Background");
    bg->order = -1;
    bg->AddComponent<Image>()->size = {1080, 1920};
    auto* img = canvas->AddChild("Panel")->AddComponent<Image>();
    img->sprite = "damage/grow";
    for (int i = 1; i <= 30; ++i) {
        img->size = {float(30 * i), float(40 * i)};
        EXPECT_EQ(pair.Draw(world), -1) << "frame " << i;
    }
    EXPECT_LE(pair.changes->scaledCopies(), 2u);
    runtime_sprites::Release("damage/grow");
}

}  // namespace
}  // namespace engine
