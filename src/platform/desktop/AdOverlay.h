// AdOverlay: the desktop face of the local ad network. While the World's SimulatedAdNetwork has an
// ad on screen it draws a full-screen, made-up advert over everything (title, a procedural
// illustration, "Sponsored"), its countdown ("Close in 3", "Reward in 3" for a rewarded video), a
// close button in the top-right corner (active only once the network says the ad may close) and a
// click area (the ad's body, everything under the top bar).
//
// Input: while an ad shows, every pointer press and key belongs to the overlay; the runner hands
// nothing to the game's UI or joystick. A press and its release on the same part act, as a button
// would: the body calls Click(), the close button Close() (which the network refuses before the
// countdown ends). Escape, the Back key, Enter or Backspace (and a pad's A or B) ask to close as well.
// Units: screen pixels, top-left origin, y down; the layout scales with the 540x960 reference window.
// Call order: Draw between ImGuiBackend::NewFrame and Render, after the UI (it uses the foreground
// draw list). Not here: how the ad is chosen, timed or rewarded (SimulatedAdNetwork.h).
#pragma once

#include <cstdint>

#include "platform/desktop/SpriteAtlas.h"
#include "platform/engine/Math.h"
#include "platform/ui/RectTransform.h"

namespace crumble {
class World;
class SimulatedAdNetwork;
}  // namespace crumble

namespace crumble::desktop {

class AdOverlay {
 public:
  explicit AdOverlay(const LabelFont& font) noexcept : font_(font) {}

  // Whether `world` has an ad on screen (and so the overlay takes the screen and the input).
  [[nodiscard]] static bool Showing(const World& world);
  // Where the close button and the click area sit on a screen of `screenSize` pixels.
  [[nodiscard]] static Rect CloseButtonRect(Vec2 screenSize) noexcept;
  [[nodiscard]] static Rect BodyRect(Vec2 screenSize) noexcept;

  // Draws the ad if one is showing; nothing otherwise.
  void Draw(const World& world, Vec2 screenSize);

  // Each returns whether the overlay took the event (an ad is showing, or the press was its own).
  bool Down(World& world, Vec2 position, Vec2 screenSize);
  bool Up(World& world, Vec2 position, Vec2 screenSize);
  bool Key(World& world, bool down, int sdlScancode);

 private:
  enum class Part : std::uint8_t { None = 0, Body = 1, Close = 2 };
  [[nodiscard]] static Part PartAt(Vec2 position, Vec2 screenSize) noexcept;

  LabelFont font_;
  Part held_ = Part::None;  // where the press that the overlay took went down
  bool holding_ = false;    // a press went to the overlay; its release does too
};

}  // namespace crumble::desktop
