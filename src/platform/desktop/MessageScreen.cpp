/*
 * Opens a window and runs a blocking loop in it until the message is dismissed or its time runs
 * out. Each pass polls events, draws one frame, writes the screenshot if this is the timed last
 * frame, and swaps. DismissedBy and DrawMessage only report a dismissal; the loop ends through the
 * one flag `open`, so the pass that clears it still draws and swaps its frame.
 */
#include "platform/desktop/MessageScreen.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <iostream>

#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/GamepadInput.h"
#include "platform/desktop/GlApi.h"
#include "platform/desktop/ImGuiBackend.h"
#include "platform/desktop/KeyActions.h"
#include "platform/desktop/Screenshot.h"

namespace crumble::desktop {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kScreenshotWithoutTime = 3.0;

// Escape, Back and Enter, and a pad's A and B, mean what they mean in the game's own window.
bool DismissedBy(const SDL_Event& event, GamepadInput& gamepad) {
  // The pads see the event first, because the key test below returns for anything but a key press.
  // Any request from a pad counts as a dismissal.
  if (gamepad.Handle(event) != PadRequest::None) return true;
  if (event.type != SDL_KEYDOWN) return false;
  const KeyAction action = KeyActionOf(event.key.keysym.scancode, event.key.keysym.mod, event.key.repeat != 0,
                                       /*editingText=*/false);
  return action == KeyAction::Back || action == KeyAction::Confirm;
}

// One frame of the screen: the heading, the message wrapped to the window, and OK. True when OK was
// pressed.
bool DrawMessage(const MessageScreenOptions& options, const ImGuiBackend& imgui, int width, int height) {
  const float shorter = static_cast<float>(std::min(width, height));
  // Text follows the shorter side and never goes below 16 pixels: a drawable 540 wide and 960 high
  // gives about 20.8, and a heading of about 33.2.
  const float textSize = std::max(16.0f, shorter / 26.0f);
  const float headingSize = textSize * 1.6f;
  const float wrap = static_cast<float>(width) * 0.84f;
  ImFont* face = imgui.labelFont().face ? imgui.labelFont().face : ImGui::GetFont();

  // Measured with the same face, size and wrap width that AddText gets below, so that `total`
  // matches what is drawn.
  const ImVec2 heading = face->CalcTextSizeA(headingSize, wrap, wrap, options.heading.c_str());
  const ImVec2 body = face->CalcTextSizeA(textSize, wrap, wrap, options.message.c_str());
  const ImVec2 button(std::max(textSize * 6.0f, shorter * 0.3f), textSize * 2.4f);
  const float gap = textSize * 1.5f;
  const float total = heading.y + gap + body.y + gap * 1.5f + button.y;
  // A message taller than the window would start above its top edge: a total of 1200 in a height
  // of 960 gives -120. The lower bound keeps the heading in view and lets the excess run off the
  // bottom.
  float y = std::max(textSize, (static_cast<float>(height) - total) * 0.5f);

  ImDrawList* list = ImGui::GetBackgroundDrawList();
  list->AddText(face, headingSize, ImVec2((static_cast<float>(width) - heading.x) * 0.5f, y),
                IM_COL32(255, 214, 90, 255), options.heading.c_str(), nullptr, wrap);
  y += heading.y + gap;
  // Placed by the wrap width rather than the measured width, so the left margin is 8% of the
  // window however short the lines are.
  list->AddText(face, textSize, ImVec2((static_cast<float>(width) - wrap) * 0.5f, y),
                IM_COL32(240, 240, 245, 255), options.message.c_str(), nullptr, wrap);
  y += body.y + gap * 1.5f;

  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width), static_cast<float>(height)));
  // The ImGui window covers the whole screen and the text lies in the background list beneath it,
  // so its own background has to be transparent.
  ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
  ImGui::Begin("message", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus);
  ImGui::SetCursorPos(ImVec2((static_cast<float>(width) - button.x) * 0.5f, y));
  ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(90, 70, 200, 255));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, IM_COL32(115, 95, 225, 255));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, IM_COL32(70, 50, 170, 255));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, button.y * 0.5f);
  ImGui::PushFont(face);
  // Scales the face from its own size to textSize for the button's label. The scale belongs to the
  // window, so it is set back to 1 after the button.
  ImGui::SetWindowFontScale(textSize / face->FontSize);
  const bool pressed = ImGui::Button("OK", button);
  ImGui::SetWindowFontScale(1.0f);
  ImGui::PopFont();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor(3);
  ImGui::End();
  ImGui::PopStyleColor();
  return pressed;
}

}  // namespace

bool ShowMessageScreen(const MessageScreenOptions& options) {
  // Declared before the ImGui backend and the pads, so it is destroyed after them on return.
  DesktopWindow window(options.title, options.width, options.height, /*vsync=*/true);
  if (!window.ok()) {
    std::cerr << "crumble: cannot open a window to say so: " << window.error() << "\n";
    return false;
  }
  ImGuiBackend imgui;
  GamepadInput gamepad;  // opens the pads that are plugged in, so their A and B reach the screen
  double quitAfter = options.quitAfterSeconds;
  // Only a negative time is replaced: an explicit 0 stays 0 and makes the first frame the last.
  if (quitAfter < 0 && !options.screenshotPath.empty()) quitAfter = kScreenshotWithoutTime;

  const Clock::time_point start = Clock::now();
  Clock::time_point last = start;
  bool ok = true;
  for (bool open = true; open;) {
    const WindowEvents events = window.PollEvents([&](const SDL_Event& event) {
      imgui.ProcessEvent(event);
      if (DismissedBy(event, gamepad)) open = false;
    });
    if (events.quit) open = false;

    const Clock::time_point now = Clock::now();
    // Dear ImGui needs a time step above zero, and two clock readings can be equal.
    const float delta = std::max(1e-4f, std::chrono::duration<float>(now - last).count());
    last = now;
    // Decided before drawing, so the frame that follows is the one the screenshot shows.
    const bool lastFrame = quitAfter >= 0 && std::chrono::duration<double>(now - start).count() >= quitAfter;

    int width = 0;
    int height = 0;
    window.DrawableSize(width, height);
    glViewport(0, 0, width, height);
    glClearColor(0.11f, 0.13f, 0.24f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    imgui.NewFrame(width, height, delta);
    if (DrawMessage(options, imgui, width, height)) open = false;
    imgui.Render();
    // Comes before Swap, since the back buffer's contents are undefined after one. A failed write
    // changes only the return value; the screen closes all the same.
    if (lastFrame) {
      if (!options.screenshotPath.empty() && !WriteScreenshot(options.screenshotPath, width, height))
        ok = false;
      open = false;
    }
    window.Swap();
    if (window.minimised()) SDL_Delay(50);  // nothing to draw for: wait for the window to come back
  }
  return ok;
}

}  // namespace crumble::desktop
