// Web, Server.Image, LoadImages and IMGLoader against a loopback HTTP server, with the frames
// stepped by hand: callbacks only ever come out of a world step.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "client/services/img_loader.h"
#include "client/services/load_images.h"
#include "client/services/runtime_sprites.h"
#include "client/services/web.h"
#include "common/local_http_server.h"
#include "common/step_until.h"
#include "engine/log.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "png_samples.h"

namespace {

using namespace client;
using testing_http::Response;

// Each test gets a fresh fixture from GoogleTest, and so its own world with its own image
// services. Nothing runs in the background of a test: requests go out at once, but their callbacks
// wait for a step of this world.
class WebTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetConsole(false);
        CreateImageServices(world);
        // One frame runs with the services in place before the test body uses them.
        world.Step(1.0 / 60);
    }
    // Steps frames until `done` holds or `seconds` of real time have gone.
    bool StepUntil(const std::function<bool()>& done, double seconds = 5) {
        return testing_frames::StepUntil(world, done, seconds);
    }
    engine::World world;
};

// What a text callback delivered. `called` tells an answer with an empty text from no answer yet,
// so a test can wait on it.
struct Outcome {
    bool called = false;
    std::string text;
    bool failed = false;
};

TEST_F(WebTest, GetAndPostReportBodyOrErrorWithTheFailureFlag) {
    // The path is looked at before the method. A POST gets its own body back, which lets the test
    // read the form encoding as it went over the wire.
    testing_http::Server server([](const testing_http::Request& r) {
        if (r.path == "/missing") return Response{404, "no such page"};
        if (r.method == "POST") return Response{200, "got " + r.body};
        return Response{200, "hello"};
    });
    Outcome ok, missing, post, refused;
    // The callback keeps a reference to the caller's Outcome, so that object must live until the
    // callback has come. One assignment sets all three fields together.
    auto into = [](Outcome& o) { return [&o](const std::string& t, bool f) { o = {true, t, f}; }; };
    Web::Inst->Get(server.Url("/page"), into(ok));
    Web::Inst->Get(server.Url("/missing"), into(missing));
    // Form fields in map order, escaped.
    Web::Inst->Post(server.Url("/form"), {{"name", "A B"}, {"age", "7&8"}}, into(post));
    // Nothing is expected to listen on this loopback port, so there is no HTTP status to report.
    // That is why the checks below ask only for some error text, not for a certain one.
    Web::Inst->Get("http://127.0.0.1:1/", into(refused));
    // Nothing is delivered outside a frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The loopback answers have had 100 ms to arrive, yet no step has run since the requests, so
    // the callback must still be waiting.
    EXPECT_FALSE(ok.called);
    ASSERT_TRUE(
        StepUntil([&] { return ok.called && missing.called && post.called && refused.called; }));
    EXPECT_EQ(ok.text, "hello");
    EXPECT_FALSE(ok.failed);
    EXPECT_TRUE(missing.failed);
    // An HTTP error status counts as a failure just as a lost connection does, and the text names
    // the status.
    EXPECT_NE(missing.text.find("404"), std::string::npos);
    EXPECT_FALSE(post.failed);
    // "age" comes before "name" although it was given second. The "&" inside the value becomes
    // %26, so it cannot be taken for a field separator, and the space becomes %20.
    EXPECT_EQ(post.text, "got age=7%268&name=A%20B");
    EXPECT_TRUE(refused.failed);
    EXPECT_FALSE(refused.text.empty());
    EXPECT_EQ(Web::Inst->PendingCount(), 0u);
}

// An answer past the limit fails instead of filling memory; one at the limit arrives whole.
TEST_F(WebTest, AnAnswerPastTheLimitFails) {
    // With the 1048576 bytes that the error text names, "/limit" sends exactly that many and every
    // other path 64 times as many, 67108864 bytes.
    testing_http::Server server([](const testing_http::Request& r) {
        const size_t size = r.path == "/limit" ? Web::kMaxBodyBytes : 64u * Web::kMaxBodyBytes;
        return Response{200, std::string(size, 'x')};
    });
    Outcome limit, huge, posted;
    auto into = [](Outcome& o) { return [&o](const std::string& t, bool f) { o = {true, t, f}; }; };
    Web::Inst->Get(server.Url("/limit"), into(limit));
    Web::Inst->Get(server.Url("/huge"), into(huge));
    Web::Inst->Post(server.Url("/huge"), {{"a", "b"}}, into(posted));
    // The large bodies get 15 s instead of the usual 5.
    ASSERT_TRUE(StepUntil([&] { return limit.called && huge.called && posted.called; }, 15));
    EXPECT_FALSE(limit.failed);
    // The limit itself is still allowed: only a longer body fails.
    EXPECT_EQ(limit.text.size(), Web::kMaxBodyBytes);
    // GET and POST are held to the same limit and report it in the same words.
    for (const Outcome* o : {&huge, &posted}) {
        EXPECT_TRUE(o->failed);
        EXPECT_EQ(o->text, "answer larger than 1048576 bytes");
    }
}

TEST_F(WebTest, GetToAnAddressThatDoesNotAnswerTimesOut) {
    EXPECT_EQ(Web::TIMEOUT, 5);
    EXPECT_EQ(Web::MEDIA_TIMEOUT, 60);
    EXPECT_EQ(Web::Inst->timeoutSeconds, 5);
    // The last field holds the answer back far longer than the shortened limit below.
    testing_http::Server server([](const testing_http::Request&) {
        return Response{200, "too late", "text/plain", 3000};
    });
    Web::Inst->timeoutSeconds = 0.3;  // the 5 s limit, shortened for the test
    Outcome o;
    auto start = std::chrono::steady_clock::now();
    Web::Inst->Get(server.Url("/slow"), [&](const std::string& t, bool f) { o = {true, t, f}; });
    // The wait is shorter than the default limit of 5 s, so a request that ignored the new value
    // would fail here.
    ASSERT_TRUE(StepUntil([&] { return o.called; }, 2.5));
    EXPECT_TRUE(o.failed);
    EXPECT_NE(o.text.find("timed out"), std::string::npos) << o.text;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(WebTest, PicturesAreDecodedOrRefused) {
    // Width and height differ, so a mix-up of the two would show in the checks below.
    const std::string png = test_png::Png(64, 32);
    testing_http::Server server([&](const testing_http::Request& r) {
        if (r.path == "/big.png") return Response{200, test_png::PngHeader(5000, 10)};
        // The filler follows a whole picture, so the body is longer than kMaxPictureBytes by the
        // length of that picture.
        if (r.path == "/huge.png")
            return Response{200, png + std::string(kMaxPictureBytes, 'x'), "image/png"};
        if (r.path == "/text") return Response{200, "<html>not a picture</html>"};
        if (r.path == "/cut.png") return Response{200, test_png::PngHeader(64, 32), "image/png"};
        return Response{200, png, "image/png"};
    });
    // As Outcome, for pictures: the texture stays null until a callback brings one.
    struct Pic {
        bool called = false;
        TexturePtr tex;
        bool failed = false;
    };
    Pic good, big, huge, text, cut;
    auto into = [](Pic& p) { return [&p](TexturePtr t, bool f) { p = {true, t, f}; }; };
    Web::Inst->Image(server.Url("/a.png"), into(good));
    Web::Inst->Image(server.Url("/big.png"), into(big));
    Web::Inst->Image(server.Url("/huge.png"), into(huge));
    Web::Inst->Image(server.Url("/text"), into(text));
    Web::Inst->Image(server.Url("/cut.png"), into(cut));  // a sane header, no picture data
    ASSERT_TRUE(StepUntil(
        [&] { return good.called && big.called && huge.called && text.called && cut.called; }));
    // The texture is dereferenced next, so a failure has to end the test here.
    ASSERT_FALSE(good.failed);
    EXPECT_EQ(good.tex->width, 64);
    EXPECT_EQ(good.tex->height, 32);
    EXPECT_EQ(good.tex->format, "png");
    // A refused picture still calls back, with the flag set and a null texture, so a caller must
    // check before using it.
    for (Pic* p : {&big, &huge, &text, &cut}) {
        EXPECT_TRUE(p->failed);
        EXPECT_EQ(p->tex, nullptr);
    }

    // The sprite of a texture covers all of it, pivot at the lower-left corner.
    SpritePtr s = LoadImages::GetSprite(good.tex);
    EXPECT_EQ(s->rect.w, 64);
    EXPECT_EQ(s->rect.h, 32);
    EXPECT_EQ(s->pivot, engine::Vec3(0, 0, 0));
    // GetSprite also registers the sprite under its name. An engine::Image refers to its sprite by
    // name, so the registry must lead back to the same object.
    EXPECT_EQ(runtime_sprites::Find(s->name), s);
}

TEST_F(WebTest, ServerImageCallsBackOnlyOnSuccessAndIgnoresAnEmptyAddress) {
    testing_http::Server server([](const testing_http::Request& r) {
        if (r.path == "/broken") return Response{500, "oops"};
        return Response{200, test_png::Png(8, 8), "image/png"};
    });
    // Counts the callbacks of all three requests below, so the final 1 shows that two of them
    // stayed silent.
    int calls = 0;
    SpritePtr got;
    Server::Inst->Image("", [&](SpritePtr s) { ++calls, got = s; });
    EXPECT_EQ(Web::Inst->PendingCount(), 0u);  // nothing sent
    Server::Inst->Image(server.Url("/broken"), [&](SpritePtr) { ++calls; });
    Server::Inst->Image(server.Url("/ok.png"), [&](SpritePtr s) { ++calls, got = s; });
    // The broken download never calls back, so the test waits for the pending requests to run out
    // instead.
    ASSERT_TRUE(StepUntil([&] { return Web::Inst->PendingCount() == 0; }));
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->rect.w, 8);
    // Only "/broken" and "/ok.png" reached the server.
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(WebTest, TwoDownloadsIntoOneImageTheLastToFinishStays) {
    testing_http::Server server([](const testing_http::Request& r) {
        // The first asked answers last.
        if (r.path == "/slow.png") return Response{200, test_png::Png(10, 10), "image/png", 400};
        if (r.path == "/gone.png") return Response{404, ""};
        // The sizes tell the pictures apart: 20 pixels for the fast one, 10 for the slow one.
        return Response{200, test_png::Png(20, 20), "image/png"};
    });
    engine::Node* avatar = world.screenRoot().AddChild("profilePicture");
    auto* image = avatar->AddComponent<engine::Image>();
    image->sprite = "avatar_default";
    // The Image must be on the node first: the loader has it in `icon` as soon as it is added,
    // before a frame has run.
    auto* loader = avatar->AddComponent<IMGLoader>();
    EXPECT_EQ(loader->icon, image);

    loader->LoadIMG(server.Url("/gone.png"), false);
    ASSERT_TRUE(StepUntil([&] { return Web::Inst->PendingCount() == 0; }));
    EXPECT_EQ(image->sprite, "avatar_default");  // a failed download leaves the picture
    EXPECT_FALSE(loader->isLoaded);

    // Taken after the failed download, as the base for the count at the end.
    size_t sprites = runtime_sprites::Count();
    // Asked first but answered last: the 20 pixel picture is shown first, then this one replaces
    // it. The order of finishing decides, not the order of asking.
    loader->LoadIMG(server.Url("/slow.png"), false);
    loader->LoadIMG(server.Url("/fast.png"), false);
    ASSERT_TRUE(StepUntil([&] { return Web::Inst->PendingCount() == 0; }));
    world.Step(1.0 / 60);  // the routines resume on the frame after their callback
    ASSERT_TRUE(loader->current());
    EXPECT_TRUE(loader->isLoaded);
    EXPECT_EQ(loader->current()->rect.w, 10);  // the slow one finished last
    // The loader centres the pivot, unlike LoadImages::GetSprite above, which puts it at the
    // corner.
    EXPECT_EQ(loader->current()->pivot, engine::Vec3(0.5f, 0.5f, 0));
    EXPECT_EQ(image->sprite, loader->current()->name);
    // The picture it replaced is no longer registered.
    EXPECT_EQ(runtime_sprites::Count(), sprites + 1);

    // A disabled loader does not download.
    loader->SetEnabled(false);
    // No request was pending before this call, so the zero below shows that none was started.
    loader->LoadIMG(server.Url("/fast.png"), false);
    EXPECT_EQ(Web::Inst->PendingCount(), 0u);
}

}  // namespace
