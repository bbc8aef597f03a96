#pragma once

// BranchConfiguration starts the deep-link service when the app starts and keeps the referral
// data of the link that opened the app in the global state (GS::RefferalType, GS::RefferalCode).
// The desktop build has no deep-link service: its stand-in reads the link given with --link and
// reports the link's query pairs as the link's content metadata, the invite's "code" under
// "randomNo" as the service's links carry it.

#include <string>

#include <nlohmann/json.hpp>

#include "engine/component.h"

namespace client {

class BranchConfiguration : public engine::Component {
  public:
    // The service's start callback: `universalObject` holds the link's content metadata (an
    // object), `error` is empty when the service started well.
    void CallbackWithBranchUniversalObject(const nlohmann::ordered_json& universalObject,
                                           const nlohmann::ordered_json& linkProperties,
                                           const std::string& error);

    // The desktop stand-in's metadata of a link: its query pairs, "code" also as "randomNo".
    static nlohmann::ordered_json DesktopLinkMetadata(const std::string& link);

  protected:
    void Start() override;
};

}  // namespace client
