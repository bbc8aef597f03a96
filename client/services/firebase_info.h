#pragma once

// FirebaseInfo: the app's one door to the cloud services platform (remote configuration,
// analytics, Google sign-in with the platform's auth). It lives on a persistent node for the whole
// run; a later copy destroys itself. The static operations work with or without a live instance.
//
//   if (FirebaseInfo::DataFetched()) SetUp(); else id = FirebaseInfo::AddOnDataFetch(SetUp);
//   std::string text = FirebaseInfo::GetString(K::RemoteConfig::ad_config);
//   FirebaseInfo::LogEvent("level_start");

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/services/cloud_platform.h"
#include "client/services/listener_list.h"
#include "engine/component.h"

namespace client {

class FirebaseInfo : public engine::Component {
  public:
    // `platform`: the platform to talk to; none takes the build's (MakeCloudPlatform()).
    // `cacheExpirationSeconds`: how long a successful fetch answers later runs from the device's
    // copy; below zero takes the build's (12 hours in a release build, none in a debug build).
    explicit FirebaseInfo(std::unique_ptr<CloudPlatform> platform = nullptr,
                          double cacheExpirationSeconds = -1);
    ~FirebaseInfo() override;

    static FirebaseInfo* instance;

    // The defaults of the remote values (K::RemoteConfig::Defaults).
    static std::map<std::string, std::string> DefaultValues();

    static bool DataFetched();
    static int AddOnDataFetch(std::function<void()> listener);
    static void RemoveOnDataFetch(int id);

    static std::string GetString(const std::string& key);
    static int32_t GetNumber(const std::string& key);
    static bool GetBoolean(const std::string& key);

    // `payload` none: an event without parameters.
    static void LogEvent(const std::string& eventName, const EventParams* payload = nullptr);
    static void LogEvent(const std::string& eventName, const std::string& payload,
                         const std::string& payloadValue);

    static void SignInWithGoogle(bool linkWithCurrentAnonUser,
                                 std::function<void()> _OnGoogleLogin);
    static void SignOutFromGoogle();
    // Consent is taken and not used.
    static void GDPR(bool status);

    bool initialised = false;
    std::vector<std::string> queuedEvents;
    std::map<std::string, std::string> defaults;
    std::string webClientId = "sandbox-web-client-id";

    CloudPlatform* platform() const { return platform_.get(); }

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void SetUpRemoteConfig();
    void OnFetchDone(FetchOutcome outcome);
    std::string StringValue(const std::string& key);
    static std::string StoredOrDefault(const std::string& key);

    std::unique_ptr<CloudPlatform> platform_;
    double cacheExpirationSeconds_;
    bool authReady_ = false;  // the platform's auth service is there
    bool _dataFetched = false;
    ListenerList<> OnDataFetch;
    std::function<void()> OnGoogleLogin;
};

}  // namespace client
