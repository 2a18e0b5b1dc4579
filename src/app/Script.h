// The headless UI script: one step a line, driving the game as a player would, for tests and tools.
//
//   wait S               let S seconds of game time pass (while the focus is lost, when game time
//                        stands still: S seconds of frames)
//   click PATH           click the one active button at PATH
//   type PATH TEXT       set the input field at PATH to TEXT (the rest of the line) and end editing
//   steer X Y            hold the joystick at (X, Y), each in [-1, 1], until changed
//   expect-visible PATH  an object at PATH is active in the hierarchy
//   expect-hidden PATH   no object at PATH is active
//   expect-text PATH TEXT  the label (or input field) at PATH reads TEXT exactly
//   pref KEY             print "pref KEY=<value>" from the preference store
//   focus lost|gained    the window loses or regains the focus: the application pauses or resumes
//   size WxH             lay the UI out for a screen of W x H pixels (540x960 until told otherwise)
//   key NAME             press a key: Escape or Back (the UI's back request), Enter (its confirm
//                        request), F11 (the window's; nothing to do headless)
//   expect-on-screen PATH  the object at PATH is visible and its rectangle lies wholly on the screen
//   expect-drawn PATH    visible, on the screen and not fully transparent: an image, a label, or a
//                        world label seen through the main camera
//   quit                 end the run
// A line whose first non-blank character is '#' is a comment; blank lines are skipped. A PATH is
// object names joined by '/' (see FindByPath); a PATH that matches two objects is an error.
// A failed step prints "script:<line>: <what was expected and found>" and the run exits 1.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace crumble {
class GameObject;
class World;
}  // namespace crumble

namespace crumble::app {

enum class StepKind : std::uint8_t {
  Wait,
  Click,
  Type,
  Steer,
  ExpectVisible,
  ExpectHidden,
  ExpectText,
  Pref,
  Focus,
  Size,
  Key,
  ExpectOnScreen,
  ExpectDrawn,
  Quit
};

// The keys a script can press.
enum class ScriptKey : std::uint8_t { Back, Confirm, Fullscreen };

struct ScriptStep {
  StepKind kind;
  int line = 0;
  std::string path;  // Click, Type, Expect*, and the key for Pref
  std::string text;  // Type, ExpectText
  double seconds = 0;
  Vec2 steer{0.0f};
  bool focused = true;  // Focus: gained (true) or lost
  Vec2 screen{0.0f};    // Size
  ScriptKey key = ScriptKey::Back;
};

struct ParsedScript {
  std::vector<ScriptStep> steps;
  std::string error;  // "script:<line>: ..." when the text is not a script
  [[nodiscard]] bool ok() const noexcept { return error.empty(); }
};

// Reads a whole script; stops at the first line it cannot read.
[[nodiscard]] ParsedScript ParseScript(std::string_view text);

// Runs a parsed script against a World, one frame at a time: Advance() is called before every frame.
class ScriptDriver {
 public:
  ScriptDriver(World& world, std::vector<ScriptStep> steps, std::ostream& out, std::ostream& err);

  // Runs every step that is due now. Returns false once the script has failed or ended (see failed()).
  bool Advance();
  // When set, no step runs (and no wait counts) until this scene has been loaded: a script drives
  // the game scene, not the splash before it.
  std::optional<int> startInScene;
  [[nodiscard]] bool failed() const noexcept { return failed_; }
  [[nodiscard]] bool finished() const noexcept { return next_ >= steps_.size() && !waiting_; }
  // The screen the UI is laid out for, in pixels: the window's default until a size step.
  [[nodiscard]] Vec2 screenSize() const noexcept { return screen_; }

 private:
  bool Run(const ScriptStep& step);
  bool Fail(const ScriptStep& step, const std::string& what);
  void ApplySteer();
  bool ExpectOnScreen(const ScriptStep& step, GameObject& object, bool drawn);

  World& world_;
  std::vector<ScriptStep> steps_;
  std::ostream& out_;
  std::ostream& err_;
  std::size_t next_ = 0;
  bool waiting_ = false;
  double waitUntil_ = 0;
  // A wait begun while the application is paused counts the frames' own seconds instead.
  double pausedWaitLeft_ = -1;
  std::int64_t pausedWaitFrame_ = 0;
  std::optional<Vec2> steer_;
  Vec2 screen_{540.0f, 960.0f};
  bool failed_ = false;
};

}  // namespace crumble::app
