#pragma once

// The dice-less table's number strip: the sequence of values known in advance, one entry each, the
// used ones dimmed and the current one timed.

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/routine.h"
#include "engine/widgets.h"

namespace client {

class NumberCell;

class NumberCellController : public engine::Component {
  public:
    static NumberCellController* Inst;

    std::vector<std::string> numberList;  // the values as the strip shows them
    std::vector<NumberCell*> numberCellList;
    engine::Node* ListParentTranscation = nullptr;
    std::string numberPrefab = "numberPrefab";

    // Routines, started on this component.
    void generateCell_Data(const std::vector<std::string>& values);
    void resetContentPosition();
    void DE_cells();
    void setTimerAndDisableObjectForNumberSequence(int index, float timer);
    void stopAllNumberTimer();
    // Scrolls the strip so that entry `index` is in sight, with the one before it.
    void showEntry(int index);

    engine::ScrollView* scroll() const;

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    // The last marking, applied again when a build that was still running ends, so that entries
    // made after it get their look too.
    int markedIndex_ = -1;
    float markedTimer_ = 0;
    double markedAt_ = 0;

    engine::RoutineHandle build_;  // the build under way, replaced by a newer one
    engine::Routine Build(std::vector<std::string> values);
    engine::Routine ResetContent();
};

}  // namespace client
