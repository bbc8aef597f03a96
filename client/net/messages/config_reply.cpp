/*
 * Turns the text of the configuration reply into a ConfigReply whose fields are read one by one.
 * The body is gone through twice: once into a Json value that the fields are read from, and once
 * as a stream of parser events that recovers how numbers were written, which the versions need.
 * Text that is not JSON throws out of the first parse. A field's read error stays within its own
 * TryRead, so one bad key does not cost the others.
 */
#include "client/net/messages/config_reply.h"

#include <map>

#include "client/net/messages/decode.h"
#include "client/net/messages/field_read.h"

namespace client::messages {

namespace {

// The literal text of every number that is a direct member of the JSON object `body`: the parser
// keeps 1.10 only as the double 1.1. Members inside nested values are not listed.
std::map<std::string, std::string> NumberTexts(const std::string& body) {
    // The parser calls these methods in document order; returning true tells it to go on. With
    // {"IV": 1.10, "X": {"IV": 2}} the map ends as IV -> "1.10" alone.
    struct Reader : nlohmann::json_sax<Json> {
        std::map<std::string, std::string> texts;
        std::string member;
        int depth = 0;
        void Take(const std::string& text) {
            // Depth 1 is directly inside the outer object. Arrays count as a level too, so the
            // numbers of a list are not taken under the list's key.
            if (depth == 1) texts[member] = text;
        }
        bool null() override { return true; }
        bool boolean(bool) override { return true; }
        bool number_integer(number_integer_t v) override {
            // An integer's text is rebuilt from its value; only number_float is handed the
            // literal.
            Take(std::to_string(v));
            return true;
        }
        bool number_unsigned(number_unsigned_t v) override {
            Take(std::to_string(v));
            return true;
        }
        bool number_float(number_float_t, const string_t& text) override {
            Take(text);
            return true;
        }
        // A string is not noted, even one like "1.10": its text survives ordinary parsing.
        bool string(string_t&) override { return true; }
        bool binary(binary_t&) override { return true; }
        bool start_object(std::size_t) override {
            ++depth;
            return true;
        }
        bool key(string_t& k) override {
            // Nested keys are ignored, so the member name stays that of the outer object.
            if (depth == 1) member = k;
            return true;
        }
        bool end_object() override {
            --depth;
            return true;
        }
        bool start_array(std::size_t) override {
            ++depth;
            return true;
        }
        bool end_array() override {
            --depth;
            return true;
        }
        bool parse_error(std::size_t, const std::string&,
                         const nlohmann::detail::exception&) override {
            return false;
        }
    } reader;
    Json::sax_parse(body, &reader);
    return reader.texts;
}

}  // namespace

ConfigReply DecodeConfigReply(const std::string& body) {
    // Has to come before NumberTexts, whose reader stops quietly on a syntax error instead of
    // throwing.
    const Json reply = Json::parse(body);
    const std::map<std::string, std::string> numbers = NumberTexts(body);
    ConfigReply c;
    // Written anew from the parsed value, so spacing may differ from the body and 1.10 shows as
    // 1.1.
    c.text = reply.dump();
    auto text = [&](const char* key) { return TryRead([&] { return ServerText(reply, key); }); };
    auto flag = [&](const char* key) { return TryRead([&] { return ServerFlag(reply, key); }); };
    // A version's own text: the literal of a bare JSON number, else the value's text.
    auto version = [&](const char* key) {
        return TryRead([&] {
            VersionValue v;
            v.number = ServerFloat(reply, key);  // still a number, or the key's error
            auto it = numbers.find(key);
            // A bare 1.10 gives the number 1.1 and the text "1.10". A version sent as a string is
            // not in the map and takes its text from the reply.
            v.text = it != numbers.end() ? it->second : ServerText(reply, key);
            return v;
        });
    };
    c.pongTimer = TryRead([&] {
        const Json& pong = ServerField(reply, "PONG_TIMER");
        // Needed because the loop would accept a bare number: iterating a single Json value yields
        // that value once, so 5 would pass as a list of one.
        if (!pong.is_array()) throw ServerValueError("\"PONG_TIMER\" is not an array");
        std::vector<int32_t> pongs;
        // One element that is not an integer fails the whole list; no shortened list is returned.
        for (const Json& v : pong) pongs.push_back(ServerInt(v));
        return pongs;
    });
    c.pingInterval = TryRead([&] { return ServerInt(reply, "PING_INTERVAL"); });
    c.privacyPolicy = text("PRIVACY_POLICY");
    c.termsAndCondition = text("TERMS_AND_CONDITION");
    c.supportMail = text("SUPPORT_MAIL");
    c.maintenanceMode = flag("MAINTENANCE_MODE");
    c.showBanner = flag("SHOWBANNER");
    c.showPlayWithFriend = flag("SHOW_PLAYWITHFRD");
    c.playStoreApkLink = text("PLAYSTORE_APK_LINK");
    c.inAppBundleName = text("IN_APP_BUNDDLE_NAME");
    c.bundleUpdate = flag("BUNDDLE_UPDATE");
    c.bundleName = text("BUNDDLE_NAME");
    c.ifdnv = flag("IFDNV");
    c.iv = version("IV");
    c.forceUpdateIos = version("FORCEUPDATE_IOS");
    c.afdnv = flag("PLAYSTORE_AFDNV");
    c.av = version("PLAYSTORE_AV");
    c.forceUpdateAndroid = version("PLAYSTORE_FORCEUPDATE_AND");
    c.playStoreInAppUpdate = flag("PLAYSTORE_INAPPUPDATE");
    c.playStoreVersionFrom = text("PLAYSTORE_VERSION_FROM");
    c.playStoreWebRedirectLink = text("PLAYSTORE_WEB_REDIRECTLINK");
    c.playStoreStoreRedirect = text("PLAYSTORE_STORE_REDIRECT");
    c.appMigrationInAppUpdate = flag("PLAYSTORE_APPMIGRATION_INAPPUPDATE");
    c.appMigrationDownloadLink = text("PLAYSTORE_APPMIGRATION_APPDOWNLOADLINK");
    c.appMigrationVersionFrom = text("PLAYSTORE_APPMIGRATION_VERSIONFROM");
    c.appMigrationWebRedirectLink = text("PLAYSTORE_APPMIGRATION_WEBREDIRECTLINK");
    c.appMigrationStoreRedirectLink = text("PLAYSTORE_APPMIGRATION_STOREREDIRECTLINK");
    return c;
}

}  // namespace client::messages
