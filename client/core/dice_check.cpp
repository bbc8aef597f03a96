/*
 * Replays a game record entry by entry, then judges its dice against the secret revealed at the
 * end. Walk feeds Step, which pins commitments, seeds and sequence and notes the rolls shown, the
 * rolls asked for and the spans away; Verdict then runs Final over that state and recomputes the
 * rolls through dice_crypto. Both phases report through Fail, which keeps the first mismatch, so
 * the order of the checks decides what the player is told. Walk must come before Verdict, and the
 * state belongs to one record, so CheckRecord builds a fresh Check per call.
 */
#include "client/core/dice_check.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "client/core/dice_crypto.h"
#include "client/core/dice_record.h"

namespace client {

namespace {

namespace dc = dice_crypto;

// PowerOf gives the index into this list and SeatPowers uses the same one, so the orders must
// agree: "highRoll" gives 2, which is "highPower".
constexpr const char* kPowerKeys[4] = {"evenPower", "oddPower", "highPower", "lowPower"};

int PowerOf(const std::string& rollType) {
    if (rollType == "evenRoll") return 0;
    if (rollType == "oddRoll") return 1;
    if (rollType == "highRoll") return 2;
    if (rollType == "lowRoll") return 3;
    return -1;
}

// A field that is present but not of its type: the check fails where it was read.
struct BadField {
    std::string key;
    Json value;
};

// Hash is 64 hex digits and Seed 32; List4 is an array of exactly four elements of whatever type,
// Ints an array of integers that may be empty, List an array whose elements go unchecked.
enum class Kind { Int, Text, Hash, Seed, List4, Ints, List };

// The digits are counted as well as decoded, because FromHex alone accepts hex of other even
// lengths, the empty string included.
bool IsHexText(const Json& v, size_t digits) {
    return v.is_string() && v.get<std::string>().size() == digits &&
           dc::FromHex(v.get<std::string>()).has_value();
}

// A missing key, a null and data that is no object all read as absent and give nullopt. A value of
// the wrong kind throws BadField instead, which Walk turns into a failure, so a caller never
// mistakes a malformed field for a missing one.
std::optional<Json> Field(const Json& data, const char* key, Kind kind) {
    if (!data.is_object() || !data.contains(key) || data[key].is_null()) return std::nullopt;
    const Json& v = data[key];
    bool ok = false;
    switch (kind) {
        case Kind::Int:
            ok = v.is_number_integer();
            break;
        case Kind::Text:
            ok = v.is_string();
            break;
        case Kind::Hash:
            ok = IsHexText(v, 64);
            break;
        case Kind::Seed:
            ok = IsHexText(v, 32);
            break;
        case Kind::List4:
            ok = v.is_array() && v.size() == 4;
            break;
        case Kind::Ints:
            ok = v.is_array() && std::all_of(v.begin(), v.end(),
                                             [](const Json& x) { return x.is_number_integer(); });
            break;
        case Kind::List:
            ok = v.is_array();
            break;
    }
    if (!ok) throw BadField{key, v};
    return v;
}

// An absent field compares unequal to every integer, so IntField(data, "si") == ownSeat_ is false
// when the seat is missing, even while ownSeat_ is still -1.
std::optional<int64_t> IntField(const Json& data, const char* key) {
    auto v = Field(data, key, Kind::Int);
    return v ? std::optional<int64_t>(v->get<int64_t>()) : std::nullopt;
}

std::optional<std::string> TextField(const Json& data, const char* key, Kind kind = Kind::Text) {
    auto v = Field(data, key, kind);
    return v ? std::optional<std::string>(v->get<std::string>()) : std::nullopt;
}

// Hex is brought to lower case before it is stored, so that later checks can compare plain strings
// and agree with ToHex, which writes lower case.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Field vouches just for the four elements, so their content is checked here. An empty string is
// accepted for a seat that has no value. One bad element rejects the whole list, and the failure
// shows the list, not the element.
std::optional<std::array<std::string, 4>> HexList(const Json& data, const char* key,
                                                  size_t digits) {
    auto list = Field(data, key, Kind::List4);
    if (!list) return std::nullopt;
    std::array<std::string, 4> out;
    for (size_t i = 0; i < 4; ++i) {
        const Json& h = (*list)[i];
        const bool ok = h.is_string() && (h.get<std::string>().empty() || IsHexText(h, digits));
        if (!ok) throw BadField{key, *list};
        out[i] = Lower(h.get<std::string>());
    }
    return out;
}

// The shortest form of a value that a failure names: at most 12 characters.
std::string Short(const Json& v) {
    std::string text = v.dump();
    if (text.size() > 12) text = text.substr(0, 11) + "\u2026";
    return text;
}

std::string C8(const std::string& h) {
    return h.empty() ? "none" : h.substr(0, 8);
}

// Seats count from 0 in the record and from 1 in messages: si 2 reads "seat 3".
std::string Seat(int64_t si) {
    return "seat " + std::to_string(si + 1);
}

// Both arrays are indexed as kPowerKeys. CheckPower subtracts the bought values of two snapshots,
// so bought is treated as a running total, not as the purchases of one turn.
struct SeatPowers {
    std::array<int64_t, 4> counts{};
    std::array<int64_t, 4> bought{};
};

// The powers as they stood once roll rn was made: CheckPower counts power rolls up to and
// including rn as already spent in it.
struct Snapshot {
    int64_t rn = -1;
    std::map<int64_t, SeatPowers> seats;
};

// Unlike Field, this skips what it cannot read. An entry without an integer si or without all four
// counts is left out whole, so CheckPower finds no snapshot of that seat rather than false zeros.
// A missing powersBought leaves bought at 0, and if a seat comes twice the later entry wins.
std::map<int64_t, SeatPowers> PowerSnapshot(const std::optional<Json>& entries) {
    std::map<int64_t, SeatPowers> seats;
    if (!entries) return seats;
    for (const Json& e : *entries) {
        if (!e.is_object() || !e.contains("si") || !e["si"].is_number_integer()) continue;
        SeatPowers p;
        bool ok = true;
        for (int k = 0; k < 4; ++k) {
            const char* key = kPowerKeys[k];
            if (!e.contains(key) || !e[key].is_number_integer()) {
                ok = false;
                break;
            }
            p.counts[size_t(k)] = e[key].get<int64_t>();
            const Json* bought = e.contains("powersBought") ? &e["powersBought"] : nullptr;
            if (bought && bought->is_object() && bought->contains(key) &&
                (*bought)[key].is_number_integer())
                p.bought[size_t(k)] = (*bought)[key].get<int64_t>();
        }
        if (ok) seats[e["si"].get<int64_t>()] = p;
    }
    return seats;
}

// si stays -1 while the entries that showed the roll did not say whose it was; SawRoll fills it in
// when a later one does.
struct SeenRoll {
    int64_t si = -1;
    int64_t value = 0;
};

struct LogEntry {
    int64_t n = 0, si = 0, value = 0;
    std::string rollType;
    bool derived = true;
};

struct Failure {
    int64_t roll = 0;
    std::string expected, seen;
};

class Check {
  public:
    // The walk ends at the result, so entries after it have no effect. The try sits inside the
    // loop: an unreadable entry is noted and the walk goes on, so it can still reach the result
    // that Verdict needs.
    void Walk(const std::vector<Json>& entries) {
        for (const Json& entry : entries) {
            if (wd_) break;
            try {
                Step(entry);
            } catch (const BadField& bad) {
                // An unreadable field has no roll number of its own, so the failure is put one
                // past the rolls seen: with 5 distinct rolls in seen_ it is roll 6.
                Fail(int64_t(seen_.size()) + 1, "a readable \"" + bad.key + "\"", Short(bad.value));
            }
        }
    }

    // The order of the exits matters. Without a result or a commitment there is no judgement, even
    // if Walk noted a failure; after that, a failure from Walk outranks the protocol test and
    // skips Final. Call this once, since ReadReveal appends to log_ and CheckRoll adds to
    // awayCount_.
    DiceVerdict Verdict() {
        DiceVerdict v;
        v.ownSeat = int32_t(ownSeat_);
        v.diceLess = diceLess_;
        if (!wd_) return v;  // Unfinished
        if (!commit_) {
            v.kind = DiceVerdict::Kind::Uncheckable;
            return v;
        }
        if (!failure_ && (protocol_ < 2 || !hashes_)) {
            v.kind = DiceVerdict::Kind::Uncheckable;
            return v;
        }
        // Final dereferences wd_, commit_ and hashes_ without testing them; the exits above are
        // what guarantees that they are set.
        if (!failure_) Final();
        // Filled before a failure returns, so a failed game still shows its rolls if the reveal
        // read. When Walk already failed, Final did not run and log_ is empty, so rolls and face
        // counts stay blank.
        FillPanel(v);
        if (failure_) {
            v.kind = DiceVerdict::Kind::Failed;
            v.roll = int32_t(failure_->roll);
            v.expected = failure_->expected;
            v.seen = failure_->seen;
            return v;
        }
        v.rolls = int32_t(log_.size());
        v.away = int32_t(awayCount_);
        // The drop itself decides, not the number of missed rolls: a record with a drop and no
        // roll missed is still Checked, with away 0.
        v.kind = everAway_ ? DiceVerdict::Kind::Checked : DiceVerdict::Kind::Verified;
        return v;
    }

  private:
    void Fail(int64_t roll, std::string expected, std::string seen) {
        if (!failure_) failure_ = Failure{roll, std::move(expected), std::move(seen)};
    }

    // The map is ordered by roll number, so its last key is the highest. With nothing seen, -1
    // makes a span away start at roll 0.
    int64_t MaxSeen() const { return seen_.empty() ? -1 : seen_.rbegin()->first; }

    // The first id read settles which table the record is about; entries of another table are then
    // ignored, not failed. An entry without an id counts as ours.
    bool Ours(const std::optional<std::string>& id) {
        if (!id) return true;
        if (!tableId_) tableId_ = *id;
        return *id == *tableId_;
    }

    void Step(const Json& entry) {
        const std::string t = entry.contains("t") && entry["t"].is_string() ? entry["t"] : "";
        const std::string en = entry.contains("en") && entry["en"].is_string() ? entry["en"] : "";
        // Takes the place of data that is missing or no object, so the reads below simply find
        // their fields absent. It is static because data is a reference to it.
        static const Json kNone = Json::object();
        const Json& data =
            entry.contains("data") && entry["data"].is_object() ? entry["data"] : kNone;
        if (t == "drop" || t == "restart") {
            // A further drop before the rejoin must not move the start of the span, or rolls
            // missed after the first drop would no longer be excused.
            if (!away_) awayFrom_ = MaxSeen();
            away_ = true;
            everAway_ = true;
            turnDropped_ = true;
            return;
        }
        if (t == "out") return Request(en, data);
        if (t != "in") return;
        if (en == "GTI" || en == "TAD" || en == "RJT_GTI") {
            if (!Ours(TextField(data, "_id"))) return;
            if (TextField(data, "gameType") == "diceLess") diceLess_ = true;
            const auto si = IntField(data, "si");
            // The si of a TAD is not taken as this client's seat. The seat has to be set before
            // PinHashes and Rejoin below, which compare against it.
            if (si && en != "TAD") ownSeat_ = *si;
            if (IntField(data, "diceProtocol").value_or(1) >= 2) protocol_ = 2;
            // The commitment is pinned first because PinHashes fails when there is none; a message
            // that brings both at once therefore passes.
            PinCommit(TextField(data, "diceCommit"));
            PinHashes(HexList(data, "diceSeedHashes", 64));
            // Read one after the other: a field that does not read fails where it is read.
            const auto seeds = HexList(data, "diceSeeds", 32);
            const auto withheld = Field(data, "diceWithheld", Kind::Ints);
            PinSeeds(seeds, withheld);
            PinSequence(Field(data, "numberSequence", Kind::Ints));
            // Comes last, since it depends on diceLess_ and ownSeat_, which this same message may
            // just have set.
            if (en == "RJT_GTI") Rejoin(data);
        } else if (en == "DSC") {
            if (Ours(TextField(data, "tbid"))) PinHashes(HexList(data, "diceSeedHashes", 64));
        } else if (en == "UTS") {
            TurnStart(data);
        } else if (en == "RC") {
            RollShown(data);
        } else if (en == "POWEREMPTY") {
            // The pending request is dropped, so it is not held against the next roll shown.
            if (IntField(data, "si") == ownSeat_) asked_.reset();
        } else if (en == "WD") {
            if (Ours(TextField(data, "tbid"))) wd_ = data;
        }
    }

    // Handles what this client sent. Its hash must follow the server's commitment and its seed
    // must follow the seats' hashes: a side that still had a free choice after seeing the other
    // values could pick its own to suit.
    void Request(const std::string& en, const Json& data) {
        if (en == "RC") {
            // A newer request replaces the older one, so RollShown compares the roll with the
            // latest.
            if (IntField(data, "si") == ownSeat_) asked_ = TextField(data, "rollType");
        } else if (en == "DSH") {
            ownHash_ = TextField(data, "hash", Kind::Hash);
            if (ownHash_) ownHash_ = Lower(*ownHash_);
            if (!commit_) Fail(1, "the server's commitment first", "yours first");
        } else if (en == "DSR") {
            ownSeed_ = TextField(data, "seed", Kind::Seed);
            if (ownSeed_) ownSeed_ = Lower(*ownSeed_);
            if (!hashes_) Fail(1, "every commitment before your seed", "your seed first");
        }
    }

    void PinCommit(const std::optional<std::string>& commit) {
        if (!commit) return;
        const std::string c = Lower(*commit);
        if (!commit_)
            commit_ = c;
        else if (c != *commit_)
            Fail(1, "commitment " + C8(*commit_), C8(c));
    }

    // The first list is pinned and compared with the hash this client sent; later lists are
    // compared with the pinned one. The test of ownSeat_ against 0 and 4 is needed because it
    // serves as an index.
    void PinHashes(const std::optional<std::array<std::string, 4>>& list) {
        if (!list) return;
        if (!commit_) Fail(1, "the server's commitment first", "the seats' first");
        if (!hashes_) {
            hashes_ = *list;
            if (ownHash_ && ownSeat_ >= 0 && ownSeat_ < 4 && (*list)[size_t(ownSeat_)] != *ownHash_)
                Fail(1, "your commitment " + C8(*ownHash_), C8((*list)[size_t(ownSeat_)]));
            return;
        }
        for (size_t s = 0; s < 4; ++s) {
            if ((*list)[s] != (*hashes_)[s]) {
                Fail(1, Seat(int64_t(s)) + "'s commitment " + C8((*hashes_)[s]), C8((*list)[s]));
                return;
            }
        }
    }

    static std::string JoinSeats(const std::vector<int64_t>& seats) {
        std::string out;
        for (int64_t s : seats) {
            if (!out.empty()) out += ' ';
            out += std::to_string(s);
        }
        return out.empty() ? "none" : out;
    }

    // The set sorts the withheld seats and drops duplicates, so 2, 0, 2 and 0, 2 count as the same
    // list. A seat outside 0 to 3 makes the field unreadable. An absent list means that no seat
    // withheld its seed, and without seeds the withheld list is not looked at.
    void PinSeeds(const std::optional<std::array<std::string, 4>>& list,
                  const std::optional<Json>& withheldJson) {
        if (!list) return;
        std::set<int64_t> unique;
        if (withheldJson) {
            for (const Json& x : *withheldJson) {
                const int64_t si = x.get<int64_t>();
                if (si < 0 || si > 3) throw BadField{"diceWithheld", *withheldJson};
                unique.insert(si);
            }
        }
        const std::vector<int64_t> wh(unique.begin(), unique.end());
        if (!seeds_) {
            seeds_ = *list;
            withheld_ = wh;
            return;
        }
        for (size_t s = 0; s < 4; ++s) {
            if ((*list)[s] != (*seeds_)[s]) {
                Fail(1, Seat(int64_t(s)) + "'s seed " + C8((*seeds_)[s]), C8((*list)[s]));
                return;
            }
        }
        if (wh != withheld_) Fail(1, "seeds withheld at " + JoinSeats(withheld_), JoinSeats(wh));
    }

    void PinSequence(const std::optional<Json>& list) {
        if (!list) return;
        std::vector<int64_t> values;
        for (const Json& x : *list) values.push_back(x.get<int64_t>());
        if (!sequence_) {
            sequence_ = values;
            return;
        }
        const auto& seq = *sequence_;
        // Finds the first place where the lists differ. With 3 5 2 pinned, a later 3 5 6 fails at
        // roll 3 with 2 expected and 6 seen; a later 3 5 fails there too, with "none" seen.
        size_t j = 0;
        while (j < values.size() && j < seq.size() && values[j] == seq[j]) ++j;
        if (j < values.size() || values.size() != seq.size()) {
            auto at = [](const std::vector<int64_t>& v, size_t i) {
                return i < v.size() ? std::to_string(v[i]) : std::string("none");
            };
            Fail(int64_t(j) + 1, at(seq, j), at(values, j));
        }
    }

    // Records one shown roll. An absent or negative n means that the message shows none, but a
    // number without a value is unreadable. The first value is kept, and a repeat with another one
    // fails at roll n + 1. A seat of -1 means unknown: it neither conflicts with a known seat nor
    // erases it.
    void SawRoll(std::optional<int64_t> n, int64_t si, std::optional<int64_t> value) {
        if (!n || *n < 0) return;
        if (!value) throw BadField{"diceValue", Json()};
        auto it = seen_.find(*n);
        if (it == seen_.end()) {
            seen_[*n] = SeenRoll{si, *value};
            return;
        }
        SeenRoll& prev = it->second;
        if (prev.value != *value)
            Fail(*n + 1, std::to_string(prev.value), std::to_string(*value));
        else if (si >= 0 && prev.si >= 0 && prev.si != si)
            Fail(*n + 1, Seat(prev.si), Seat(si));
        else if (si >= 0)
            prev.si = si;
    }

    void TurnStart(const Json& data) {
        const int64_t si = IntField(data, "si").value_or(-1);
        // A new own turn clears what belonged to the last: an unanswered request must not be
        // matched to a roll of this turn, and an earlier drop no longer excuses a roll without a
        // request.
        if (si == ownSeat_) {
            asked_.reset();
            turnDropped_ = false;
        }
        if (diceLess_) {
            const auto index = IntField(data, "sequenceIndex");
            SawRoll(index, si, IntField(data, "diceValue"));
            return;
        }
        const auto rn = IntField(data, "rn");
        // The seat is passed as unknown, because si is tied to drawnRn below and not to rn.
        SawRoll(rn, -1, IntField(data, "diceValue"));
        const auto drawn = IntField(data, "drawnRn");
        if (drawn) {
            SawRoll(drawn, si, IntField(data, "drawnValue"));
            if (si == ownSeat_) drawnOwn_.insert(*drawn);
        }
        if (rn) snaps_.push_back(Snapshot{*rn, PowerSnapshot(Field(data, "tb_data", Kind::List))});
    }

    // Notes which type the log must give for an own roll. If "highRoll" was asked for and roll 7
    // is then shown for the own seat, expect_[7] is "highRoll", and CheckRoll fails a log that
    // says "normal" there.
    void RollShown(const Json& data) {
        const auto rn = IntField(data, "rn");
        if (!rn) return;
        const int64_t si = IntField(data, "si").value_or(-1);
        SawRoll(rn, si, IntField(data, "diceValue"));
        if (si != ownSeat_ || *rn < 0) return;
        // The order of the cases matters: a drawn roll is expected to be normal even with a
        // request pending. If neither applies and there was a drop since the own turn started,
        // nothing is noted, and CheckRoll leaves the type unjudged.
        if (drawnOwn_.count(*rn))
            expect_[*rn] = "normal";
        else if (asked_)
            expect_[*rn] = *asked_;
        else if (!turnDropped_)
            expect_[*rn] = kNoRoll;
        // One request covers one roll; left in place, it would be matched to the next one too.
        asked_.reset();
    }

    // Does for a returning client what TurnStart does otherwise, with the facts under other field
    // names (turn, uldv, players), and closes the span away.
    void Rejoin(const Json& data) {
        const int64_t turn = IntField(data, "turn").value_or(-1);
        std::optional<int64_t> last;
        if (diceLess_) {
            last = IntField(data, "sequenceIndex");
            SawRoll(last, turn, IntField(data, "uldv"));
        } else {
            const auto rn = IntField(data, "rn");
            SawRoll(rn, -1, IntField(data, "uldv"));
            const auto drawn = IntField(data, "drawnRn");
            if (drawn) {
                SawRoll(drawn, turn, IntField(data, "drawnValue"));
                if (turn == ownSeat_) drawnOwn_.insert(*drawn);
            }
            // The span ends at the higher of the two roll numbers. With neither present it ends at
            // -1 and so holds no roll.
            last = std::max(rn.value_or(-1), drawn.value_or(-1));
            if (rn)
                snaps_.push_back(Snapshot{*rn, PowerSnapshot(Field(data, "players", Kind::List))});
        }
        if (away_) {
            // Both ends are included: with roll 11 the last one seen and 15 current at the rejoin,
            // the window is 12 to 15.
            windows_.push_back({awayFrom_ + 1, last.value_or(-1)});
            away_ = false;
        }
    }

    // The last line covers a record that ends before a rejoin, where the span is still open and
    // has no upper end.
    bool WhileAway(int64_t n) const {
        for (const auto& [lo, hi] : windows_)
            if (n >= lo && n <= hi) return true;
        return away_ && n > awayFrom_;
    }

    // The reveal's log when it reads; a failure otherwise.
    bool ReadReveal(std::string& secretHex, std::vector<int64_t>& bots) {
        const char* key = diceLess_ ? "sequenceReveal" : "diceReveal";
        if (!wd_->contains(key) || (*wd_)[key].is_null()) {
            Fail(1, "the secret revealed", "none");
            return false;
        }
        const Json& r = (*wd_)[key];
        // The whole shape is tested before anything is copied, so one bad entry leaves log_ and
        // bots empty, not half filled. Each type test stands before the read that relies on it,
        // and && stops at the first that fails.
        bool ok = r.is_object() && r.contains("secret") && IsHexText(r["secret"], 64) &&
                  r.contains("bots") && r["bots"].is_array() && r.contains("log") &&
                  r["log"].is_array();
        if (ok) {
            for (const Json& b : r["bots"]) ok = ok && b.is_number_integer();
            for (const Json& e : r["log"]) {
                ok = ok && e.is_object() && e.contains("n") && e["n"].is_number_integer() &&
                     e.contains("si") && e["si"].is_number_integer() && e.contains("rollType") &&
                     e["rollType"].is_string() && e.contains("diceValue") &&
                     e["diceValue"].is_number_integer() && e.contains("derived") &&
                     e["derived"].is_boolean();
            }
        }
        if (!ok) {
            Fail(1, "a reveal that reads", "one that does not");
            return false;
        }
        secretHex = r["secret"];
        for (const Json& b : r["bots"]) bots.push_back(b.get<int64_t>());
        for (const Json& e : r["log"]) {
            log_.push_back(LogEntry{e["n"].get<int64_t>(), e["si"].get<int64_t>(),
                                    e["diceValue"].get<int64_t>(), e["rollType"].get<std::string>(),
                                    e["derived"].get<bool>()});
        }
        return true;
    }

    // The order follows the derivation: the secret is tied to the commitment first, because bot
    // seeds and rolls are computed from it, then the seeds, which enter every roll, then the
    // sequence and the log. The first step that fails ends the check.
    void Final() {
        std::string secretHex;
        std::vector<int64_t> bots;
        if (!ReadReveal(secretHex, bots)) return;
        secret_ = *dc::FromHex(secretHex);
        const std::string revealed = dc::Sha256Hex(secret_);
        if (revealed != *commit_) return Fail(1, "commitment " + C8(*commit_), C8(revealed));
        if (!seeds_) return Fail(1, "the seats' seeds", "none");
        const auto seedBytes = dc::SeedsFromHex(*seeds_);
        seedBytes_ = *seedBytes;  // each was read as 16 bytes of hex or ""
        if (!CheckSeeds(bots)) return;
        if (diceLess_ && !CheckSequence()) return;
        for (size_t i = 0; i < log_.size(); ++i)
            if (!CheckRoll(int64_t(i))) return;
        // Finds rolls that were shown but that the log leaves out. A log of 40 rolls holds numbers
        // 0 to 39, so a shown n of 40 fails as roll 41. The map is ordered, so the lowest such
        // roll is named.
        for (const auto& [n, s] : seen_)
            if (n >= int64_t(log_.size()))
                return Fail(n + 1, std::to_string(s.value) + " in the log", "none");
    }

    bool Withheld(int64_t s) const {
        return std::find(withheld_.begin(), withheld_.end(), s) != withheld_.end();
    }

    bool CheckSeeds(const std::vector<int64_t>& bots) {
        // A withheld seat's seed is derived from the seeds that were revealed, so the withheld
        // ones are blanked before WithheldSeedHex sees the list; seedBytes_ keeps them, as the
        // rolls use them.
        std::array<std::string, 4> revealedHex = *seeds_;
        for (size_t s = 0; s < 4; ++s)
            if (Withheld(int64_t(s))) revealedHex[s].clear();
        const dc::Seeds revealed = *dc::SeedsFromHex(revealedHex);
        for (size_t s = 0; s < 4; ++s) {
            const std::string& z = (*seeds_)[s];
            const std::string& h = (*hashes_)[s];
            const int64_t si = int64_t(s);
            if (Withheld(si)) {
                if (si == ownSeat_) {
                    Fail(1, "your seed", "one derived from the others");
                    return false;
                }
                const std::string d = dc::WithheldSeedHex(*tableId_, int32_t(s), revealed);
                if (z != d) {
                    Fail(1, Seat(si) + "'s seed " + C8(d), C8(z));
                    return false;
                }
            } else if (!h.empty()) {
                // A seat with a commitment needs a seed that hashes to it. For a missing seed the
                // hash stays empty, so it differs from h and is reported as "none".
                const std::string of = z.empty() ? "" : dc::Sha256Hex(*dc::FromHex(z));
                if (of != h) {
                    Fail(1, Seat(si) + "'s seed of " + C8(h),
                         z.empty() ? "none" : "one of " + C8(of));
                    return false;
                }
            } else if (!z.empty()) {
                Fail(1, "no seed for " + Seat(si), C8(z));
                return false;
            }
            if (si == ownSeat_ && ownSeed_ && z != *ownSeed_) {
                Fail(1, "your seed " + C8(*ownSeed_), C8(z));
                return false;
            }
        }
        // Bot seeds are derived from the secret, so they can be recomputed only after the reveal.
        // This comes on top of the tests above, which bots pass through like other seats.
        for (int64_t si : bots) {
            if (si < 0 || si > 3) {
                Fail(1, "a seat", std::to_string(si));
                return false;
            }
            const std::string b = dc::BotSeedHex(secret_, *tableId_, int32_t(si));
            if ((*seeds_)[size_t(si)] != b) {
                Fail(1, Seat(si) + "'s seed " + C8(b), C8((*seeds_)[size_t(si)]));
                return false;
            }
        }
        return true;
    }

    // Element j must equal the "normal" roll number j. The first wrong element is reported as roll
    // j + 1.
    bool CheckSequence() {
        if (!sequence_) {
            Fail(1, "the sequence", "none");
            return false;
        }
        for (size_t j = 0; j < sequence_->size(); ++j) {
            const int64_t want =
                *dc::DeriveRoll(secret_, *tableId_, seedBytes_, uint32_t(j), "normal");
            if ((*sequence_)[j] != want) {
                Fail(int64_t(j) + 1, std::to_string(want), std::to_string((*sequence_)[j]));
                return false;
            }
        }
        return true;
    }

    // An entry's position is its roll number: entry 4 must carry n 4 and is reported as roll 5.
    // The type is tested before DeriveRoll, whose result is dereferenced and would be empty for an
    // unknown type. What was shown is compared before the log's own value, so a mismatch with what
    // the player saw is named first.
    bool CheckRoll(int64_t i) {
        const LogEntry& e = log_[size_t(i)];
        const int64_t at = i + 1;
        auto fail = [&](std::string expected, std::string seen) {
            Fail(at, std::move(expected), std::move(seen));
            return false;
        };
        if (e.n != i) return fail("roll " + std::to_string(at), "roll " + std::to_string(e.n + 1));
        if (e.si < 0 || e.si > 3) return fail("a seat", std::to_string(e.si));
        if (!e.derived) return fail("a derived roll", "a test value");
        if (dc::Faces(e.rollType).empty()) return fail("a roll type", e.rollType);
        const int64_t v = *dc::DeriveRoll(secret_, *tableId_, seedBytes_, uint32_t(i), e.rollType);
        auto s = seen_.find(i);
        const bool seen = s != seen_.end();
        if (seen && s->second.value != v)
            return fail(std::to_string(v), std::to_string(s->second.value));
        if (seen && s->second.si >= 0 && s->second.si != e.si)
            return fail(Seat(s->second.si), Seat(e.si) + " in the log");
        if (e.value != v) return fail(std::to_string(v), std::to_string(e.value) + " in the log");
        // Own rolls are judged by what RollShown noted, and one without a note passes. Other
        // seats' requests are not in the record, so their power rolls are judged by counts.
        if (e.si == ownSeat_ && !diceLess_) {
            auto x = expect_.find(i);
            if (x != expect_.end() && x->second == kNoRoll) return fail("no roll", "one");
            if (x != expect_.end() && x->second != e.rollType) return fail(x->second, e.rollType);
        } else if (e.rollType != "normal" && !CheckPower(i, e)) {
            return false;
        }
        // A roll nobody showed is accepted just inside a span away, and those are the ones
        // counted. A roll inside a span that was shown all the same, such as the one a rejoin
        // brings, is not counted.
        if (!seen) {
            if (!WhileAway(i)) return fail(std::to_string(v) + " shown", "none");
            ++awayCount_;
        }
        return true;
    }

    // Another seat's power roll: its count of that power goes down by its power rolls between the
    // turn starts around it (plus what it bought); a seat that holds none rolls "normal".
    bool CheckPower(int64_t i, const LogEntry& e) {
        // PowerOf cannot give -1 here: CheckRoll has turned unknown types away and does not call
        // this for "normal".
        const size_t p = size_t(PowerOf(e.rollType));
        const Snapshot* before = nullptr;
        // There is no break, so the last match in record order wins; the loop for after stops at
        // its first. Together they give the closest snapshots around roll i.
        for (const Snapshot& sn : snaps_)
            if (sn.rn < i && sn.seats.count(e.si)) before = &sn;
        if (!before) return true;
        const Snapshot* after = nullptr;
        for (const Snapshot& sn : snaps_) {
            if (sn.rn >= i && sn.seats.count(e.si)) {
                after = &sn;
                break;
            }
        }
        const SeatPowers& a = before->seats.at(e.si);
        const SeatPowers* b = after ? &after->seats.at(e.si) : nullptr;
        // Counts the seat's rolls of this type after the first snapshot, up to and including the
        // second: with snapshots at 10 and 15, rolls 11 to 15.
        int64_t uses = 0;
        for (const LogEntry& x : log_)
            if (x.si == e.si && x.rollType == e.rollType && x.n > before->rn &&
                (!after || x.n <= after->rn))
                ++uses;
        const int64_t bought = b ? b->bought[p] - a.bought[p] : 0;
        if (a.counts[p] + bought < uses) {
            Fail(i + 1, "normal", e.rollType);
            return false;
        }
        // Holding 2, using 1 and buying 1 between the snapshots leaves 2 - 1 + 1 = 2, which the
        // later snapshot must show.
        const int64_t want = a.counts[p] - uses + bought;
        if (b && b->counts[p] != want) {
            Fail(i + 1, Seat(e.si) + "'s " + kPowerKeys[p] + " " + std::to_string(want),
                 std::to_string(b->counts[p]));
            return false;
        }
        return true;
    }

    // A log that failed the check comes here too, so seat and face are tested again before they
    // serve as indexes.
    void FillPanel(DiceVerdict& v) const {
        for (const LogEntry& e : log_) {
            if (e.si < 0 || e.si > 3) continue;
            v.rollsBySeat[size_t(e.si)].push_back(int32_t(e.value));
            if (e.value >= 1 && e.value <= 6) ++v.faceCounts[size_t(e.si)][size_t(e.value - 1)];
        }
        for (int64_t s : withheld_)
            if (s != ownSeat_) v.withheld.push_back(int32_t(s));
    }

    static constexpr const char* kNoRoll = "\x01none";  // an own roll nobody asked for

    std::optional<std::string> tableId_;
    bool diceLess_ = false;
    int64_t ownSeat_ = -1;
    int64_t protocol_ = 1;
    std::optional<std::string> commit_, ownHash_, ownSeed_;
    std::optional<std::array<std::string, 4>> hashes_, seeds_;
    std::vector<int64_t> withheld_;
    std::optional<std::vector<int64_t>> sequence_;
    std::map<int64_t, SeenRoll> seen_;
    // away_ holds until the rejoin, everAway_ stays set for the verdict, and turnDropped_ lasts
    // until the own seat's next turn starts.
    bool away_ = false, everAway_ = false, turnDropped_ = false;
    int64_t awayFrom_ = -1;
    std::vector<std::pair<int64_t, int64_t>> windows_;
    std::optional<std::string> asked_;
    // Keyed by roll number from 0. No entry means that nothing is known about the type, which is
    // not the same as kNoRoll.
    std::map<int64_t, std::string> expect_;
    std::set<int64_t> drawnOwn_;
    std::vector<Snapshot> snaps_;
    std::optional<Failure> failure_;
    std::optional<Json> wd_;
    std::vector<uint8_t> secret_;
    dc::Seeds seedBytes_;
    std::vector<LogEntry> log_;
    int64_t awayCount_ = 0;
};

std::string Rolls(int32_t m) {
    return std::to_string(m) + (m == 1 ? " roll" : " rolls");
}

}  // namespace

DiceVerdict CheckRecord(const std::vector<Json>& entries) {
    Check check;
    check.Walk(entries);
    return check.Verdict();
}

DiceVerdict CheckRecordText(const std::string& text) {
    dice_record::ReadResult r = dice_record::Read(text);
    if (!r.error.empty()) {
        DiceVerdict v;
        v.kind = DiceVerdict::Kind::Unreadable;
        v.where = r.error;
        return v;
    }
    return CheckRecord(r.entries);
}

// With 41 rolls, 2 of them missed, Checked reads "Dice checked: 39 of 41 rolls (2 while away)".
// Unfinished leaves the switch and gets the last line.
std::string MarkText(const DiceVerdict& v) {
    using K = DiceVerdict::Kind;
    switch (v.kind) {
        case K::Verified:
            return "Dice verified: " + Rolls(v.rolls);
        case K::Checked:
            return "Dice checked: " + std::to_string(v.rolls - v.away) + " of " + Rolls(v.rolls) +
                   " (" + std::to_string(v.away) + " while away)";
        case K::Failed:
            return "Dice check failed at roll " + std::to_string(v.roll) + ": expected " +
                   v.expected + ", seen " + v.seen;
        case K::Uncheckable:
            return "Dice not checkable: no commitment from the server";
        case K::Unreadable:
            return "Dice not checked: the record does not read (" + v.where + ")";
        case K::Unfinished:
            break;
    }
    return "Dice not checked: the record has no result";
}

// The default takes Unfinished and Unreadable, and a Kind added later would also land there
// instead of passing as success.
int VerdictExitStatus(const DiceVerdict& v) {
    using K = DiceVerdict::Kind;
    switch (v.kind) {
        case K::Verified:
        case K::Checked:
            return 0;
        case K::Failed:
            return 1;
        case K::Uncheckable:
            return 2;
        default:
            return 3;
    }
}

}  // namespace client
