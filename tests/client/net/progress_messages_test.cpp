// The account's totals, the week's board, the daily reward and the profile edit: what good
// answers decode to, why bad ones are refused, and the requests' exact text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/net/messages/decode.h"
#include "client/net/messages/encode.h"

namespace client::messages {
namespace {

// Feeds hand-built JSON payloads to DecodeServerMessage and compares the typed record, or the
// refusal's text, with what is expected. Stats, Board, Track and Edited each build a complete good
// payload, and the tests derive variants from them through With and Without, so a case differs
// from a good answer only in the keys it names. Decoded unwraps the record type a test asks for,
// and ExpectRefused runs a table of broken payloads. The last two tests go the other way, checking
// the text Encode produces and the names NameProblem lets through.
struct Bad {
    const char* what;
    const char* en;
    Json data;
    const char* error;  // a part of the refusal's text
};

// A case passes only when decoding throws ServerValueError and its text contains c.error. Both
// failure paths are non-fatal, so one bad case does not hide those after it; an exception of
// another type is not caught here and ends the test.
void ExpectRefused(const std::vector<Bad>& cases) {
    for (const Bad& c : cases) {
        try {
            DecodeServerMessage(c.en, c.data);
            ADD_FAILURE() << c.what << ": decoded";
        } catch (const ServerValueError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

// The change replaces top-level keys whole and adds those the base lacks. With(Track(), {{"day",
// 8}}) keeps track, claimable and next as they were. The base is taken by value, so the caller's
// payload stays intact.
Json With(Json base, const Json& change) {
    base.update(change);
    return base;
}

// Erasing a key that is not there does nothing, so a misspelt key leaves the payload good and its
// case fails as "decoded".
Json Without(Json base, const char* key) {
    base.erase(key);
    return base;
}

// std::get throws when the event decoded to another record type, so each call also checks which
// type belongs to the event.
template <typename R>
R Decoded(const char* en, const Json& data) {
    return std::get<R>(DecodeServerMessage(en, data));
}

// "wins" is text while the other counts are numbers, so one payload covers both forms.
Json Stats() {
    return Json{{"games", 12},      {"wins", "5"}, {"second", 3},
                {"coinsWon", 4800}, {"streak", 2}, {"bestStreak", 4}};
}

// The row carries no "me" flag; a caller that wants it adds it through With.
Json Row(int rank, const char* un, int wins, int points) {
    return Json{{"rank", rank},
                {"un", un},
                {"pp", "http://h/avatars/1.png"},
                {"wins", wins},
                {"points", points}};
}

Json Board() {
    Json me = Row(73, "Me", 1, 20);
    return Json{{"week", "2025-01-06"},
                {"ends", 3600},
                {"rows", {Row(1, "Ann", 9, 400), With(Row(2, "Me", 8, 350), {{"me", true}})}},
                {"me", me}};
}

// Days count from 1: day 3 stands for the third amount, 100. With seven amounts the valid days are
// 1 to 7, and the refusal cases try 0 and 8.
Json Track() {
    return Json{
        {"track", {50, 75, 100, 150, 200, 300, 500}}, {"day", 3}, {"claimable", true}, {"next", 0}};
}

// "pp" repeats the entry of "avatars" at index "av", counted from 0: av 2 is 2.png, the last of
// the three.
Json Edited() {
    return Json{{"status", "ok"},
                {"un", "New Name"},
                {"av", 2},
                {"pp", "http://h/avatars/2.png"},
                {"avatars",
                 {"http://h/avatars/0.png", "http://h/avatars/1.png", "http://h/avatars/2.png"}}};
}

TEST(ProgressMessages, GoodAnswersDecodeToTheirValues) {
    PlayerStats s = Decoded<PlayerStats>("STATS", Stats());
    EXPECT_EQ(s.games, 12);
    EXPECT_EQ(s.wins, 5);  // quoted numbers read as bare ones
    EXPECT_EQ(s.second, 3);
    EXPECT_EQ(s.coinsWon, 4800);
    EXPECT_EQ(s.streak, 2);
    EXPECT_EQ(s.bestStreak, 4);

    Leaderboard b = Decoded<Leaderboard>("LEADERBOARD", Board());
    EXPECT_EQ(b.week, "2025-01-06");
    EXPECT_EQ(b.ends, 3600);
    ASSERT_EQ(b.rows.size(), 2u);
    EXPECT_EQ(b.rows[0].un, "Ann");
    // Ann's row has no "me" key, and an absent flag reads as false, not as an error.
    EXPECT_FALSE(b.rows[0].me);
    EXPECT_TRUE(b.rows[1].me);
    // The own row outside the top keeps its own rank.
    EXPECT_EQ(b.me.rank, 73);
    // The payload's own row has no "me" flag either, so the decoder has to set it.
    EXPECT_TRUE(b.me.me);
    // No game this week: rank 0, and an empty board reads.
    Leaderboard empty = Decoded<Leaderboard>(
        "LEADERBOARD", With(Board(), {{"rows", Json::array()}, {"me", Row(0, "Me", 0, 0)}}));
    EXPECT_TRUE(empty.rows.empty());
    EXPECT_EQ(empty.me.rank, 0);

    DailyReward r = Decoded<DailyReward>("DAILYREWARD", Track());
    EXPECT_EQ(r.track.amounts, (std::vector<int64_t>{50, 75, 100, 150, 200, 300, 500}));
    EXPECT_EQ(r.track.day, 3);
    EXPECT_TRUE(r.track.claimable);

    // Day 3 was claimed for its 100, and the track in the same answer has already moved on to day
    // 4.
    DailyClaim paid = Decoded<DailyClaim>("CLAIMDAILY", With(Track(), {{"status", "credited"},
                                                                       {"claimed", 3},
                                                                       {"amount", 100},
                                                                       {"coins", 1600},
                                                                       {"day", 4},
                                                                       {"claimable", false},
                                                                       {"next", 72000}}));
    EXPECT_TRUE(paid.credited);
    EXPECT_EQ(paid.claimed, 3);
    EXPECT_EQ(paid.amount, 100);
    EXPECT_EQ(paid.coins, 1600);
    EXPECT_EQ(paid.track.day, 4);
    DailyClaim early = Decoded<DailyClaim>("CLAIMDAILY", With(Track(), {{"status", "refused"},
                                                                        {"reason", "early"},
                                                                        {"msg", "Come back later."},
                                                                        {"claimable", false},
                                                                        {"next", 100}}));
    EXPECT_FALSE(early.credited);
    EXPECT_FALSE(early.coins.has_value());  // a refusal never moves the balance
    EXPECT_EQ(early.reason, "early");
    EXPECT_EQ(early.msg, "Come back later.");
    // Without a "msg" the player still reads why nothing happened.
    DailyClaim bare = Decoded<DailyClaim>(
        "CLAIMDAILY", With(Track(), {{"status", "refused"}, {"claimable", false}}));
    // Neither "reason" nor "msg" is in the payload, so the text has to come from the decoder. Only
    // its presence is checked, which leaves the wording free.
    EXPECT_FALSE(bare.msg.empty());

    ProfileEdited ok = Decoded<ProfileEdited>("EDITPROFILE", Edited());
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.un, "New Name");
    EXPECT_EQ(ok.av, 2);
    EXPECT_EQ(ok.avatars.size(), 3u);
    ProfileEdited refused = Decoded<ProfileEdited>(
        "EDITPROFILE", With(Edited(), {{"status", "refused"},
                                       {"un", "Old"},
                                       {"reason", "name"},
                                       {"msg", "A name has 3 to 16 letters, digits and spaces."}}));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.un, "Old");
    EXPECT_EQ(refused.reason, "name");
    EXPECT_EQ(refused.msg, "A name has 3 to 16 letters, digits and spaces.");
}

TEST(ProgressMessages, BadAnswersAreRefusedWithTheirReason) {
    // Each expected part names the key at fault, so a payload refused over a different key fails
    // its case. The empty track still has day 3, which is past its end too; the refusal must name
    // "track", so the list has to be checked before the day.
    ExpectRefused({
        {"stats without a key", "STATS", Without(Stats(), "bestStreak"), "\"bestStreak\""},
        {"a negative count", "STATS", With(Stats(), {{"wins", -1}}), "\"wins\""},
        {"a fractional count", "STATS", With(Stats(), {{"games", 1.5}}), "\"games\""},
        {"a count that is text", "STATS", With(Stats(), {{"coinsWon", "lots"}}), "coinsWon"},
        {"rows not a list", "LEADERBOARD", With(Board(), {{"rows", "x"}}), "\"rows\""},
        {"a row without a name", "LEADERBOARD",
         With(Board(), {{"rows", {Without(Row(1, "A", 1, 1), "un")}}}), "\"un\""},
        {"no own row", "LEADERBOARD", Without(Board(), "me"), "\"me\""},
        {"no track", "DAILYREWARD", Without(Track(), "track"), "\"track\""},
        {"an empty track", "DAILYREWARD", With(Track(), {{"track", Json::array()}}), "\"track\""},
        {"a day past the track", "DAILYREWARD", With(Track(), {{"day", 8}}), "\"day\""},
        {"day 0", "DAILYREWARD", With(Track(), {{"day", 0}}), "\"day\""},
        {"a credit without the balance", "CLAIMDAILY",
         With(Track(), {{"status", "credited"}, {"claimed", 3}, {"amount", 100}}), "\"coins\""},
        {"an unknown status", "EDITPROFILE", With(Edited(), {{"status", "maybe"}}), "\"status\""},
        {"avatars not a list", "EDITPROFILE", With(Edited(), {{"avatars", 3}}), "\"avatars\""},
        {"an avatar that is not a number", "EDITPROFILE", With(Edited(), {{"av", "two"}}),
         "\"av\""},
    });
}

TEST(ProgressMessages, RequestsLeaveAsTheServerReadsThem) {
    // The whole text is compared, so the order of keys counts as well as their values: "en" before
    // "data", "un" before "av".
    EXPECT_EQ(Encode(StatsRequest{}).dump(), R"({"en":"STATS","data":{}})");
    EXPECT_EQ(Encode(LeaderboardRequest{}).dump(), R"({"en":"LEADERBOARD","data":{}})");
    EXPECT_EQ(Encode(DailyRewardRequest{}).dump(), R"({"en":"DAILYREWARD","data":{}})");
    EXPECT_EQ(Encode(DailyClaimRequest{}).dump(), R"({"en":"CLAIMDAILY","data":{}})");
    // Fields that are not set are left out of "data", not written as null.
    EXPECT_EQ(Encode(EditProfileRequest{}).dump(), R"({"en":"EDITPROFILE","data":{}})");
    EXPECT_EQ(Encode(EditProfileRequest{"Ann B", std::nullopt}).dump(),
              R"({"en":"EDITPROFILE","data":{"un":"Ann B"}})");
    EXPECT_EQ(Encode(EditProfileRequest{"Ann", 3}).dump(),
              R"({"en":"EDITPROFILE","data":{"un":"Ann","av":3}})");
}

TEST(ProgressMessages, NamesFollowTheServersRule) {
    struct Case {
        const char* name;
        bool allowed;
        // Compared only for allowed names; in the refused rows it is not read.
        const char* kept;
    } cases[] = {
        {"Ann", true, "Ann"},
        {"  Bo 42  ", true, "Bo 42"},  // the ends' spaces do not count
        {"Sixteen letters1", true, "Sixteen letters1"},
        {"Seventeen letters", false, ""},
        {"Al", false, ""},
        {"   A   ", false, ""},
        {"Zoë", false, ""},  // a letter outside A-Z
        {"Ann_B", false, ""},
        {"Ann\tB", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        // An empty problem means the name is allowed. Length counts after trimming: "Sixteen
        // letters1" is exactly 16 and passes, while "   A   " is 7 characters long but only 1 once
        // trimmed.
        EXPECT_EQ(NameProblem(c.name).empty(), c.allowed) << c.name;
        if (c.allowed) {
            EXPECT_EQ(TrimmedName(c.name), c.kept) << c.name;
        }
    }
}

}  // namespace
}  // namespace client::messages
