#pragma once

// SocketEventManager: the one place where requests to the game server are built.
//
//   auto& sem = *SocketEventManager::Inst;
//   DEDORSocketConnection::instance->SendData(sem.PLAY_GAME(4, 500));
//   DEDORSocketConnection::instance->SendData(sem.EmptyEvent("GETBOOT"));
//
// Each builder returns its request's record (client/net/messages/requests.h), which its encoder
// writes with the "data" keys in the order the server expects (the tests hold the exact JSON
// text). Builders read the global state (GS::Inst), the stored settings and the device facts
// gathered when the component is created; they never send and keep no state. The component lives
// on a persistent node for the whole run (CreateSocketEventManager).

#include <string>
#include <vector>

#include "client/net/messages/requests.h"
#include "engine/component.h"

namespace engine {
class World;
}

namespace client {

class SocketEventManager : public engine::Component {
  public:
    static SocketEventManager* Inst;

    // Device facts, collected once in Awake.
    std::string DVCInfo;    // device model, a space, the device kind ("Handheld" on a phone)
    std::string OSInfo;     // the operating-system description
    std::string IpAddress;  // local IPv4 address, empty when there is none

    // "SP", guest and stored-id sign-up; `from_Upload` has no effect.
    messages::SignUpRequest SignUp(const std::string& referCode, const std::string& userId,
                                   const std::string& pass, const std::string& type,
                                   const std::string& mobileNo, const std::string& mailId,
                                   const std::string& loginType, bool from_Upload) const;
    // "SP" after a Google sign-in.
    messages::GoogleSignUpRequest GoogleSignUp(const std::string& AT, const std::string& userId,
                                               const std::string& googleId,
                                               const std::string& mailId,
                                               const std::string& loginType,
                                               const std::string& UserName,
                                               const std::string& pp) const;
    // Added: "GETNONCE" {}, the nonce of this connection that the next Google sign-in's identity
    // token must carry (the server answers "GETNONCE" {"nonce"}).
    messages::NonceRequest GETNONCE() const;
    // "RJT"; the game type sent always follows GS::Inst->gameType, `GameType` has no effect.
    messages::RejoinRequest SEND_RJT_DATA(const std::string& ID, const std::string& GameType,
                                          bool fromPlay) const;
    // `gameType` "diceLess" asks for a dice-less table (an added key, after the others); empty
    // sends the request without it.
    messages::PlayGameRequest PLAY_GAME(int maxSeat, int bootValue,
                                        const std::string& gameType = "") const;
    messages::RollRequest Send_RC(const std::string& rollDiceType) const;
    // This client's dice seed for the table: its SHA-256 ("DSH"), then the seed itself ("DSR").
    messages::SeedHashRequest SEND_DSH(const std::string& tableId, const std::string& hash) const;
    messages::SeedRevealRequest SEND_DSR(const std::string& tableId, const std::string& seed) const;
    // "MUK"; `tokenIndex` is the 1-based token number (sent 0-based as "kukari"), `dice` the
    // table's rolled number ("diceValue").
    messages::MoveRequest SEND_MUK(int tokenIndex, bool CanKIll, int dice = 0) const;
    // "MUK" with the capture records {"osi", "okukari", "movestep"} in "kill".
    messages::MoveRequest SEND_MUK_WITH_KILL(
        int tokenIndex, bool CanKIll, const std::vector<messages::CaptureRecord>& KillAlldata,
        int dice = 0) const;
    messages::LeaveRequest SEND_LT_DATA() const;
    messages::ProfileRequest SEND_MP_DATA() const;
    // "CPT"; "bv" is always 10.
    messages::CreatePrivateTableRequest SEND_CPT_DATA(int bootAmount, const std::string& codeValue,
                                                      int maxPlayer) const;
    // "JFPT"; the room code goes in upper case.
    messages::JoinPrivateTableRequest SEND_JFPT_DATA(const std::string& roomCode) const;
    // {"en": EventName, "data": {"_id": user id}}: "GETBOOT", "GRC" or "INAPPPOWERLIST" (any other
    // name is a fault of the caller: std::invalid_argument).
    messages::ClientRequest EmptyEvent(const std::string& EventName) const;
    // "COINSUPDATE" with "type" "ads" or "iap"; the caller adds the receipt or the tokens.
    messages::CoinsUpdateRequest SEND_COINSUPDATE(const std::string& type) const;
    messages::PurchasePowerRequest SEND_PURCHASEPOWER(const std::string& packId) const;

  protected:
    void Awake() override;
    void OnDestroy() override;
};

// Makes the request builder on a persistent node (once; a second call returns the live one).
SocketEventManager* CreateSocketEventManager(engine::World& world);

}  // namespace client
