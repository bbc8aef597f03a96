/*
 * Calls from the table into other parts of the client pass through thin wrappers that first append
 * a line to an in-memory trace and then hand the work on. Game requests go through one helper that
 * needs both the request builder and the socket connection, while the other wrappers call their
 * service directly. Because the trace is written first, a line in it shows that something was
 * asked for, not that it was sent or shown. Sprite lookups and the stored screen size leave no
 * trace line.
 */
#include "client/table/table_services.h"

#include <algorithm>

#include "client/core/alert_popup.h"
#include "client/core/gs.h"
#include "client/core/load_asset_bundle.h"
#include "client/core/ludo_loading.h"
#include "client/net/dedor_socket_connection.h"
#include "client/net/messages/encode.h"
#include "client/net/socket_event_manager.h"
#include "client/services/clipboard_extension.h"
#include "client/services/share_controller.h"
#include "client/shop/ads.h"
#include "client/table/ludo_match_controller.h"
#include "engine/asset_archive.h"
#include "engine/log.h"
#include "engine/platform.h"

namespace client::table_services {

namespace {

std::vector<std::string> g_trace;
ScreenPixels g_screen;

void Record(std::string line) {
    // Trimming in blocks avoids shifting the vector on every call: at 2001 lines the oldest 1000
    // go, and the new line makes 1002.
    if (g_trace.size() > 2000) g_trace.erase(g_trace.begin(), g_trace.begin() + 1000);
    g_trace.push_back(std::move(line));
}

// Until the owning area lands its piece, the call is logged and goes no further.
void NotBuiltYet(const char* what) {
    engine::log::Info("table: {} not built yet", what);
}

// Builds a request with the request builder and sends it on the connection.
template <typename Build>
void Send(const char* what, Build build) {
    // Both singletons must exist before the builder runs; otherwise the request is logged and
    // dropped, with no queue or retry. When both are absent, the log names the request builder.
    SocketEventManager* sem = SocketEventManager::Inst;
    DEDORSocketConnection* conn = DEDORSocketConnection::instance;
    if (!sem || !conn) {
        engine::log::Info("table: {} not sent, no {}", what,
                          sem ? "socket connection" : "request builder");
        return;
    }
    conn->SendData(build(*sem));
}

// The rolled number the move goes by, 0 without a table.
int DiceNumber() {
    return LudoMatchController::Inst ? LudoMatchController::Inst->dicenumber : 0;
}

}  // namespace

void SEND_MUK(int playerno, bool kill) {
    Record("MUK " + std::to_string(playerno) + (kill ? " true" : " false"));
    Send("MUK", [&](SocketEventManager& m) { return m.SEND_MUK(playerno, kill, DiceNumber()); });
}

void SEND_MUK_WITH_KILL(int playerno, bool kill,
                        const std::vector<messages::CaptureRecord>& killList) {
    // The captures follow the flag as JSON after a space, so a lookup for the plain "MUK 1 true"
    // does not match this line.
    Record("MUK " + std::to_string(playerno) + (kill ? " true " : " false ") +
           messages::EncodeCaptures(killList).dump());
    Send("MUK", [&](SocketEventManager& m) {
        return m.SEND_MUK_WITH_KILL(playerno, kill, killList, DiceNumber());
    });
}

void Send_RC(const std::string& rollType) {
    Record("RC " + rollType);
    Send("RC", [&](SocketEventManager& m) { return m.Send_RC(rollType); });
}

void EmptyEvent(const std::string& eventName) {
    Record(eventName);
    // The builder lambda runs inside this call, so capturing the caller's arguments by reference
    // is enough.
    Send(eventName.c_str(), [&](SocketEventManager& m) { return m.EmptyEvent(eventName); });
}

void SEND_LT_DATA() {
    Record("LT");
    Send("LT", [&](SocketEventManager& m) { return m.SEND_LT_DATA(); });
}

void SEND_RJT_DATA(const std::string& userId, const std::string& type, bool fromPlay) {
    Record("RJT " + userId + " " + type + (fromPlay ? " true" : " false"));
    Send("RJT", [&](SocketEventManager& m) { return m.SEND_RJT_DATA(userId, type, fromPlay); });
}

void OpenLoadingScreen(const std::string& text) {
    Record("LOADING " + text);
    // The client:: qualifier is needed: the bare name would find this wrapper first and recurse
    // without end.
    client::OpenLoadingScreen(text);
}

void CloseLoadingScreen() {
    Record("LOADING CLOSE");
    client::CloseLoadingScreen();
}

void ShowAlert(const std::string& text) {
    Record("ALERT " + text);
    if (AlertPopUP::Inst)
        AlertPopUP::Inst->OnReceiveAlertMessage(text);
    else
        NotBuiltYet("AlertPopUP on this screen");
}

std::string SetBackUISprite(const std::string& name) {
    // A loaded bundle has the final word: a name it lacks gives an empty string, and the archive
    // below is not tried.
    if (LoadAssetBundle::Inst && LoadAssetBundle::Inst->bundle())
        return LoadAssetBundle::Inst->SetBackUISprite(name).value_or("");
    auto* archive = engine::AssetArchive::Current();
    if (archive && archive->HasSprite(name)) return name;
    return {};
}

std::string ResourceSprite(const std::string& path) {
    // "Play/Winner" has its last slash at index 4, so the stem is "Winner"; a path without a slash
    // is used whole.
    auto slash = path.find_last_of('/');
    std::string stem = slash == std::string::npos ? path : path.substr(slash + 1);
    auto* archive = engine::AssetArchive::Current();
    // The stem is returned whether or not the sprite exists; with an archive loaded, a missing one
    // is also logged.
    if (!archive || archive->HasSprite(stem)) return stem;  // the renderer reports a missing one
    engine::log::Error("table: resource \"{}\" not in the archive", path);
    return stem;
}

void ShowInterstitialGameComplete() {
    Record("AD gameComplete");
    Ads::ShowInt(AdPlacement::gameComplete);
}

void Share(const std::string& text, const std::string& link) {
    Record("SHARE " + text + link);
    ShareController::Share(text, link);
}

void WhatsAppShare(const std::string& text, const std::string& link) {
    Record("WHATSAPP " + text + link);
    ShareController::WhatsAppShare(text, link);
}

void CopyToClipboard(const std::string& text) {
    Record("CLIPBOARD " + text);
    ClipboardExtension::CopyToClipboard(text);
}

void ShowToast() {
    Record("TOAST");
    if (GS::Inst) GS::Inst->showAndroidToast();
}

void QuitApplication() {
    Record("QUIT");
    engine::platform::RequestQuit();
}

ScreenPixels ScreenSize() {
    return g_screen;
}

void SetScreenSize(ScreenPixels s) {
    g_screen = s;
}

// Hands out the live vector, not a copy: a later call that records a line can trim or reallocate
// it, which invalidates held iterators and element references.
std::vector<std::string>& Trace() {
    return g_trace;
}

void ClearTrace() {
    g_trace.clear();
}

bool Traced(const std::string& line) {
    // Matches a whole line exactly, not a prefix, and cannot find lines that were already trimmed.
    return std::find(g_trace.begin(), g_trace.end(), line) != g_trace.end();
}

}  // namespace client::table_services
