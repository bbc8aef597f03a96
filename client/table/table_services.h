#pragma once

// The table's calls into other areas of the client (requests, the loading overlay, the alert,
// sprites of the archive, adverts, sharing, the clipboard), gathered in one place. Each call also
// leaves a line in the trace, which the tests and the automation port read back.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/net/messages/requests.h"

namespace client::table_services {

using Json = nlohmann::ordered_json;

// --- requests to the game server
void SEND_MUK(int playerno, bool kill);
void SEND_MUK_WITH_KILL(int playerno, bool kill,
                        const std::vector<messages::CaptureRecord>& killList);
void Send_RC(const std::string& rollType);
void EmptyEvent(const std::string& eventName);
void SEND_LT_DATA();
void SEND_RJT_DATA(const std::string& userId, const std::string& type, bool fromPlay);
void SendChat(messages::ChatKind kind, int32_t id);
// `yes` false declines; none asks to play again at the finished table `tbid`.
void SendPlayAgain(const std::string& tbid, std::optional<bool> yes);

// A game played on this device starts again with the same set-up (set by the local table while
// it plays); returns false with the reason when it cannot.
void SetLocalReplay(std::function<bool(std::string& error)> replay);
bool ReplayLocalGame(std::string& error);

// --- screens of the start-up spine
void OpenLoadingScreen(const std::string& text);
void CloseLoadingScreen();
void ShowAlert(const std::string& text);
// A sprite of the packed archive by name; empty when the archive or the name is missing.
std::string SetBackUISprite(const std::string& name);
// The sprite of a resource path such as "Play/Winner" (sprites are named by their file stem).
std::string ResourceSprite(const std::string& path);

// --- other services
void ShowInterstitialGameComplete();
void Share(const std::string& text, const std::string& link);
void WhatsAppShare(const std::string& text, const std::string& link);
void CopyToClipboard(const std::string& text);
void ShowToast();
void QuitApplication();

// The device screen in pixels (width, height); a portrait phone unless told otherwise.
struct ScreenPixels {
    int width = 1080, height = 1920;
};
ScreenPixels ScreenSize();
void SetScreenSize(ScreenPixels s);

// What was asked of other areas, oldest first: "RC normal", "MUK 1 false", "LOADING Please wait..".
std::vector<std::string>& Trace();
void ClearTrace();
bool Traced(const std::string& line);

}  // namespace client::table_services
