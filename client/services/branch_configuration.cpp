/*
 * Turns the link this run was started with into the referral type and code. Start() parses the
 * link into a JSON object and passes it straight to the callback, which writes both values to GS,
 * clears both, or only logs when there is an error or no GS. The global state has to exist before
 * Start() runs, because nothing here tries again later.
 */
#include "client/services/branch_configuration.h"

#include "client/core/gs.h"
#include "client/core/startup_settings.h"
#include "engine/log.h"

namespace client {

namespace {

// A JSON value as text with its surrounding double quotes removed.
std::string Trimmed(const nlohmann::ordered_json& v) {
    // dump() quotes strings but not numbers, so "42" and 42 both come out as 42; escapes inside a
    // string stay escaped.
    std::string s = v.dump();
    size_t b = s.find_first_not_of('"');
    // An empty string dumps as two quotes, which leaves nothing to keep.
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of('"');
    return s.substr(b, e - b + 1);
}

}  // namespace

nlohmann::ordered_json BranchConfiguration::DesktopLinkMetadata(const std::string& link) {
    auto meta = nlohmann::ordered_json::object();
    size_t q = link.find('?');
    if (q == std::string::npos) return meta;
    std::string query = link.substr(q + 1);
    if (size_t hash = query.find('#'); hash != std::string::npos) query.resize(hash);
    size_t pos = 0;
    // The <= lets a trailing '&' yield one last empty pair, dropped below for having no '='.
    while (pos <= query.size()) {
        size_t amp = query.find('&', pos);
        std::string pair =
            query.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
        // The first '=' splits the pair, so "a=b=c" stores "b=c" under "a"; a repeated key keeps
        // its last value, and nothing is percent-decoded.
        if (size_t eq = pair.find('='); eq != std::string::npos && eq > 0)
            meta[pair.substr(0, eq)] = pair.substr(eq + 1);
        if (amp == std::string::npos) break;
        pos = amp + 1;
    }
    if (meta.contains("code") && !meta.contains("randomNo")) meta["randomNo"] = meta["code"];
    return meta;
}

void BranchConfiguration::Start() {
    // Debug mode for simulated fresh installs and tracking are settings of the real service; the
    // desktop stand-in answers at once with the link of this run.
    const std::string& link = CurrentStartupSettings().link;
    CallbackWithBranchUniversalObject(DesktopLinkMetadata(link),
                                      nlohmann::ordered_json{{"url", link}}, "");
}

void BranchConfiguration::CallbackWithBranchUniversalObject(
    const nlohmann::ordered_json& universalObject, const nlohmann::ordered_json& linkProperties,
    const std::string& error) {
    if (!error.empty()) {
        engine::log::Error("Branch error : {}", error);
        return;
    }
    engine::log::Info("Branch link data : {} {}", universalObject.dump(), linkProperties.dump());
    if (!GS::Inst) {
        engine::log::Error("Branch link data: no global state to keep it in");
        return;
    }
    try {
        if (!universalObject.is_object() || universalObject.empty()) {
            GS::Inst->RefferalType.clear();
            GS::Inst->RefferalCode.clear();
            return;
        }
        // at() throws when a key is missing, and the catch below turns that into a log line.
        GS::Inst->RefferalType = Trimmed(universalObject.at("type"));
        GS::Inst->RefferalCode = Trimmed(universalObject.at("randomNo"));
    } catch (const std::exception& ex) {
        engine::log::Error("Branch link data could not be read: {}", ex.what());
    }
}

}  // namespace client
