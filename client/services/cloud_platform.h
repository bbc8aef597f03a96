#pragma once

// The cloud services platform behind FirebaseInfo: remote configuration with defaults, fetch and
// activation, analytics, Google sign-in and the platform's auth service. Every completion is
// delivered on the frame thread, from Poll().

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace client {

enum class FetchOutcome { Completed, Failed, Cancelled };
enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { None, Throttled, Other };

struct FetchInfo {
    LastFetchStatus status = LastFetchStatus::Pending;
    FetchFailureReason reason = FetchFailureReason::None;
    int64_t fetchTime = 0;       // Unix seconds of the last successful fetch
    int64_t throttledUntil = 0;  // Unix seconds, when throttled
};

using EventParams = std::vector<std::pair<std::string, std::string>>;

class CloudPlatform {
  public:
    virtual ~CloudPlatform() = default;

    // Checks (and on a phone repairs) what the platform needs on the device.
    virtual void CheckDependencies(
        std::function<void(bool available, std::string status)> done) = 0;

    // --- remote configuration
    virtual void SetDefaults(const std::map<std::string, std::string>& defaults) = 0;
    // A fetch within `cacheExpirationSeconds` of the last successful one is answered from the
    // device's copy.
    virtual void Fetch(double cacheExpirationSeconds, std::function<void(FetchOutcome)> done) = 0;
    virtual FetchInfo LastFetch() const = 0;
    // Makes the fetched values the active ones.
    virtual void Activate() = 0;
    // The active value of `key` (the default handed over when nothing was activated); none when
    // the key has neither.
    virtual std::optional<std::string> ActiveValue(const std::string& key) const = 0;

    // --- analytics
    virtual void SendEvent(const std::string& name, const EventParams* params) = 0;

    // --- sign-in
    // The Google account picker; `done(true, idToken)` on success, `done(false, "")` when cancelled
    // or failed.
    virtual void GoogleSignIn(const std::string& webClientId,
                              std::function<void(bool ok, std::string idToken)> done) = 0;
    // Sign-in (or linking of the current user) at the auth service with a Google id token.
    virtual void AuthWithGoogleToken(const std::string& idToken, bool linkWithCurrentUser,
                                     std::function<void(bool ok)> done) = 0;
    virtual void AuthSignOut() = 0;

    // Delivers finished work to its callbacks; called once per frame.
    virtual void Poll() = 0;
};

// The platform of this build (the desktop stand-in here).
std::unique_ptr<CloudPlatform> MakeCloudPlatform();

}  // namespace client
