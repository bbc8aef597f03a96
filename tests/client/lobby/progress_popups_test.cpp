// The lobby's daily reward, leaderboard and profile edit on the real lobby screen, fed the
// server's answers through the door: what the player sees and what leaves.

#include "client/lobby/daily_reward_popup.h"
#include "client/lobby/profile_progress.h"
#include "lobby_fixture.h"

namespace {

using namespace client;
using json = nlohmann::ordered_json;

json Track(int day, bool claimable, int next = 0) {
    return {{"track", {50, 75, 100, 150, 200, 300, 500}},
            {"day", day},
            {"claimable", claimable},
            {"next", next}};
}

const char* const kPopup = "Canvas/DailyRewardPopup/DailyReward";

TEST_F(LobbyTest, TheDailyRewardOpensOnceADayAndShowsTheServersBalance) {
    DailyRewardPopup::shownOn.clear();
    Receive("DAILYREWARD", Track(3, true));
    Steps(30);
    EXPECT_EQ(At(kPopup)->scale, engine::Vec3::One());
    EXPECT_EQ(Text(At("Canvas/DailyRewardPopup/DailyReward/DailyRewardStatus")),
              "Today: 100 coins");
    // Days 1 and 2 are marked claimed, day 3 is today's.
    EXPECT_EQ(At(std::string(kPopup) + "/Day1/Claimed")->scale, engine::Vec3::One());
    EXPECT_EQ(At(std::string(kPopup) + "/Day2/Claimed")->scale, engine::Vec3::Zero());
    Sent();

    ASSERT_TRUE(Tap(std::string(kPopup) + "/ClaimDailyReward"));
    // A second tap while the claim is out sends nothing more.
    ASSERT_TRUE(Tap(std::string(kPopup) + "/ClaimDailyReward"));
    EXPECT_EQ(Sent(), std::vector<std::string>{R"({"en":"CLAIMDAILY","data":{}})"});
    json paid = Track(4, false, 72000);
    paid.update({{"status", "credited"}, {"claimed", 3}, {"amount", 100}, {"coins", 1600}});
    Receive("CLAIMDAILY", paid);
    EXPECT_EQ(Text(At(std::string(kPopup) + "/DailyRewardStatus")), "+100 coins! Balance: 1600");
    EXPECT_EQ(Text(At("Canvas/userChips")), "1600");
    EXPECT_FALSE(At(std::string(kPopup) + "/ClaimDailyReward")
                     ->GetComponent<engine::Button>()
                     ->interactable);

    // A refused claim says why and leaves the balance as the server last gave it.
    json refused = Track(4, false, 3600);
    refused.update({{"status", "refused"}, {"reason", "early"}, {"msg", "Come back later."}});
    Receive("CLAIMDAILY", refused);
    EXPECT_EQ(Text(At(std::string(kPopup) + "/DailyRewardStatus")), "Come back later.");
    EXPECT_EQ(Text(At("Canvas/userChips")), "1600");
    EXPECT_EQ(GS::Inst->userinfo.Chips, 1600);

    // Closed, it does not open by itself again the same day.
    ASSERT_TRUE(Tap(std::string(kPopup) + "/CloseDailyReward"));
    Steps(30);
    Receive("DAILYREWARD", Track(4, true));
    Steps(30);
    EXPECT_EQ(At(kPopup)->scale, engine::Vec3::Zero());
}

TEST_F(LobbyTest, TheLeaderboardListsTheTopAndTheOwnRowOutsideIt) {
    ASSERT_TRUE(Tap("Canvas/OpenLeaderboard"));
    EXPECT_EQ(Sent(), std::vector<std::string>{R"({"en":"LEADERBOARD","data":{}})"});
    json rows = json::array();
    for (int i = 1; i <= 3; ++i)
        rows.push_back({{"rank", i},
                        {"un", "P" + std::to_string(i)},
                        {"pp", ""},
                        {"wins", 10 - i},
                        {"points", 100}});
    Receive("LEADERBOARD",
            {{"week", "2025-01-06"},
             {"ends", 90000},
             {"rows", rows},
             {"me", {{"rank", 73}, {"un", "Asha"}, {"pp", ""}, {"wins", 1}, {"points", 20}}}});
    const std::string content = "Canvas/LeaderboardPopup/Leaderboard/Rows/Content/";
    EXPECT_EQ(Text(At(content + "BoardRow0")), "#1  P1  9 wins  100 pts");
    EXPECT_EQ(Text(At(content + "BoardRow2")), "#3  P3  7 wins  100 pts");
    EXPECT_EQ(Text(At("Canvas/LeaderboardPopup/Leaderboard/LeaderboardMe")),
              "#73  Asha  1 win  20 pts");
    // A shorter board later hides the rows it no longer has.
    Receive("LEADERBOARD",
            {{"week", "2025-01-13"},
             {"ends", 600000},
             {"rows", json::array()},
             {"me", {{"rank", 0}, {"un", "Asha"}, {"pp", ""}, {"wins", 0}, {"points", 0}}}});
    EXPECT_EQ(Text(At(content + "BoardRow0")), "No games this week yet.");
    EXPECT_EQ(At(content + "BoardRow1")->scale, engine::Vec3::Zero());
    EXPECT_EQ(Text(At("Canvas/LeaderboardPopup/Leaderboard/LeaderboardMe")),
              "No game this week yet");
}

TEST_F(LobbyTest, ANameOutsideTheRuleNeverLeavesAndTheServersRefusalIsShown) {
    ProfileProgress* p = ProfileProgress::Inst;
    ASSERT_NE(p, nullptr);
    p->OnClickButton("EditName");
    EXPECT_EQ(Sent(), std::vector<std::string>{R"({"en":"EDITPROFILE","data":{}})"});
    p->nameInput->SetText("A!");
    p->OnClickButton("SaveName");
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(p->editStatus->text, "A name has 3 to 16 letters, digits and spaces.");

    p->nameInput->SetText(" Ravi K ");
    p->OnClickButton("SaveName");
    EXPECT_EQ(Sent(), std::vector<std::string>{R"({"en":"EDITPROFILE","data":{"un":"Ravi K"}})"});
    // The server refuses (its rule checked again): nothing changes here either.
    Receive("EDITPROFILE", {{"status", "refused"},
                            {"un", "Asha"},
                            {"av", 1},
                            {"pp", ""},
                            {"avatars", {"a0", "a1"}},
                            {"reason", "name"},
                            {"msg", "That name is taken."}});
    EXPECT_EQ(p->editStatus->text, "That name is taken.");
    EXPECT_EQ(GS::Inst->userinfo.Name, "Asha");
    EXPECT_EQ(Text(At("Canvas/userName")), "Asha");
    // Accepted: the lobby and the profile show the server's name.
    Receive("EDITPROFILE",
            {{"status", "ok"}, {"un", "Ravi K"}, {"av", 1}, {"pp", ""}, {"avatars", {"a0", "a1"}}});
    EXPECT_EQ(GS::Inst->userinfo.Name, "Ravi K");
    EXPECT_EQ(Text(At("Canvas/userName")), "Ravi K");
    EXPECT_EQ(Text(At("Canvas/ProfileController/popup/uNameText")), "Ravi K");
    // A picture is one tap on the avatars the server listed.
    p->OnClickButton("Avatar1");
    EXPECT_EQ(Sent(), std::vector<std::string>{R"({"en":"EDITPROFILE","data":{"av":1}})"});
}

}  // namespace
