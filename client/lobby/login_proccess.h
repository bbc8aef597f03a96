#pragma once

// LoginProccess: signs the stored user in as soon as the connection is open, signs in again after
// every reopen of a dropped connection, and carries out logout. Created with the start-up screen
// on a persistent node and kept for the whole run (CreateLoginProccess).
//
//   LoginProccess::Inst->Ult        // the stored login type; every sign-up reply resets it
//   LoginProccess::Inst->LogOut();

#include <string>

#include "engine/component.h"
#include "engine/routine.h"
#include "engine/scheduler.h"

namespace engine {
class World;
}

namespace client {

class LoginProccess : public engine::Component {
  public:
    static LoginProccess* Inst;

    std::string ID;   // stored "UID" when created
    std::string Ult;  // stored "ULT" when created, then each sign-up reply's

    // Once the connection is open: signs the stored user in and stops the 1-second check.
    void CheckAndLogin();
    // Guest sign-up for a new user (and straight to the lobby), or the stored id's sign-in.
    void LoginGuest();
    // The login plugin's silent Google sign-in.
    void GoogleLogin();
    // A stored login that cannot sign in by itself here (an Apple login, a failed silent Google
    // sign-in) leaves the start-up screen for the "Login" screen, where the player chooses.
    void OpenLoginScreenFromStartUp();
    void LogOut();
    // The connection is open again after a drop.
    void OnGetCallFromSocketOpen();
    // Re-login 2 s after a reopen.
    engine::Routine setSP();
    engine::Routine loadScene(std::string sceneName);

    bool IsChecking() const { return check_.IsRunning(); }

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    engine::TimerHandle check_;
};

// Makes the login component on a persistent node (once; a second call returns the live one).
LoginProccess* CreateLoginProccess(engine::World& world);

}  // namespace client
