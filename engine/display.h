#pragma once

// Where frames go. Three back ends behind one interface:
//   window    - a desktop window (SDL2); input, minimise/restore and background events;
//   headless  - no video, no audio device; a screenshot renders that one frame offscreen;
//   offscreen - renders into a memory surface with SDL's software renderer (no display needed).
// Render() skips the drawing when the frame would look as the last one drawn.

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class World;

struct DisplayOptions {
    std::string dataDir;  // read-only data: fonts under <dataDir>/fonts
    int width = 540;      // window or surface size in pixels
    int height = 960;
    std::string title = "Ludo";
};

class Display {
  public:
    explicit Display(World& world, DisplayOptions opts) : world_(world), opts_(std::move(opts)) {}
    virtual ~Display() = default;
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    virtual const char* kind() const = 0;
    // The platform's events: taps, typing, app to the background and back. False once the
    // player closed the window.
    virtual bool PumpEvents() { return true; }
    // Draws the current frame.
    virtual void Render() {}
    // Renders the current frame into a PNG file.
    virtual bool SaveScreenshot(const std::string& path) = 0;
    // A tap at a point of the layout canvas (units, origin at the centre, y up) as a player's tap
    // lands: the topmost target takes it. Returns whether a handler ran.
    bool TapAt(float x, float y);

    // Frames actually drawn (skipped idle frames do not count).
    uint64_t framesDrawn() const { return framesDrawn_; }
    World& world() { return world_; }
    const DisplayOptions& options() const { return opts_; }
    std::string fontDir() const { return opts_.dataDir + "/fonts"; }

  protected:
    World& world_;
    DisplayOptions opts_;
    uint64_t framesDrawn_ = 0;
};

// Null (and a log line) when no display can be opened.
std::unique_ptr<Display> CreateWindowDisplay(World& world, const DisplayOptions& opts);
std::unique_ptr<Display> CreateHeadlessDisplay(World& world, const DisplayOptions& opts);
std::unique_ptr<Display> CreateOffscreenDisplay(World& world, const DisplayOptions& opts);

// Starts decoding the pictures of the world's current frame for a window of `opts` about to
// open, so that they are ready, or nearly, by its first frame.
void DecodePicturesAhead(World& world, const DisplayOptions& opts);

// Renders the world's current frame into a PNG without any display.
bool RenderWorldToPng(World& world, const DisplayOptions& opts, const std::string& path);

}  // namespace engine
