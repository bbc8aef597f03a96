// The request builders: the exact JSON text of every request kind (key order is the contract).

#include <gtest/gtest.h>

#include <algorithm>

#include "client/net/messages/encode.h"
#include "tests/client/net/client_fixture.h"

namespace client::test {
namespace {

using messages::Encode;

// Checks the requests the client builds: each test sets the shared state the builders read (the
// global state gs, the stored prefs() and the config), calls a builder, encodes the result and
// compares its text or single keys. That state is read while a request is built, so it must be set
// before the call. SetUp gives every test the same signed-in player, "u-42" on seat 1 of table
// "tb-7", and expected texts with these values rest on it.
class Builders : public ClientFixture {
  protected:
    void SetUp() override {
        ClientFixture::SetUp();
        gs->userinfo.ID = "u-42";
        gs->userinfo.Player_Seat = 1;
        gs->userinfo.Current_Table_ID = "tb-7";
    }
};

// The device part both sign-up requests begin with.
const std::string kHead =
    R"("det":"android","DeviceId":"device-1","ip":"192.168.1.20","os":"Android OS 14",)"
    R"("av":1.0,"dc":"Pixel 7 Handheld","nwt":"","SerialNumber":"",)";

TEST_F(Builders, TheVersionGoesOutAsItsShortestDecimal) {
    // The first element names std::pair so that the list's type can be deduced; the bare braces
    // after it convert to that type. The values are floats on purpose: 1.12f widened to a double
    // is about 1.1200000048, and that tail must not reach the server, while 2.0f has to keep its
    // ".0".
    for (auto [version, text] : {std::pair{1.12f, "1.12"},
                                 {1.1f, "1.1"},
                                 {2.0f, "2.0"},
                                 {0.3f, "0.3"},
                                 {10.25f, "10.25"}}) {
        config->Version = version;
        std::string sent = Encode(sem->SignUp("", "u", "", "", "", "", "guest", false)).dump();
        // The comma after the number is part of the search, so 1.1 followed by more digits would
        // not match.
        EXPECT_NE(sent.find(std::string(R"("av":)") + text + ","), std::string::npos) << sent;
        EXPECT_NE(Encode(sem->GoogleSignUp("", "u", "g", "", "google", "", "")).dump().find(text),
                  std::string::npos);
    }
}

TEST_F(Builders, EveryRequestKindHasItsExactText) {
    // This type gives "private" in the rejoin request below, although the argument passed there is
    // "whatever".
    gs->gameType = GS::GameType::PLAYWITHFRIENDS;
    // Differs from the "tb-7" of SetUp to show which id goes where: the sign-up requests carry
    // this one as "tb_id", the roll request carries "tb-7" as "tbid".
    gs->gameinfo.tabelId = "tb-last";
    prefs().SetString("KILL", "true");
    prefs().SetString("FID", "f-1");
    // Only SignUp sends this stored id. GoogleSignUp is given "g-9" as an argument and sends that
    // instead, and it has no "fid" key at all.
    prefs().SetString("GID", "g-1");
    // The three numbers go out in this order as "osi", "okukari" and "movestep".
    const std::vector<messages::CaptureRecord> kill = {{2, 3, 11}};

    struct Case {
        const char* what;
        Json request;
        std::string text;
    };
    // The requests are encoded while this array is initialised, so the state above has to be
    // complete by now. Token numbers are passed from 1 and sent from 0: SEND_MUK(1) gives "kukari"
    // 0 and SEND_MUK_WITH_KILL(4) gives 3. A join code is sent in upper case, "ab12c" as "AB12C".
    const Case cases[] = {
        {"SignUp",
         Encode(sem->SignUp("R1", "u-42", "pw", "signup", "9876543210", "a@b.in", "guest", true)),
         R"({"en":"SP","data":{)" + kHead +
             R"("un":"","_id":"u-42","pp":"","iv":"","fid":"f-1","from_upload":false,"gid":"g-1",)"
             R"("oft":"","password":"pw","type":"signup","ue":"a@b.in","mobile_no":"9876543210",)"
             R"("ult":"guest","rfc":"R1","tb_id":"tb-last","isKill":true}})"},
        {"GoogleSignUp",
         Encode(
             sem->GoogleSignUp("tok", "u-42", "g-9", "a@b.in", "google", "Asha", "http://p/1.png")),
         R"({"en":"SP","data":{)" + kHead +
             R"("un":"Asha","_id":"u-42","pp":"http://p/1.png","iv":"","from_upload":false,)"
             R"("gid":"g-9","oft":"tok","type":"","ue":"a@b.in","mobile_no":"","ult":"google",)"
             R"("rfc":"","isKill":true,"tb_id":"tb-last"}})"},
        {"SEND_RJT_DATA", Encode(sem->SEND_RJT_DATA("u-42", "whatever", true)),
         R"({"en":"RJT","data":{"_id":"u-42","gameType":"private","fromPlay":true}})"},
        {"PLAY_GAME", Encode(sem->PLAY_GAME(4, 500)),
         R"({"en":"PLAY_GAME","data":{"maxSeat":4,"boot":500,"diceProtocol":2}})"},
        {"Send_RC", Encode(sem->Send_RC("evenRoll")),
         R"({"en":"RC","data":{"si":1,"tbid":"tb-7","rollType":"evenRoll"}})"},
        {"SEND_MUK", Encode(sem->SEND_MUK(1, false)),
         R"({"en":"MUK","data":{"wk":false,"diceValue":0,"kukari":0}})"},
        {"SEND_MUK_WITH_KILL", Encode(sem->SEND_MUK_WITH_KILL(4, true, kill)),
         R"({"en":"MUK","data":{"wk":true,"kukari":3,"diceValue":0,)"
         R"("kill":[{"osi":2,"okukari":3,"movestep":11}]}})"},
        {"SEND_LT_DATA", Encode(sem->SEND_LT_DATA()), R"({"en":"LT","data":{"uid":"u-42"}})"},
        {"SEND_MP_DATA", Encode(sem->SEND_MP_DATA()), R"({"en":"MP","data":{"_id":"u-42"}})"},
        {"SEND_CPT_DATA", Encode(sem->SEND_CPT_DATA(500, "AB12C", 4)),
         R"({"en":"CPT","data":{"bv":10,"code":"AB12C","maxSeat":4,"uid":"u-42","diceProtocol":2}})"},
        {"SEND_JFPT_DATA", Encode(sem->SEND_JFPT_DATA("ab12c")),
         R"({"en":"JFPT","data":{"code":"AB12C","uid":"u-42","diceProtocol":2}})"},
        {"EmptyEvent GETBOOT", Encode(sem->EmptyEvent("GETBOOT")),
         R"({"en":"GETBOOT","data":{"_id":"u-42"}})"},
        {"EmptyEvent GRC", Encode(sem->EmptyEvent("GRC")), R"({"en":"GRC","data":{"_id":"u-42"}})"},
        {"EmptyEvent INAPPPOWERLIST", Encode(sem->EmptyEvent("INAPPPOWERLIST")),
         R"({"en":"INAPPPOWERLIST","data":{"_id":"u-42"}})"},
        {"SEND_COINSUPDATE", Encode(sem->SEND_COINSUPDATE("ads")),
         R"({"en":"COINSUPDATE","data":{"type":"ads"}})"},
        {"SEND_PURCHASEPOWER", Encode(sem->SEND_PURCHASEPOWER("pack-3")),
         R"({"en":"PURCHASEPOWER","data":{"packid":"pack-3","uid":"u-42"}})"},
    };
    // Compares text, not parsed JSON: a changed key order fails, and so does 1 in place of 1.0.
    for (const Case& c : cases) EXPECT_EQ(c.request.dump(), c.text) << c.what;
}

TEST_F(Builders, RejoinGameTypeFollowsTheGlobalStateNotTheArgument) {
    const std::pair<GS::GameType, const char*> types[] = {
        {GS::GameType::ONLINE, "normal"},
        {GS::GameType::DICELESS, "diceLess"},
        {GS::GameType::PLAYWITHFRIENDS, "private"},
    };
    for (auto [type, wire] : types) {
        gs->gameType = type;
        // The argument is "private" in each round, yet only PLAYWITHFRIENDS may produce it.
        Json r = Encode(sem->SEND_RJT_DATA("u-42", "private", false));
        EXPECT_EQ(r["data"]["gameType"], wire);
        EXPECT_EQ(r["data"].size(), 3u);
    }
}

TEST_F(Builders, RollForThePartnerSeatOnlyWhenThePartnerLeftAndItIsNotOurTurn) {
    gs->Partner_Left = true;
    gs->UserTurn = false;
    // Seat 1 plays with seat 3, so the roll is sent for 3. Once it is the own turn, the own seat 1
    // goes out again, though Partner_Left is still set.
    EXPECT_EQ(Encode(sem->Send_RC("normal"))["data"]["si"], 3);
    gs->UserTurn = true;
    EXPECT_EQ(Encode(sem->Send_RC("normal"))["data"]["si"], 1);
}

TEST_F(Builders, FirstSignUpOfAFreshInstallIsNotKilledAndHasNoIds) {
    // The global state stored "KILL" = "false" when it was first created.
    ASSERT_EQ(prefs().GetString("KILL"), "false");
    // The keys must be present even when empty: a missing one reads as null here, which equals
    // neither false nor "".
    Json d = Encode(sem->SignUp("", "", "", "", "", "", "guest", false))["data"];
    EXPECT_EQ(d["isKill"], false);
    EXPECT_EQ(d["fid"], "");
    EXPECT_EQ(d["gid"], "");
    EXPECT_EQ(d["tb_id"], "");
    EXPECT_EQ(d["_id"], "");
}

// The token needs both a named account and a stored "UAT". The end of the test takes away one
// condition at a time: first the id is empty with the token still stored, then the id is given
// with the token deleted.
TEST_F(Builders, AccountTokenIsTheLastKeyWhenAnAccountIsNamed) {
    prefs().SetString("UAT", "tok-1");
    for (const Json& r : {Encode(sem->SignUp("", "u-1", "", "signup", "", "", "guest", false)),
                          Encode(sem->GoogleSignUp("", "u-1", "g", "m", "google", "", ""))}) {
        const Json& d = r["data"];
        EXPECT_EQ(d.back(), "tok-1");
        // Encoded objects keep insertion order, so the last entry is the key that was added last.
        EXPECT_EQ(std::prev(d.end()).key(), "at");
    }
    // No account named, or no token stored: the request is as before.
    EXPECT_FALSE(
        Encode(sem->SignUp("", "", "", "", "", "", "guest", false))["data"].contains("at"));
    prefs().DeleteKey("UAT");
    EXPECT_FALSE(
        Encode(sem->SignUp("", "u-1", "", "", "", "", "guest", false))["data"].contains("at"));
}

TEST_F(Builders, KillIsTrueUnlessStoredFalse) {
    // The comparison is exact and case-sensitive: an empty value and "FALSE" both count as killed.
    for (const char* stored : {"true", "", "FALSE"}) {
        prefs().SetString("KILL", stored);
        EXPECT_EQ(Encode(sem->SignUp("", "", "", "", "", "", "guest", false))["data"]["isKill"],
                  true)
            << stored;
        EXPECT_EQ(Encode(sem->GoogleSignUp("", "", "", "", "google", "", ""))["data"]["isKill"],
                  true);
    }
}

TEST_F(Builders, DeviceFactsAreGatheredWhenCreated) {
    SocketEventManager::Inst = nullptr;  // let a second one take the slot for this test
    auto* fresh = world().persistentRoot().AddChild("Fresh")->AddComponent<SocketEventManager>();
    // The component takes the slot during AddComponent itself; no frame has to run first.
    EXPECT_EQ(SocketEventManager::Inst, fresh);
    // Model, a space, the device kind.
    EXPECT_NE(fresh->DVCInfo.find(' '), std::string::npos);
    EXPECT_FALSE(fresh->OSInfo.empty());
    // A dotted IPv4 address, or nothing without a network.
    if (!fresh->IpAddress.empty()) {
        EXPECT_EQ(std::count(fresh->IpAddress.begin(), fresh->IpAddress.end(), '.'), 3);
    }
    // Gives the slot back to the fixture's own manager, so that code using Inst after this does
    // not find the extra one.
    SocketEventManager::Inst = sem;
}

}  // namespace
}  // namespace client::test
