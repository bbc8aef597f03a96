/*
 * Resolves taps for the back ends and supplies the headless one, which draws only when a
 * screenshot is asked for.
 */
#include "engine/display.h"

#include "engine/draw_list.h"
#include "engine/hit_test.h"
#include "engine/log.h"

namespace engine {

bool Display::TapAt(float x, float y) {
    // The list is built afresh, so a tap meets the nodes as they are now, not as last drawn.
    DrawList list = BuildDrawList(world_);
    return engine::TapAt(world_, list, x, y);
}

namespace {

class HeadlessDisplay : public Display {
  public:
    using Display::Display;
    const char* kind() const override { return "headless"; }
    bool SaveScreenshot(const std::string& path) override {
        return RenderWorldToPng(world_, opts_, path);
    }
};

}  // namespace

std::unique_ptr<Display> CreateHeadlessDisplay(World& world, const DisplayOptions& opts) {
    return std::make_unique<HeadlessDisplay>(world, opts);
}

}  // namespace engine
