#pragma once

// SocketEventReceiver: the one path in for server messages. The connection's "res" handler calls
// ReceiveData with each parsed envelope {"en": <name>, "data": {...}}: the payload is decoded
// into its event's record (client/net/messages/), the message is dropped when it must wait while
// the app rejoins after the background, and otherwise routed to its handler, which takes the
// record. A message that does not decode is logged with its handler's error line and dropped
// before the handler runs. The local table host hands in its records as they are (Dispatch).
//
//   SocketEventReceiver::Inst->ReceiveData(Json::parse(text));
//   SocketEventReceiver::Inst->Dispatch(messages::TurnStart{...});

#include <optional>
#include <string>
#include <vector>

#include "client/core/server_value.h"
#include "client/net/messages/server_record.h"
#include "client/net/screen_switch.h"
#include "engine/component.h"
#include "engine/routine.h"

namespace engine {
class World;
}

namespace client {

class SocketEventReceiver : public engine::Component {
  public:
    static SocketEventReceiver* Inst;

    bool isWD = false;                      // a winner was declared; "RJTN" then stays on the table
    messages::TableSnapshot playerTADData;  // last table snapshot of the private-table flow

    // The door: an envelope as the connection received it.
    void ReceiveData(const Json& e);
    // A message as its record.
    void Dispatch(const messages::ServerRecord& record);

    // The one screen switch: release what nothing uses, wait `pause` game seconds, load.
    engine::Routine loadScene(std::string sceneName, double pause = kSwitchPause);
    // Shows the table's timed-out panel ("timeOutUSer").
    void OpenScreenTimeOutAnimation();

    // The events still handled while GS::Inst->isAppPause is set.
    static bool HandledWhilePaused(const std::string& en);

    // Every message that arrives after a rejoin snapshot and before it is applied is newer than
    // it: each is held from the snapshot's arrival and replayed, in order, once it is applied (or
    // has failed). Turn events from before the snapshot stay dropped.
    void HoldTurnEventsForSnapshot();
    void ReplayHeldTurnEvents();

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    struct Route;
    // A message on its way: its record, or why its payload did not decode.
    struct Incoming {
        const Route* route = nullptr;
        std::string en;
        std::optional<messages::ServerRecord> record;
        std::string refusal;
    };
    // The dispatcher's own step for the record, then the areas' handlers (client/net/routes.h).
    template <typename R, void (SocketEventReceiver::*Handle)(const R&)>
    static void Call(SocketEventReceiver& r, const messages::ServerRecord& record) {
        (r.*Handle)(std::get<R>(record));
        RunAreas(record);
    }
    // Only the areas' handlers.
    template <typename R>
    static void Areas(SocketEventReceiver&, const messages::ServerRecord& record) {
        RunAreas(record);
    }
    // Only the dispatcher's step, which runs the areas' handlers itself where they belong.
    template <typename R, void (SocketEventReceiver::*Handle)(const R&)>
    static void CallOnly(SocketEventReceiver& r, const messages::ServerRecord& record) {
        (r.*Handle)(std::get<R>(record));
    }
    static void RunAreas(const messages::ServerRecord& record);
    void Deliver(Incoming in);
    // The latest "MUK" started its move on the board; its "KUK" may follow. A dropped or failed
    // "MUK" drops its "KUK", so that no capture shows without the move that made it.
    bool moveShown_ = false;
    bool holding_ = false;
    std::vector<Incoming> held_;
    // Hands a message to the dice record and sends what the dice ask for in answer.
    void RecordDice(const std::string& en, const Json& data);
    // Keeps the table's messages for the game's replay (GS::tableTape).
    void KeepForReplay(const std::string& en, const Json& envelope);
    static const Route* FindRoute(const std::string& en);
    std::string Screen() const;
    void EndRefusedRejoin();
    bool OnTableScreen() const;

    void OnSP(const messages::SignInReply& reply);
    void RefusedRJT_GTI(const std::string& why);
    void OnRJT_GTI(const messages::RejoinSnapshot& snapshot);
    void OnWD(const messages::WinnerDeclared& result);
    void OnRJTN(const messages::NoTable& none);
    void OnIC(const messages::LobbyReady& ready);
    void OnPSCO(const messages::PlayScreenOpen& open);
    void OnMUK(const messages::MoveToken& move);
    void OnUC(const messages::CoinsChanged& coins);
    void OnMAINTENANCE(const messages::Maintenance& maintenance);
    bool BeforeKUK();
    bool BeforeLT();
    void OnRTS(const messages::RequestSettled& settled);
    bool BeforeUTS();
};

// Makes the dispatcher on a persistent node (once; a second call returns the live one).
SocketEventReceiver* CreateSocketEventReceiver(engine::World& world);

}  // namespace client
