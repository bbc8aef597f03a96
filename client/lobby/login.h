#pragma once

// Login: the "Login" screen (guest and Google sign-in, terms and privacy links). Its buttons call
// OnClickButton with their names: "Guest", "Google", "TermsCondition", "PrivacyPolicy".

#include <string>

#include "engine/component.h"

namespace client {

class Login : public engine::Component {
  public:
    static Login* Inst;

    // Guest sign-up: every text empty, login type "guest".
    void guestCalling();
    // "Google", "TermsCondition", "PrivacyPolicy"; anything else does nothing.
    void LoginAction(const std::string& login);
    // "GOOGLE": interactive plugin sign-in; "GoogleSilently": the silent one.
    void GoogleLogin(const std::string& ActionName);
    void OnClickButton(const std::string& btnName);

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

}  // namespace client
