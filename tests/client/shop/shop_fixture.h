#pragma once

// What the shop tests share: a world with its own stored settings file, stepped by hand, and a
// cloud platform stand-in whose fetch ends as the test says.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "client/services/cloud_platform.h"
#include "common/local_http_server.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "engine/world.h"

namespace shoptest {

constexpr double kFrame = 1.0 / 60;

// A settings file that outlives worlds, so a test can start a "next run".
class SettingsFile {
  public:
    SettingsFile() {
        static int n = 0;
        path_ = (std::filesystem::temp_directory_path() /
                 ("shop_test_" + std::to_string(::getpid()) + "_" + std::to_string(++n) + ".db"))
                    .string();
        Open();
    }
    ~SettingsFile() {
        engine::Settings::SetCurrent(nullptr);
        settings_.reset();
        for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + ext);
    }
    void Open() {
        engine::Settings::SetCurrent(nullptr);
        settings_.reset();
        settings_ = std::make_unique<engine::Settings>(path_);
        engine::Settings::SetCurrent(settings_.get());
    }
    engine::Settings& operator*() { return *settings_; }
    engine::Settings* operator->() { return settings_.get(); }

  private:
    std::string path_;
    std::unique_ptr<engine::Settings> settings_;
};

inline void StepFor(engine::World& w, double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kFrame) w.Step(kFrame);
}

// Steps frames until `done` or `realSeconds` pass (for work that waits on a real socket).
bool StepUntil(engine::World& w, const std::function<bool()>& done, double realSeconds = 5);

// A cloud platform whose fetch completes (or fails) on the next poll and whose active values the
// test sets.
class StubCloud : public client::CloudPlatform {
  public:
    bool fetchSucceeds = true;
    std::map<std::string, std::string> active;
    std::vector<std::string> sent;  // analytics event names, parameters as " k=v"

    void CheckDependencies(std::function<void(bool, std::string)> done) override {
        later_.push_back([done] { done(true, "Available"); });
    }
    void SetDefaults(const std::map<std::string, std::string>& d) override { defaults_ = d; }
    void Fetch(double, std::function<void(client::FetchOutcome)> done) override {
        later_.push_back([this, done] {
            last_.status =
                fetchSucceeds ? client::LastFetchStatus::Success : client::LastFetchStatus::Failure;
            last_.reason = fetchSucceeds ? client::FetchFailureReason::None
                                         : client::FetchFailureReason::Other;
            done(fetchSucceeds ? client::FetchOutcome::Completed : client::FetchOutcome::Failed);
        });
    }
    client::FetchInfo LastFetch() const override { return last_; }
    void Activate() override {}
    std::optional<std::string> ActiveValue(const std::string& key) const override {
        if (auto it = active.find(key); it != active.end()) return it->second;
        if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
        return std::nullopt;
    }
    void SendEvent(const std::string& name, const client::EventParams* params) override {
        std::string s = name;
        if (params)
            for (auto& [k, v] : *params) s += " " + k + "=" + v;
        sent.push_back(s);
    }
    void GoogleSignIn(const std::string&, std::function<void(bool, std::string)> done) override {
        later_.push_back([done] { done(false, ""); });
    }
    void AuthWithGoogleToken(const std::string&, bool, std::function<void(bool)> done) override {
        done(true);
    }
    void AuthSignOut() override {}
    void Poll() override {
        auto batch = std::move(later_);
        later_.clear();
        for (auto& f : batch) f();
    }

  private:
    std::map<std::string, std::string> defaults_;
    std::vector<std::function<void()>> later_;
    client::FetchInfo last_;
};

// The sandbox store and advertising network of the reference server, as far as the client sees
// them: a purchase answers a numbered receipt, a reward a numbered token, the list of unfinished
// purchases `unfinished` (a JSON array); `down` answers 503.
class FakeSandbox {
  public:
    FakeSandbox()
        : http_([this](const testing_http::Request& r) {
              testing_http::Response res;
              res.contentType = "application/json";
              if (down) {
                  res.status = 503;
                  res.body = R"({"error":"down"})";
              } else if (r.path == "/sandbox/store/purchase") {
                  const std::string n = std::to_string(++purchases_);
                  res.body = R"({"productId":"ludo_coinpack_1","purchaseId":"SBX-)" + n +
                             R"(","receipt":"R-)" + n + R"("})";
              } else if (r.path == "/sandbox/store/purchases") {
                  std::lock_guard<std::mutex> lock(mu_);
                  res.body = R"({"purchases":)" + unfinished_ + "}";
              } else if (r.path == "/sandbox/store/finish") {
                  res.body = R"({"ok":true})";
              } else if (r.path == "/sandbox/ads/reward") {
                  res.body = R"({"token":"T-)" + std::to_string(++rewards_) + R"("})";
              } else {
                  res.status = 404;
              }
              return res;
          }) {}
    std::string StoreUrl() const { return http_.Url("/sandbox/store"); }
    void SetUnfinished(std::string jsonArray) {
        std::lock_guard<std::mutex> lock(mu_);
        unfinished_ = std::move(jsonArray);
    }
    std::string RewardUrl() const { return http_.Url("/sandbox/ads/reward"); }
    testing_http::Server& http() { return http_; }
    std::atomic<bool> down{false};

  private:
    std::atomic<int> purchases_{0}, rewards_{0};
    std::mutex mu_;
    std::string unfinished_ = "[]";
    testing_http::Server http_;
};

}  // namespace shoptest
