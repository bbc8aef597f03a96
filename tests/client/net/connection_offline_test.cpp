// The connection's parts that need no server: sending before any connection, the pending-request
// table and its retry, the error text.

#include <gtest/gtest.h>

#include <memory>

#include "client/net/dedor_custom_error.h"
#include "client/net/dedor_socket_connection.h"
#include "client/net/rizi_request_queue.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"

using client::DEDORSocketConnection;
using client::Json;
using client::RIZIRequest;

namespace {

class NoServer : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetConsole(false);
        conn_ = client::CreateSocketConnection(world_);
    }
    engine::World world_;
    DEDORSocketConnection* conn_ = nullptr;
};

TEST_F(NoServer, SendDataBeforeAnyConnectionIsLoggedAndDropped) {
    uint64_t seq = engine::log::NextSeq();
    conn_->SendData(Json::parse(R"({"en":"GETBOOT","data":{"_id":"u1"}})"));
    EXPECT_TRUE(
        engine::log::Contains(engine::log::Level::Error, "Exception SendData Methods -> ", seq));
    EXPECT_EQ(conn_->manager(), nullptr);
}

TEST_F(NoServer, FirstInstanceWins) {
    engine::Node* other = world_.persistentRoot().AddChild("Second");
    other->AddComponent<DEDORSocketConnection>();
    world_.Step(1.0 / 60);
    EXPECT_EQ(DEDORSocketConnection::instance, conn_);
    EXPECT_EQ(client::CreateSocketConnection(world_), conn_);
}

TEST(RIZIRequestQueue, KeepsTheFirstRequestOfAName) {
    client::RIZIRequestQueue q;
    q.Enqueue(RIZIRequest("RC", 0, Json{{"n", 1}}));
    q.Enqueue(RIZIRequest("RC", 5, Json{{"n", 2}}));
    q.Enqueue(RIZIRequest("MUK", 0, Json::object()));
    EXPECT_EQ(q.Count(), 2u);
    ASSERT_NE(q.Find("RC"), nullptr);
    EXPECT_EQ(q.Find("RC")->Payload["n"], 1);
    q.Dequeue("RC");
    q.Dequeue("absent");
    EXPECT_EQ(q.Find("RC"), nullptr);
    EXPECT_EQ(q.Count(), 1u);
}

TEST_F(NoServer, RetryCountsUpThenRunsTheFirstFailureActionAndForgets) {
    conn_->requestRetryCount = 1;
    conn_->requestRetryDelay = 2;
    int failuresA = 0, failuresB = 0;
    conn_->Retry("absent", [&] { ++failuresA; });  // nothing pending: nothing happens
    EXPECT_EQ(failuresA, 0);

    conn_->requestQueue().Enqueue(RIZIRequest("RC", 0, Json::object()));
    uint64_t seq = engine::log::NextSeq();
    conn_->Retry("RC", [&] { ++failuresA; });
    EXPECT_EQ(conn_->requestQueue().Find("RC")->TryCount, 1);
    // The delay routine re-opens the connection after the configured delay; the request stays.
    for (int i = 0; i < 110; ++i) world_.Step(1.0 / 60);
    EXPECT_FALSE(engine::log::Contains("DelayRequest() : SendDataToSocket", seq));
    for (int i = 0; i < 20; ++i) world_.Step(1.0 / 60);
    EXPECT_TRUE(engine::log::Contains("DelayRequest() : SendDataToSocket", seq));
    EXPECT_EQ(conn_->managersBuilt(), 0);  // no address without the configuration: logged
    EXPECT_NE(conn_->requestQueue().Find("RC"), nullptr);

    conn_->Retry("RC", [&] { ++failuresB; });  // the limit: the first action registered runs
    EXPECT_EQ(failuresA, 1);
    EXPECT_EQ(failuresB, 0);
    EXPECT_EQ(conn_->requestQueue().Find("RC"), nullptr);
}

TEST(DEDORCustomError, TextForm) {
    auto full = client::DEDORCustomError::FromJson(
        Json::parse(R"({"message":"Not authorized","data":{"code":401,"content":"refused"}})"));
    EXPECT_EQ(full.ToString(), "[RIZICustomError Not authorized, 401, refused]");
    auto bare = client::DEDORCustomError::FromJson(Json::parse(R"({"message":"timeout"})"));
    EXPECT_EQ(bare.ToString(), "[RIZICustomError timeout, , ]");
}

TEST(MaskForLog, HidesEveryCredentialAndTheMailAddress) {
    // A Google sign-up as the builders make it, with a nested copy and the same request as text.
    Json m = Json::parse(
        R"({"en":"SP","data":{"_id":"u-1","gid":"g-7","ue":"ann@mail.example","oft":"eyJ.x.y",)"
        R"("password":"p1","type":"","at":"tok-secret","x":[{"password":"p2","ue":""}]}})");
    for (const Json& message : {m, Json(m.dump())}) {
        const Json masked = client::MaskForLog(message);
        const std::string text = masked.dump();
        SCOPED_TRACE(text);
        for (const char* secret : {"ann@mail", "eyJ", "p1", "p2", "tok-secret"})
            EXPECT_EQ(text.find(secret), std::string::npos) << secret;
        // Ids are not secrets; an empty value shows that none was sent.
        const Json d =
            (masked.is_string() ? Json::parse(masked.get<std::string>()) : masked)["data"];
        EXPECT_EQ(d["_id"], "u-1");
        EXPECT_EQ(d["gid"], "g-7");
        EXPECT_EQ(d["x"][0]["ue"], "");
        EXPECT_EQ(d["at"], "***");
    }

    Json iap = Json::parse(
        R"({"en":"COINSUPDATE","data":{"type":"iap","receipt":"ludo_coinpack_1.7.ab12"}})");
    EXPECT_EQ(client::MaskForLog(iap).dump().find("ab12"), std::string::npos);
    EXPECT_EQ(client::MaskForLog(Json(iap.dump())).dump().find("ab12"), std::string::npos);
    // A reply carrying a new account token is masked the same way.
    Json reply = Json::parse(R"({"en":"SP","data":{"_id":"u-1","at":"fresh-token"}})");
    EXPECT_EQ(client::MaskForLog(reply).dump().find("fresh-token"), std::string::npos);
}

}  // namespace
