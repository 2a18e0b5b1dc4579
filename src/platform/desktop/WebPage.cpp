/*
 * Hands the frame loop to the browser in an Emscripten build: RunFrames parks both callbacks in
 * one heap object, Step runs the frame callback until it returns false, and OnVisibility passes on
 * tab changes in between. In other builds only empty forms of the two page signals remain.
 */
#include "platform/desktop/WebPage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>

#include <utility>

#include "platform/engine/Log.h"
#endif

namespace crumble::desktop::web {

#ifdef __EMSCRIPTEN__

namespace {

struct Frames {
  std::function<bool(bool)> frame;
  std::function<void(bool)> hidden;
};
Frames* gFrames = nullptr;

void Step(void*) {
  if (gFrames->frame(false)) return;
  // The loop and the listener go first, then the callbacks: exchange nulls gFrames before the
  // delete, so OnVisibility's null test holds from then on.
  emscripten_cancel_main_loop();
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
  delete std::exchange(gFrames, nullptr);
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
  if (gFrames && gFrames->hidden) gFrames->hidden(event->hidden != 0);
  return EM_FALSE;
}

}  // namespace

void FirstFrameDrawn() {
  EM_ASM({
    if (Module['onFirstFrame']) Module['onFirstFrame']();
  });
}

void MarkStart(const char* stage) {
  EM_ASM({ performance.mark('crumble:' + UTF8ToString($0)); }, stage);
}

void RunFrames(std::function<bool(bool stop)> frame, std::function<void(bool hidden)> hidden) {
  // On the heap because this function is left by unwinding to the event loop, while Step needs the
  // callbacks on later frames.
  gFrames = new Frames{std::move(frame), std::move(hidden)};
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
  // EM_FALSE makes this call return, so the unwinding is left to the next line.
  emscripten_set_main_loop_arg(Step, nullptr, 0, EM_FALSE);  // timed by requestAnimationFrame
  emscripten_unwind_to_js_event_loop();
}

OpenOutcome PageAddressOpener::Open(const std::string& address) {
  // Recorded before the check, so requested() lists refused addresses too.
  requested_.push_back(address);
  if (!IsOpenableAddress(address)) {
    Log("open refused (not a market: or https: address): " + address);
    return OpenOutcome::Refused;
  }
  Log("open " + address);
  const int opened =
      EM_ASM_INT({ return window.open(UTF8ToString($0), '_blank', 'noopener') ? 1 : 0; }, address.c_str());
  // A blocked pop-up is no failure of the game; with noopener the browser answers null either way.
  (void)opened;
  return OpenOutcome::Opened;
}

void PageNotifier::Show(const PendingNotification& notification) {
  shown_.push_back(notification);
  Log("notification: " + notification.title + ": " + notification.body);
  EM_ASM({ Module['showNotification'](UTF8ToString($0), UTF8ToString($1)); }, notification.title.c_str(),
         notification.body.c_str());
}

#else

void FirstFrameDrawn() {}
void MarkStart(const char*) {}

#endif

}  // namespace crumble::desktop::web
