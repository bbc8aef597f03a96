/*
 * Builds a strip of number entries over several frames and keeps it in step with the current one.
 * generateCell_Data starts the build; setTimerAndDisableObjectForNumberSequence marks the current
 * entry, and the mark is remembered so that Build can apply it again once the strip is complete.
 * showEntry scrolls an entry into view. numberList and numberCellList are cleared together when a
 * build starts.
 */
#include "client/table/number_cell_controller.h"

#include <algorithm>

#include "client/table/number_cell.h"
#include "engine/node.h"
#include "engine/world.h"

namespace client {

NumberCellController* NumberCellController::Inst = nullptr;

namespace {
constexpr float kEntryPitch = 110;
}  // namespace

void NumberCellController::Awake() {
    Inst = this;
    numberList.clear();
    numberCellList.clear();
    if (!ListParentTranscation) ListParentTranscation = world().FindNode("ListParentTranscation");
    if (auto* s = scroll()) {
        s->scrolling = false;
        s->SetContentPosition({0, 0, 0});
    }
}

void NumberCellController::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

engine::ScrollView* NumberCellController::scroll() const {
    engine::Node* content = ListParentTranscation;
    engine::Node* holder = content && content->parent() ? content->parent()->parent() : nullptr;
    return holder ? holder->GetComponent<engine::ScrollView>() : nullptr;
}

void NumberCellController::generateCell_Data(const std::vector<std::string>& data) {
    // One strip at a time: a build still under way stops, and the new one clears what it made.
    build_.Stop();
    build_ = StartRoutine(Build(data));
}

// Takes the list by value, because it runs on over later frames, when the caller's vector may be
// gone. At 0.02 s an entry, 25 entries take at least half a second.
engine::Routine NumberCellController::Build(std::vector<std::string> data) {
    if (auto* s = scroll()) s->scrolling = false;
    // This empties numberList as well, so it has to come before the new values are stored.
    DE_cells();
    numberList = std::move(data);
    for (size_t i = 0; i < numberList.size(); ++i) {
        if (!ListParentTranscation) break;
        engine::Node* copy = world().Instantiate(numberPrefab, *ListParentTranscation);
        if (!copy) break;
        // The strip runs left to right, one entry every kEntryPitch units.
        copy->position = {kEntryPitch * (static_cast<float>(i) + 0.5f), 0, 0};
        auto* cell = copy->GetComponent<NumberCell>();
        if (!cell) cell = copy->AddComponent<NumberCell>();
        cell->setDiceNumber(numberList[i]);
        numberCellList.push_back(cell);  // listed when made, so a later build clears it too
        co_await engine::Seconds(0.02);
    }
    if (auto* s = scroll()) s->SetContentPosition({0, 0, 0});
    // A mark set during the build reached only the entries made so far, so it is repeated here
    // with the time gone since added: marked with 3 and finished 0.5 s later, the timer starts
    // with 3.5.
    if (markedIndex_ >= 0) {
        const float gone = static_cast<float>(world().clock().time - markedAt_);
        setTimerAndDisableObjectForNumberSequence(markedIndex_, markedTimer_ + gone);
        showEntry(markedIndex_);
    }
}

void NumberCellController::showEntry(int index) {
    engine::ScrollView* s = scroll();
    if (!s || index < 0) return;
    // The entry before it stays in sight, so the strip reads from the last used value on.
    const float full = kEntryPitch * static_cast<float>(numberCellList.size());
    // Keeps the strip from scrolling past its end. With a viewport 550 wide and 25 entries, lowest
    // is 550 - 2750 = -2200: index 10 gives -990, while index 24 asks for -2530 and is held at
    // -2200.
    const float lowest = std::min(0.0f, s->viewport.w - full);
    const float x = -kEntryPitch * static_cast<float>(std::max(0, index - 1));
    s->SetContentPosition({std::max(lowest, x), 0, 0});
}

void NumberCellController::resetContentPosition() {
    StartRoutine(ResetContent());
}

engine::Routine NumberCellController::ResetContent() {
    if (auto* s = scroll()) s->SetContentPosition({0, 0, 0});
    co_await engine::Seconds(0.2);
    if (auto* s = scroll()) s->scrolling = true;
}

void NumberCellController::DE_cells() {
    for (NumberCell* c : numberCellList)
        if (c && !c->node()->IsDestroyed()) c->node()->Destroy();
    numberCellList.clear();
    numberList.clear();
}

void NumberCellController::setTimerAndDisableObjectForNumberSequence(int index, float timer) {
    markedIndex_ = index;
    markedTimer_ = timer;
    markedAt_ = world().clock().time;
    for (size_t i = 0; i < numberCellList.size(); ++i) {
        NumberCell* c = numberCellList[i];
        c->stopTimer();
        if (static_cast<int>(i) < index) c->disableObject();
        if (static_cast<int>(i) == index) c->startTimer(timer);
    }
}

void NumberCellController::stopAllNumberTimer() {
    for (NumberCell* c : numberCellList) c->stopTimer();
}

}  // namespace client
