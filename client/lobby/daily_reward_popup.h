#pragma once

// DailyRewardPopup: the seven-day track of the daily reward over the lobby. The lobby asks the
// server where the account stands ("DAILYREWARD") when it is signed in; the popup opens when a
// claim is due, once a day of this run, and "ClaimDailyReward" claims it. What it shows after a
// claim (the coins paid and the balance) is the server's answer; a refused claim shows why and
// leaves the balance as it was.

#include <string>
#include <vector>

#include "client/net/messages/daily_reward.h"
#include "engine/component.h"

namespace engine {
class Node;
class Text;
class Button;
}  // namespace engine

namespace client {

class DailyRewardPopup : public engine::Component {
  public:
    static DailyRewardPopup* Inst;

    engine::Node* bg = nullptr;
    engine::Node* popup = nullptr;
    std::vector<engine::Text*> dayTexts;   // "Day n\n<coins>", one per day of the track
    std::vector<engine::Node*> dayMarks;   // the tick over a day claimed in this run
    std::vector<engine::Node*> dayFrames;  // the frame of the day a claim pays
    engine::Text* statusText = nullptr;
    engine::Button* claimButton = nullptr;

    // Builds the popup on `canvas` with its component.
    static DailyRewardPopup* Build(engine::Node& canvas);

    // Asks the server for the account's place on the track.
    static void Ask();
    void OnReward(const messages::DailyReward& reward);
    void OnClaim(const messages::DailyClaim& claim);
    // "ClaimDailyReward", "CloseDailyReward".
    void OnClickButton(const std::string& name);

    // The day (UTC, "YYYY-MM-DD") the popup last opened by itself in this run.
    static std::string shownOn;

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void ShowTrack(const messages::RewardTrack& track);
    bool claiming_ = false;
};

}  // namespace client
