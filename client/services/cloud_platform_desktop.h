#pragma once

// The desktop stand-in of the cloud platform: remote values fetched over HTTP from the game
// server's configuration port ("/ludo/remoteConfig"), kept like the phone SDK keeps them (the
// fetched copy and the active copy in the stored settings, activated on request), analytics
// written to the log, and Google sign-in answered with the configured test account.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/services/async_http_get.h"
#include "client/services/cloud_platform.h"

namespace client {

class DesktopCloudPlatform : public CloudPlatform {
  public:
    struct Config {
        std::string remoteConfigUrl;  // e.g. "http://127.0.0.1:3000/ludo/remoteConfig"
        std::string googleAccount;    // empty: the account picker is cancelled
        long timeoutMs = 10000;
    };

    // Stored-settings keys of the platform's own copies.
    static constexpr const char* kFetchedKey = "RemoteConfig.fetched";
    static constexpr const char* kActiveKey = "RemoteConfig.active";
    static constexpr const char* kFetchTimeKey = "RemoteConfig.fetchTime";

    explicit DesktopCloudPlatform(Config config);
    ~DesktopCloudPlatform() override;

    void CheckDependencies(std::function<void(bool, std::string)> done) override;
    void SetDefaults(const std::map<std::string, std::string>& defaults) override;
    void Fetch(double cacheExpirationSeconds, std::function<void(FetchOutcome)> done) override;
    FetchInfo LastFetch() const override { return last_; }
    void Activate() override;
    std::optional<std::string> ActiveValue(const std::string& key) const override;
    void SendEvent(const std::string& name, const EventParams* params) override;
    void GoogleSignIn(const std::string& webClientId,
                      std::function<void(bool, std::string)> done) override;
    void AuthWithGoogleToken(const std::string& idToken, bool linkWithCurrentUser,
                             std::function<void(bool)> done) override;
    void AuthSignOut() override;
    void Poll() override;

    bool signedIn() const { return signedIn_; }

  private:
    void Later(std::function<void()> fn) { later_.push_back(std::move(fn)); }
    void FinishFetch();
    static std::map<std::string, std::string> LoadCopy(const char* key);
    static void StoreCopy(const char* key, const std::map<std::string, std::string>& values);

    Config config_;
    std::map<std::string, std::string> defaults_;
    std::map<std::string, std::string> active_;
    std::unique_ptr<AsyncHttpGet> request_;
    std::function<void(FetchOutcome)> fetchDone_;
    std::vector<std::function<void()>> later_;
    FetchInfo last_;
    bool signedIn_ = false;
};

}  // namespace client
