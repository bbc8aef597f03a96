#include "client/table/dice_proof_card.h"

#include "client/table/table_ui_kit.h"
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

void Click(const std::string& name) {
    if (DiceProofCard::Inst) DiceProofCard::Inst->OnClickButton(name);
}

engine::Text* TextOf(Node* root, const std::string& name) {
    Node* n = root ? root->Find(name) : nullptr;
    return n ? n->GetComponent<engine::Text>() : nullptr;
}

std::string Join(const std::vector<int32_t>& values) {
    std::string out;
    for (int32_t v : values) {
        if (!out.empty()) out += ' ';
        out += std::to_string(v);
    }
    return out;
}

}  // namespace

void BuildDiceProofCard(Node* result) {
    engine::Button* mark =
        AddButton(result, "DiceProofMark", "table_rank_row", {860, 64}, {0, -462, 0}, Click);
    AddText(mark->node(), "DiceProofMarkText", "", 34, {840, 56}, {}, kGood, true);
    mark->node()->scale = {0, 0, 0};

    Node* panel = Place(result, "DiceProofPanel", {0, -40, 0});
    panel->order = 20;
    AddImage(panel, "Veil", "", {1080, 1920}, {0, 40, 0}, {10, 14, 40, 170})->raycastTarget = true;
    AddImage(panel, "Card", "table_popup_card", {960, 1240});
    AddText(panel, "Title", "Dice check", 56, {800, 80}, {0, 540, 0}, kBrown, true);
    AddButton(panel, "DiceProofClose", "table_icon_close", {84, 84}, {420, 548, 0}, Click);
    AddText(panel, "DiceProofSummary", "", 36, {860, 60}, {0, 460, 0}, kGood, true);
    for (int i = 0; i < 4; ++i) {
        const float y = 340.0f - 205.0f * static_cast<float>(i);
        const std::string k = std::to_string(i);
        AddImage(panel, "SeatRow" + k, "table_rank_row", {860, 190}, {0, y - 40, 0});
        AddText(panel, "SeatHead" + k, "", 36, {800, 50}, {0, y + 20, 0}, kBrown, true);
        AddText(panel, "SeatFaces" + k, "", 30, {800, 44}, {0, y - 28, 0}, kBrown);
        AddText(panel, "SeatRolls" + k, "", 24, {800, 60}, {0, y - 90, 0}, kBrown);
    }
    AddText(panel, "DiceProofNote", "", 28, {860, 110}, {0, -530, 0}, kBrown);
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
        seatRows[i] = DiceProofPanel ? DiceProofPanel->Find("SeatRow" + k) : nullptr;
        seatHeads[i] = TextOf(DiceProofPanel, "SeatHead" + k);
        seatFaces[i] = TextOf(DiceProofPanel, "SeatFaces" + k);
        seatRolls[i] = TextOf(DiceProofPanel, "SeatRolls" + k);
    }
}

void DiceProofCard::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

std::string DiceProofCard::MarkText(const dice_proof::Verdict& v) {
    using Kind = dice_proof::Verdict::Kind;
    if (v.kind == Kind::Verified) return "Dice verified: " + std::to_string(v.rolls) + " rolls";
    if (v.kind != Kind::Failed) return "";
    std::string text = "Dice check failed";
    // Rolls are counted from 1 here, as a player counts them; the log numbers them from 0.
    if (v.failedRoll >= 0) text += " at roll " + std::to_string(v.failedRoll + 1);
    if (!v.expected.empty() && !v.seen.empty())
        text += ": expected " + v.expected + (v.seenInLog ? ", the log says " : ", seen ") + v.seen;
    else
        text += ": " + v.reason;
    return text;
}

void DiceProofCard::Show(const dice_proof::Verdict& v, const std::array<std::string, 4>& names) {
    const std::string mark = MarkText(v);
    const bool good = v.kind == dice_proof::Verdict::Kind::Verified;
    if (DiceProofMark)
        DiceProofMark->scale = mark.empty() ? engine::Vec3::Zero() : engine::Vec3::One();
    if (DiceProofMarkText) {
        DiceProofMarkText->text = mark;
        DiceProofMarkText->color = good ? kGood : kBad;
        // A failure says what went wrong: a smaller face keeps it on the badge.
        DiceProofMarkText->fontSize = mark.size() <= 44 ? 34 : mark.size() <= 58 ? 26 : 22;
    }
    if (mark.empty()) return;
    if (DiceProofSummary) {
        DiceProofSummary->text = mark;
        DiceProofSummary->color = good ? kGood : kBad;
    }
    size_t row = 0;
    for (size_t si = 0; si < 4; ++si) {
        const auto& rolls = v.rollsBySeat[si];
        if (rolls.empty() && names[si].empty()) continue;
        const std::string name = names[si].empty() ? "Seat " + std::to_string(si + 1) : names[si];
        std::string faces;
        for (size_t f = 0; f < 6; ++f)
            faces += (faces.empty() ? "" : "   ") + std::to_string(f + 1) + ": " +
                     std::to_string(v.faceCounts[si][f]);
        if (seatHeads[row])
            seatHeads[row]->text = name + ": " + std::to_string(rolls.size()) + " rolls";
        if (seatFaces[row]) seatFaces[row]->text = faces;
        if (seatRolls[row]) seatRolls[row]->text = Join(rolls);
        if (seatRows[row]) seatRows[row]->scale = engine::Vec3::One();
        ++row;
    }
    for (; row < 4; ++row) {
        for (engine::Text* t : {seatHeads[row], seatFaces[row], seatRolls[row]})
            if (t) t->text.clear();
        if (seatRows[row]) seatRows[row]->scale = engine::Vec3::Zero();
    }
    std::string note;
    if (!good) note = v.reason + ". ";
    if (v.missed > 0)
        note += std::to_string(v.missed) + (v.missed == 1 ? " roll was" : " rolls were") +
                " missed while away: checked against the log only. ";
    if (good && !v.ownSeedChecked) note += "Your own seed was not known on this device. ";
    if (note.empty()) note = "Every roll seen matches the revealed log and its seed.";
    if (DiceProofNote) DiceProofNote->text = note;
}

void DiceProofCard::OnClickButton(const std::string& name) {
    if (!DiceProofPanel) return;
    if (name == "DiceProofMark")
        DiceProofPanel->scale =
            DiceProofPanel->scale.x == 0 ? engine::Vec3::One() : engine::Vec3::Zero();
    else if (name == "DiceProofClose")
        DiceProofPanel->scale = engine::Vec3::Zero();
}

}  // namespace client
