// Saves offscreen screenshots of the table: the start of a game, a capture in the middle of one,
// the result and the own turn's last seconds. Usage: table_screenshots <output folder>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "client/core/gs.h"
#include "client/core/load_asset_bundle.h"
#include "client/net/messages/decode.h"
#include "client/table/game_manager.h"
#include "client/table/ludo_dice.h"
#include "client/table/ludo_match_controller.h"
#include "client/table/ludo_player.h"
#include "client/table/ludo_winning_controller.h"
#include "client/table/number_cell_controller.h"
#include "client/table/players.h"
#include "engine/display.h"
#include "table_scene.h"

using client::bench::TableScene;

namespace {

// Draws the world as it stands, without stepping it, so the caller must first bring the scene to
// the moment it wants. A failure is printed and returned, not thrown, which lets the remaining
// pictures still be tried.
bool Shoot(TableScene& scene, const std::filesystem::path& file) {
    engine::DisplayOptions opts;
    opts.dataDir = client::LoadAssetBundle::ReadOnlyDataFolder();
    opts.width = 1080;
    opts.height = 1920;
    bool ok = engine::RenderWorldToPng(scene.world(), opts, file.string());
    std::printf("%s %s\n", ok ? "saved" : "FAILED", file.c_str());
    return ok;
}

}  // namespace

// Every block builds a scene of its own, because the current settings, the archive and the Inst
// pointers are shared: one scene must be destroyed before the next is constructed. A failed
// picture does not stop the run, it only turns the exit status to 1.
int main(int argc, char** argv) {
    std::filesystem::path out = argc > 1 ? argv[1] : "screenshots";
    std::filesystem::create_directories(out);
    bool ok = true;
    {
        TableScene scene;
        // A missing archive is reported but does not count as a failure by itself.
        if (!scene.archiveLoaded()) std::printf("no archive: pictures will be missing\n");
        scene.SeatFour();
        client::LudoMatchController::Inst->setPositionOfPlayer();
        scene.StepSeconds(0.6);
        scene.StartTurn(0);
        client::GameManager::Inst->setBootAnimation();
        scene.StepSeconds(0.45);
        ok &= Shoot(scene, out / "table_start.png");
    }
    {
        TableScene scene;
        scene.SeatFour();
        // Seat 0's first token stands at 16, to be moved on by the roll of 3; seat 1's first
        // token, at 6, is the one the Move below names as captured.
        scene.Place({{16, 1, 30, 52}, {6, 20, 1, 1}, {10, 33, 1, 1}, {44, 3, 57, 1}});
        scene.StepSeconds(0.6);
        // The other seats get 13, 21 and 29 points.
        for (int s : {1, 2, 3})
            client::LudoMatchController::Inst->updateScore(s, std::to_string(8 * s + 5));
        client::LudoMatchController::Inst->updateScore(0, "21");
        scene.StartTurn(0);
        scene.StepSeconds(4);
        scene.Roll(0, 3);
        // The roll gets 21 frames before the move is applied.
        scene.StepSeconds(0.35);
        scene.Move(0, 0, 3, 1, 0);
        auto* mc = client::LudoMatchController::Inst;
        // Waits for the capture to play out, until the controller clears KillingToken. The limit
        // of 600 frames, ten seconds of scene time, keeps the program from hanging if it is never
        // cleared; the picture is then taken all the same.
        for (int i = 0; i < 600 && mc->KillingToken; ++i) scene.Step();
        scene.Step(9);  // the captured token is on its way back
        ok &= Shoot(scene, out / "table_capture.png");
    }
    {
        TableScene scene;
        scene.SeatFour();
        scene.Place({{57, 57, 57, 50}, {30, 12, 1, 1}, {44, 20, 8, 1}, {1, 1, 1, 1}});
        scene.StepSeconds(0.6);
        auto* gm = client::GameManager::Inst;
        // The event is decoded from JSON and handed straight to the game manager. The id "me" is
        // the one SeatFour gave the own user, so the first entry is the own player's.
        gm->OnReceiveWinnerevent(
            client::messages::DecodeWinnerDeclared(client::Json::parse(R"({"players": [
            {"ui": {"_id": "me", "un": "You"}, "score": 64, "prize": 1400},
            {"ui": {"_id": "r", "un": "Riya"}, "score": 41, "prize": 400},
            {"ui": {"_id": "g", "un": "Gopal"}, "score": 30, "prize": 200},
            {"ui": {"_id": "y", "un": "Yash"}, "score": 12, "prize": 0}]})")));
        auto* w = client::LudoWinningController::Inst;
        w->setFirstTextData({client::messages::Field<std::string>::Of("1200"),
                             client::messages::Field<std::string>::Of("200")});
        w->OnClickButton("1");
        scene.StepSeconds(2);
        ok &= Shoot(scene, out / "table_result.png");
    }
    {
        // The own turn's last seconds: red ring and digits.
        TableScene scene;
        scene.SeatFour();
        scene.Place({{12, 30, 1, 1}, {4, 1, 1, 1}, {22, 9, 1, 1}, {40, 1, 1, 1}});
        scene.StepSeconds(0.6);
        scene.StartTurn(0);
        // StartTurn gives 30 seconds by default, so about 4.5 are left when the picture is taken.
        scene.StepSeconds(25.5);
        ok &= Shoot(scene, out / "table_timer.png");
    }
    // The further pictures need the folder as the first argument and --all as the second; --all
    // alone would be taken as the folder's name.
    if (argc > 2 && std::string(argv[2]) == "--all") {
        {
            TableScene scene;
            scene.SeatFour();
            client::LudoMatchController::Inst->setPositionOfPlayer();
            scene.StepSeconds(0.6);
            client::GameManager::Inst->onClickButtons("exit");
            scene.Step();
            ok &= Shoot(scene, out / "table_leave.png");
        }
        {
            TableScene scene;
            scene.SeatFour();
            scene.Place({{7, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}});
            scene.StepSeconds(0.6);
            scene.StartTurn(0);
            // The own roll is requested first, then Roll delivers the value 6 as the answer to it.
            client::GameManager::Inst->GetPlayerSetIndex(0)->dice()->RollDice("normal");
            scene.Roll(0, 6);
            scene.StepSeconds(0.75);
            ok &= Shoot(scene, out / "table_choice.png");
        }
        {
            TableScene scene;
            scene.SeatFour();
            // The room code is stored first, since neither of the next two calls is given it.
            client::GS::Inst->inviteRoomCode = "QX7KD";
            client::GameManager::Inst->setinvitePlayer();
            client::GameManager::Inst->onClickButtons("Invite");
            scene.Step();
            ok &= Shoot(scene, out / "table_invite.png");
        }
        {
            TableScene scene;
            // The constructor has already loaded LudoPlay; this screen replaces it. Seating comes
            // afterwards, because SeatFour fills the players of the table that is current when it
            // runs.
            scene.world().LoadScreenNow("LudoPlayDiceLess");
            scene.Step();
            scene.SeatFour();
            // Set after SeatFour, which sets the type to ONLINE.
            client::GS::Inst->gameType = client::GS::GameType::DICELESS;
            client::LudoMatchController::Inst->setPositionOfPlayer();
            scene.StartTurn(0);
            auto* strip = client::NumberCellController::Inst;
            strip->generateCell_Data({"6", "2", "5", "1", "3", "4", "6", "2"});
            scene.StepSeconds(0.5);
            client::GameManager::Inst->onClickButtons("Information");
            strip->setTimerAndDisableObjectForNumberSequence(2, 0);
            scene.StepSeconds(3);
            ok &= Shoot(scene, out / "table_diceless.png");
            // The end of a long strip: its last value whole, clear of the close button.
            std::vector<std::string> values;
            // Counts 1 to 6 over and over; the last of the 40 values, at i = 39, is 39 % 6 + 1 =
            // 4.
            for (int i = 0; i < 40; ++i) values.push_back(std::to_string(i % 6 + 1));
            strip->generateCell_Data(values);
            scene.StepSeconds(2);
            // Entries count from 0, so 39 is the last one.
            strip->showEntry(39);
            scene.Step();
            ok &= Shoot(scene, out / "table_diceless_end.png");
        }
        {
            TableScene scene;
            scene.SeatFour();
            scene.StepSeconds(0.6);
            // Four players are seated, but the result lists just two, for the shorter form of the
            // result.
            client::GameManager::Inst->OnReceiveWinnerevent(
                client::messages::DecodeWinnerDeclared(client::Json::parse(
                    R"({"players": [{"ui": {"_id": "me", "un": "You"}, "score": 64, "prize": 40},
                                {"ui": {"_id": "r", "un": "Riya"}, "score": 41, "prize": 0}]})")));
            scene.StepSeconds(2);
            ok &= Shoot(scene, out / "table_result_two_seats.png");
        }
    }
    return ok ? 0 : 1;
}
