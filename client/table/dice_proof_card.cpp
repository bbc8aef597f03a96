/*
 * Builds the dice mark and its roll panel under the result node and fills them from a verdict.
 * BuildDiceProofCard creates the widgets by name, with mark and panel at scale 0, and Awake looks
 * the same names up, so a name changed in one must change in the other. Show fills both mark and
 * panel from a verdict, while ShowMark only brings back the text of an earlier mark. Button taps
 * return by name through Click to OnClickButton, which opens or closes the panel by its scale or
 * saves the record.
 */
#include "client/table/dice_proof_card.h"

#include "client/core/gs.h"
#include "client/core/platform_calls.h"
#include "client/core/startup_settings.h"
#include "client/table/table_ui_kit.h"
#include "engine/log.h"
#include "engine/node.h"

namespace client {

DiceProofCard* DiceProofCard::Inst = nullptr;

namespace {

using engine::Color;
using engine::Node;
using table_ui::AddButton;
using table_ui::AddImage;
using table_ui::AddText;
using table_ui::Place;

const Color kBrown = Color::Hex("#5a2d0c");
const Color kGood = Color::Hex("#2e7d32");
const Color kBad = Color::Hex("#c62828");
const Color kPlain = Color::Hex("#6d4c41");

constexpr size_t kRollsShown = 48;  // of a seat's rolls in its row; the count says how many
constexpr float kMarkLine = 800;    // the mark's line, inside the badge's rounded ends

// The buttons are built before the component sets Inst, so they get this free function, which
// finds the component at the time of the tap and drops the tap while there is none.
void Click(const std::string& name) {
    if (DiceProofCard::Inst) DiceProofCard::Inst->OnClickButton(name);
}

// A null root, a missing child and a child without a Text all give null. Awake can therefore
// search under a node that was not found, and the code that writes the texts tests the pointer.
engine::Text* TextOf(Node* root, const std::string& name) {
    Node* n = root ? root->Find(name) : nullptr;
    return n ? n->GetComponent<engine::Text>() : nullptr;
}

// Values are parted by single spaces and cut at kRollsShown: 48 rolls are printed whole, 50 rolls
// print the first 48 and an ellipsis.
std::string Join(const std::vector<int32_t>& values) {
    std::string out;
    for (size_t i = 0; i < values.size() && i < kRollsShown; ++i) {
        if (!out.empty()) out += ' ';
        out += std::to_string(values[i]);
    }
    if (values.size() > kRollsShown) out += " \u2026";
    return out;
}

// Only a count of exactly 1 takes the singular: "1 roll", but "0 rolls" and "12 rolls".
std::string Plural(int32_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// Must run before DiceProofCard::Awake, which searches for these nodes once and keeps the
// pointers.
void BuildDiceProofCard(Node* result) {
    // The band between the last rank row (its bottom at -430) and the card's button (its top at
    // -525): the mark keeps clear of both, and a long mark takes two lines inside it.
    engine::Button* mark =
        AddButton(result, "DiceProofMark", "table_rank_row", {860, 84}, {0, -477, 0}, Click);
    AddText(mark->node(), "DiceProofMarkText", "", 32, {kMarkLine, 76}, {}, kGood, true);
    mark->node()->scale = {0, 0, 0};

    Node* panel = Place(result, "DiceProofPanel", {0, -40, 0});
    panel->order = 20;
    // The veil's +40 cancels the panel's -40, which centres it on the result node.
    AddImage(panel, "Veil", "", {1080, 1920}, {0, 40, 0}, {10, 14, 40, 170})->raycastTarget = true;
    AddImage(panel, "Card", "table_popup_card", {960, 1240});
    AddText(panel, "Title", "Dice check", 56, {800, 80}, {0, 540, 0}, kBrown, true);
    AddButton(panel, "DiceProofClose", "table_icon_close", {84, 84}, {420, 548, 0}, Click);
    AddText(panel, "DiceProofSummary", "", 32, {860, 80}, {0, 450, 0}, kGood, true);
    for (int i = 0; i < 4; ++i) {
        // The rows step down by 190 from 320: y is 320, 130, -60 and -250. Each row's image is 176
        // high and centred 30 below y, which leaves 14 between rows; the last one ends at -368,
        // just above the note's top edge at -370.
        const float y = 320.0f - 190.0f * static_cast<float>(i);
        const std::string k = std::to_string(i);
        AddImage(panel, "SeatRow" + k, "table_rank_row", {860, 176}, {0, y - 30, 0});
        AddText(panel, "SeatHead" + k, "", 36, {800, 50}, {0, y + 25, 0}, kBrown, true);
        AddText(panel, "SeatFaces" + k, "", 30, {800, 44}, {0, y - 20, 0}, kBrown);
        AddText(panel, "SeatRolls" + k, "", 24, {800, 60}, {0, y - 72, 0}, kBrown);
    }
    AddText(panel, "DiceProofNote", "", 26, {860, 120}, {0, -430, 0}, kBrown);
    AddButton(panel, "DiceRecordSave", "table_button_green", {440, 100}, {0, -545, 0}, Click,
              "SAVE RECORD", 40);
    panel->scale = {0, 0, 0};
}

void DiceProofCard::Awake() {
    Inst = this;
    Node* root = node();
    DiceProofMark = root->Find("DiceProofMark");
    DiceProofMarkText = TextOf(DiceProofMark, "DiceProofMarkText");
    DiceProofPanel = root->Find("DiceProofPanel");
    DiceProofSummary = TextOf(DiceProofPanel, "DiceProofSummary");
    DiceProofNote = TextOf(DiceProofPanel, "DiceProofNote");
    for (size_t i = 0; i < 4; ++i) {
        const std::string k = std::to_string(i);
        // The panel is tested here because Find is called on it directly; the three text lookups
        // below leave that test to TextOf.
        seatRows[i] = DiceProofPanel ? DiceProofPanel->Find("SeatRow" + k) : nullptr;
        seatHeads[i] = TextOf(DiceProofPanel, "SeatHead" + k);
        seatFaces[i] = TextOf(DiceProofPanel, "SeatFaces" + k);
        seatRolls[i] = TextOf(DiceProofPanel, "SeatRolls" + k);
    }
}

void DiceProofCard::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

// In characters the steps fall at 40 for size 32, 46 for 28 and 49 for 26. A longer mark wraps at
// 26 up to 99 characters and drops to 22 beyond that. The length is counted in bytes, so a
// character outside ASCII counts more than once.
int DiceProofCard::MarkFontSize(const std::string& mark) {
    // A letter of the bold face is about 0.62 of its size wide: the largest size that keeps the
    // mark on one line of the badge, else two lines.
    const float width = 0.62f * static_cast<float>(mark.size());
    for (int size : {32, 28, 26})
        if (width * static_cast<float>(size) <= kMarkLine) return size;
    return width * 26 <= 2 * kMarkLine ? 26 : 22;
}

std::string DiceProofCard::NoteText(const DiceVerdict& v) {
    using K = DiceVerdict::Kind;
    std::string note;
    switch (v.kind) {
        case K::Verified:
            note =
                "Every roll was shown to you as it came, and each follows from the secret the "
                "server committed to first and from every seat's seed, each committed to "
                "before any was revealed.";
            break;
        case K::Checked:
            // The verb must agree with the count as well as the noun: 1 gives "1 roll was rolled",
            // 3 gives "3 rolls were rolled".
            note = Plural(v.away, "roll", "rolls") + (v.away == 1 ? " was" : " were") +
                   " rolled while you were away: checked against the revealed log only. Every "
                   "other roll was shown to you as it came.";
            break;
        case K::Failed:
            note = "These dice do not hold: at roll " + std::to_string(v.roll) +
                   " the check expected " + v.expected + " and found " + v.seen + ".";
            break;
        case K::Uncheckable:
            note =
                "The server did not commit to its dice and to every seat's seed before the "
                "game, so nothing it rolled can be checked.";
            break;
        default:
            break;
    }
    // Added after the text of whichever kind was chosen. Seats are stored from 0 and named from 1,
    // so a stored 2 reads "Seat 3".
    for (int32_t si : v.withheld)
        note += " Seat " + std::to_string(si + 1) +
                " did not reveal its seed in time: it was derived from the others.";
    return note;
}

void DiceProofCard::ShowMark(const std::string& mark) {
    if (!DiceProofMark || !DiceProofMarkText) return;
    DiceProofMark->scale = engine::Vec3::One();
    if (auto* b = DiceProofMark->GetComponent<engine::Button>()) b->interactable = false;
    // With position 0, rfind can match only at the very start, so these are prefix tests. Just the
    // text of the old mark is at hand, so its colour is read back from its opening words;
    // rewording the marks means changing these strings too. A mark with none of the three openings
    // gets the plain colour.
    const bool good = mark.rfind("Dice verified", 0) == 0 || mark.rfind("Dice checked", 0) == 0;
    DiceProofMarkText->text = mark;
    const bool failed = mark.rfind("Dice check failed", 0) == 0;
    DiceProofMarkText->color = good ? kGood : failed ? kBad : kPlain;
    DiceProofMarkText->fontSize = MarkFontSize(mark);
}

void DiceProofCard::Show(const DiceVerdict& v, const std::array<std::string, 4>& names) {
    using K = DiceVerdict::Kind;
    const std::string mark = MarkText(v);
    const bool good = v.kind == K::Verified || v.kind == K::Checked;
    const Color tint = good ? kGood : v.kind == K::Failed ? kBad : kPlain;
    if (DiceProofMark) DiceProofMark->scale = engine::Vec3::One();
    if (DiceProofMarkText) {
        DiceProofMarkText->text = mark;
        DiceProofMarkText->color = tint;
        DiceProofMarkText->fontSize = MarkFontSize(mark);
    }
    if (DiceProofSummary) {
        DiceProofSummary->text = mark;
        DiceProofSummary->color = tint;
        DiceProofSummary->fontSize = MarkFontSize(mark);
    }
    // Counts the rows filled so far and can lag behind the seat number: with only seats 0 and 2 in
    // play, seat 2 lands in row 1 and rows 2 and 3 are cleared below.
    size_t row = 0;
    for (size_t si = 0; si < 4; ++si) {
        const auto& rolls = v.rollsBySeat[si];
        // A seat is left out only when it has neither rolls nor a name; one that rolled without a
        // name is headed "Seat 3" or the like.
        if (rolls.empty() && names[si].empty()) continue;
        const std::string name = names[si].empty() ? "Seat " + std::to_string(si + 1) : names[si];
        std::string faces;
        // Slot f of the counts belongs to face f + 1.
        for (size_t f = 0; f < 6; ++f)
            faces += (faces.empty() ? "" : "   ") + std::to_string(f + 1) + ": " +
                     std::to_string(v.faceCounts[si][f]);
        if (seatHeads[row])
            seatHeads[row]->text = name + ": " + Plural(int32_t(rolls.size()), "roll", "rolls");
        if (seatFaces[row]) seatFaces[row]->text = faces;
        if (seatRolls[row]) seatRolls[row]->text = Join(rolls);
        if (seatRows[row]) seatRows[row]->scale = engine::Vec3::One();
        ++row;
    }
    for (; row < 4; ++row) {
        // The texts are children of the panel, not of the row's image, so hiding the image would
        // leave them in sight. They are emptied one by one.
        for (engine::Text* t : {seatHeads[row], seatFaces[row], seatRolls[row]})
            if (t) t->text.clear();
        if (seatRows[row]) seatRows[row]->scale = engine::Vec3::Zero();
    }
    if (DiceProofNote) DiceProofNote->text = NoteText(v);
}

void DiceProofCard::SaveRecord() {
    const DiceLedger* ledger = GS::Inst ? &GS::Inst->diceLedger : nullptr;
    const std::string& data = CurrentStartupSettings().dataDir;
    std::optional<std::string> path;
    // Without a ledger, a store, a table id or a data directory the path stays empty, and the
    // player gets the same message as for a copy that returned no path.
    if (ledger && ledger->store() && !ledger->tableId.empty() && !data.empty())
        path = ledger->store()->SaveCopy(ledger->tableId, data + "/saved-records");
    // By now the copy is done or given up; an exception from the toast is logged and goes no
    // further than this button.
    try {
        platform::ShowToast(path ? "Record saved: " + *path : "The record could not be saved");
    } catch (const std::exception& e) {
        engine::log::Error("DiceProofCard : {}", e.what());
    }
}

void DiceProofCard::OnClickButton(const std::string& name) {
    if (!DiceProofPanel) return;
    // Scale 0 is the closed state, so the mark both opens and closes the panel, while the close
    // button can only close it.
    if (name == "DiceProofMark")
        DiceProofPanel->scale =
            DiceProofPanel->scale.x == 0 ? engine::Vec3::One() : engine::Vec3::Zero();
    else if (name == "DiceProofClose")
        DiceProofPanel->scale = engine::Vec3::Zero();
    else if (name == "DiceRecordSave")
        SaveRecord();
}

}  // namespace client
