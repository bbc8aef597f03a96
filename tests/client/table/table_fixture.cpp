/*
 * Builds the environment the table tests run in and turns game events into direct calls on the
 * match controller. SetUp publishes settings and a generated sprite archive as process-wide
 * current objects, then creates the world and loads the table screen; TearDown undoes this with
 * the world first. A test usually seats players, starts a turn and then injects rolls, moves or
 * captures, with time advancing only through Step. Results are read back through node lookups, the
 * request trace and the log lines written since SetUp.
 */
#include "table_fixture.h"

#include <unistd.h>
#include <zip.h>

#include <atomic>

#include "client/table/table_screen.h"
#include "engine/log.h"

namespace client::testing {

namespace {

// The smallest valid PNG: one transparent pixel.
const unsigned char kPixel[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9c, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0d, 0x0a, 0x2d, 0xb4, 0x00,
    0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

}  // namespace

// The ASSERT checks leave only this function, so after a failure the caller carries on, without a
// usable archive.
void WriteArchive(const std::filesystem::path& file, const std::vector<std::string>& sprites) {
    int err = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const auto& name : sprites) {
        // The last argument 0 tells libzip not to free the buffer. Its bytes are read as late as
        // zip_close, so they must outlive this loop, which the static array does.
        zip_source_t* src = zip_source_buffer(z, kPixel, sizeof kPixel, 0);
        zip_file_add(z, ("sprites/" + name + ".png").c_str(), src, ZIP_FL_OVERWRITE);
    }
    ASSERT_EQ(zip_close(z), 0);
}

// Gives 43 names: 8 fixed ones, 7 dice faces, and for each of 4 colours 6 dice faces plus a reload
// picture.
std::vector<std::string> TableSpriteNames() {
    std::vector<std::string> names = {"Playing_BlueToken",
                                      "Playing_RedToken",
                                      "Playing_GreenToken",
                                      "Playing_YellowToken",
                                      "toggle_on",
                                      "toggle_off",
                                      "Winner",
                                      "Loser"};
    for (int i = 1; i <= 7; ++i) names.push_back("dice" + std::to_string(i));
    for (const char* c : {"blue", "yellow", "green", "red"}) {
        for (int i = 1; i <= 6; ++i) names.push_back(std::string(c) + "_dice_" + std::to_string(i));
        names.push_back(std::string(c) + "_ReloadDice");
    }
    return names;
}

void TableTest::SetUp() {
    static std::atomic<int> counter{0};
    engine::log::SetConsole(false);
    logStart_ = engine::log::NextSeq();
    // Process id plus counter keeps folders apart both between parallel test processes and between
    // tests of one process.
    dir_ = std::filesystem::temp_directory_path() /
           ("table_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(dir_);
    settings_ = std::make_unique<engine::Settings>((dir_ / "prefs.db").string());
    engine::Settings::SetCurrent(settings_.get());
    // The archive has to be current before LoadTable below, because the screens look their sprites
    // up in it.
    WriteArchive(dir_ / "ludoassetbundle", TableSpriteNames());
    archive_ = engine::AssetArchive::Open((dir_ / "ludoassetbundle").string());
    engine::AssetArchive::SetCurrent(archive_.get());
    table_services::SetScreenSize({1080, 1920});
    world_ = std::make_unique<engine::World>();
    CreateGlobalState(*world_);
    RegisterTableScreens(*world_);
    LoadTable("LudoPlay");
    // Drops whatever loading the screen recorded, so a test's trace starts empty.
    table_services::ClearTrace();
}

void TableTest::LoadTable(const std::string& screen) {
    world_->LoadScreenNow(screen);
    Step();
}

void TableTest::TearDown() {
    // The world goes first, while the settings and archive its components may use still exist.
    // Each current pointer is cleared before its object is freed, so it never dangles.
    world_.reset();
    engine::AssetArchive::SetCurrent(nullptr);
    archive_.reset();
    engine::Settings::SetCurrent(nullptr);
    settings_.reset();
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of the teardown.
    std::filesystem::remove_all(dir_, ec);
}

void TableTest::Step(int frames, double dt) {
    for (int i = 0; i < frames; ++i) world_->Step(dt);
}

int TableTest::StepUntilStill(int limit) {
    int n = 0;
    // At least two frames run even when no animation is flagged yet, provided the limit allows
    // them. A return value equal to the limit can mean that the animation is still running.
    while (n < limit && (GS::Inst->isMUKAnimation || n < 2)) {
        Step();
        ++n;
    }
    return n;
}

void TableTest::SeatPlayers(int ownSeat, const std::vector<int>& seats) {
    gs().userinfo.Player_Seat = ownSeat;
    mc()->removeAllHomeControllerPlayer();
    gm()->ActivePlayerList.clear();
    gm()->SetPlayerSeatIndex(ownSeat);
    // One or two seats make a table of "2", and three or more a table of "4".
    gs().gameinfo.maxPlayer = std::to_string(seats.size() <= 2 ? 2 : 4);
    for (int s : seats) {
        Players* p = gm()->GetPlayerSetIndex(s);
        ASSERT_NE(p, nullptr);
        p->node()->scale = {1, 1, 1};
        p->status = "play";
        p->diceObject->scale = {1, 1, 1};
        gm()->ActivePlayerList.push_back(p);
        p->GeneRatePlayer();
    }
    mc()->SETUP_Player();
    Step();
}

void TableTest::StartTurn(int seat, int turnSeconds) {
    // The reset comes before the new seat and length are set, so it clears the previous turn and
    // not this one.
    mc()->RESET_turn();
    mc()->ActivePlayer = seat;
    gs().TturnSeconds = turnSeconds;
    mc()->timerstart = 0;
    mc()->PlayerTurnStart(seat);
    mc()->WhenTimerStarted(0, seat);
    Players* p = Panel(seat);
    // Only the own seat gets a live die; for another seat the turn runs without input here.
    if (seat == gs().userinfo.Player_Seat) {
        mc()->gamePlaystep = GamePlay::RollDice;
        p->dice()->myTurn = true;
        p->Dice->interactable = true;
    }
    Step();
}

void TableTest::RollResult(int seat, int value) {
    mc()->dicenumber = value;
    mc()->ActivePlayer = seat;
    Panel(seat)->dice()->ReceiveRollDice(false);
    // 0.35 s comes to 21 frames at 60 per second.
    StepSeconds(0.35);
}

void TableTest::MoveEvent(int seat, int kukari, int diceValue) {
    mc()->RESET_turn();
    mc()->LastDiceNumber = diceValue;
    // The controller call takes a 1-based token number while the message keeps the 0-based one:
    // kukari 1 of seat 0 is passed as 2 and moves B2. No frame is stepped here, so the caller can
    // watch the move from its start.
    mc()->REceiveMovePlayer(seat, kukari + 1, messages::MoveToken{diceValue, seat, kukari, "0"});
    mc()->showTokenAimation(false);
}

void TableTest::KillEvent(int seat, int kukari) {
    mc()->killplayerid = {seat};
    mc()->killtokenindex = {kukari + 1};
    gm()->KillDataAll.clear();
    // Call this after MoveEvent, whose RESET_turn puts movement_property back to Simple. This only
    // records the capture; the captured token moves in later frames.
    mc()->movement_property = MovementProperty::Kill;
    mc()->KillingToken = true;
}

LudoPlayer* TableTest::Token(const std::string& name) const {
    engine::Node* n = world_->FindNode(name);
    return n ? n->GetComponent<LudoPlayer>() : nullptr;
}

LudoBoxProperty* TableTest::Cell(const std::string& name) const {
    engine::Node* n = world_->FindNode(name);
    return n ? n->GetComponent<LudoBoxProperty>() : nullptr;
}

LudoHomeController* TableTest::Home(const std::string& colour) const {
    return mc()->ReceivePASSPlayer(colour);
}

int TableTest::CountLog(const std::string& fragment) const {
    int n = 0;
    for (const auto& line : engine::log::Since(logStart_))
        n += line.text.find(fragment) != std::string::npos;
    return n;
}

}  // namespace client::testing
