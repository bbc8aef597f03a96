/*
 * Counts finished local games in the engine's settings and turns the counts into text for display.
 * Writers and readers build the same key from a fixed prefix and the strength's name in capitals,
 * so both sides must change together. Nothing is cached here: every query reads the settings
 * again.
 */
#include "client/local/offline_results.h"

#include <cctype>

#include "engine/settings.h"

namespace client::local {

namespace {

std::string Suffix(rules::Strength s) {
    std::string name(rules::StrengthName(s));
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

void Add(const std::string& key) {
    // A missing key counts from 0, so the first call stores 1; without current settings the game
    // goes uncounted.
    if (auto* prefs = engine::Settings::Current()) prefs->SetInt(key, prefs->GetInt(key, 0) + 1);
}

int Get(const std::string& key) {
    auto* prefs = engine::Settings::Current();
    return prefs ? prefs->GetInt(key, 0) : 0;
}

}  // namespace

void RecordVsComputer(rules::Strength strength, bool won) {
    Add("OFFLINE_PLAYED_" + Suffix(strength));
    // After one win and one loss the record is 2 played, 1 won.
    if (won) Add("OFFLINE_WON_" + Suffix(strength));
}

void RecordPassAndPlay() {
    Add("OFFLINE_PLAYED_PASS");
}

OfflineRecord VsComputerRecord(rules::Strength strength) {
    return {Get("OFFLINE_PLAYED_" + Suffix(strength)), Get("OFFLINE_WON_" + Suffix(strength))};
}

int PassAndPlayPlayed() {
    return Get("OFFLINE_PLAYED_PASS");
}

std::string OfflineSummary() {
    std::string out;
    for (rules::Strength s :
         {rules::Strength::Easy, rules::Strength::Normal, rules::Strength::Hard}) {
        const OfflineRecord r = VsComputerRecord(s);
        if (r.played == 0) continue;
        std::string name(rules::StrengthName(s));
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        out += "vs Computer (" + name + "): won " + std::to_string(r.won) + " of " +
               std::to_string(r.played) + "\n";
    }
    if (const int pass = PassAndPlayPlayed(); pass > 0)
        out += "Pass & Play: " + std::to_string(pass) + " played\n";
    if (out.empty()) return "No offline games yet";
    // Drops the last line's newline; the check above guarantees there is a character to remove.
    out.pop_back();
    return out;
}

}  // namespace client::local
