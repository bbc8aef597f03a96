#pragma once

// SocketEventReceiver: the one path in for server messages. The connection's "res" handler calls
// ReceiveData with each parsed envelope {"en": <name>, "data": {...}}; it drops what must wait
// while the app rejoins after the background, and routes each of the server's events to its
// handler (inline here, or a component of the screen through client/net/other_areas.h).
//
//   SocketEventReceiver::Inst->ReceiveData(Json::parse(text));

#include <string>
#include <vector>

#include "client/core/server_value.h"
#include "engine/component.h"
#include "engine/routine.h"

namespace engine {
class World;
}

namespace client {

class SocketEventReceiver : public engine::Component {
  public:
    static SocketEventReceiver* Inst;

    bool isWD = false;                    // a winner was declared; "RJTN" then stays on the table
    Json playerTADData = Json::object();  // last table snapshot of the private-table flow

    void ReceiveData(const Json& e);

    // The one screen switch: release what nothing uses, wait 0.1 s, load.
    engine::Routine loadScene(std::string sceneName);
    // Waits 0.5 s, then applies the table snapshot.
    engine::Routine waitUntilSceneLoad(Json data);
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
    // The latest "MUK" started its move on the board; its "KUK" may follow. A dropped or failed
    // "MUK" drops its "KUK", so that no capture shows without the move that made it.
    bool moveShown_ = false;
    bool holding_ = false;
    bool replaying_ = false;  // held events are handed on again
    std::vector<Json> held_;
    // Hands a message to the dice record and sends what the dice ask for in answer.
    void RecordDice(const std::string& en, const Json& data);
    static const Route* FindRoute(const std::string& en);
    std::string Screen() const;
    void EndRefusedRejoin();
    bool OnTableScreen() const;

    void OnSP(const Json& data);
    void OnRJT_GTI(const Json& data);
    void OnLT(const Json& data);
    void OnWD(const Json& data);
    void OnRJTN(const Json& data);
    void OnGETBOOT(const Json& data);
    void OnTAD(const Json& data);
    void OnTUT(const Json& data);
    void OnJT(const Json& data);
    void OnWC(const Json& data);
    void OnPOWEREMPTY(const Json& data);
    void OnIC(const Json& data);
    void OnPSCO(const Json& data);
    void OnMUK(const Json& data);
    void OnCB(const Json& data);
    void OnUC(const Json& data);
    void OnRC(const Json& data);
    void OnMAINTENANCE(const Json& data);
    void OnKUK(const Json& data);
    void OnPOWERSTABLE(const Json& data);
    void OnRTS(const Json& data);
    void OnUTS(const Json& data);
    void OnERROR(const Json& data);
    void OnINAPPPOWERLIST(const Json& data);
    void OnGTI(const Json& data);
    void OnGRC(const Json& data);
    void OnCOINSUPDATE(const Json& data);
    void OnGETNONCE(const Json& data);
};

// Makes the dispatcher on a persistent node (once; a second call returns the live one).
SocketEventReceiver* CreateSocketEventReceiver(engine::World& world);

}  // namespace client
