// WebPage: what the front end needs of the browser page it runs in (the web build); on the desktop
// these do nothing or are absent.
//
// A page cannot loop: the browser calls a frame function, once per display refresh, and the tab's
// visibility comes as an event. A benchmark's frames come the same way, each one shown: frames drawn
// between two the browser shows are never shown, and a software GL skips most of their work, so
// they would count for nothing. To go past the display's rate, the browser is started without its
// frame-rate limit (tests/web/bench.mjs does).
// RunFrames starts that and does not come back to its caller: the caller's caller (main) keeps its
// stack, and everything the frames use must outlive it (the runner's session is on the heap).
//   frame(false) draws one frame and says whether to go on; frame(true) asks it to finish now.
//   hidden(true/false) reports the tab hidden or shown again, at once, even between frames.
// FirstFrameDrawn tells the page (its Module.onFirstFrame hook) that the first frame is on screen.
// MarkStart("stage") sets the browser's performance mark "crumble:stage", so that the page's start
// can be timed stage by stage (tests/web/bench.mjs prints them).
//
// The page's forms of two outside services:
//   PageAddressOpener  opens a market: or https: address in a new tab (refused ones go nowhere).
//   PageNotifier       a notification that comes due is logged ("notification: <title>: <body>"),
//                      kept in shown() and in the page's list (Module.notificationsShown), and shown
//                      through the browser's Notification API only where the player allowed it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/services/AddressOpener.h"
#include "platform/services/NotificationScheduler.h"

namespace crumble::desktop::web {

void FirstFrameDrawn();
void MarkStart(const char* stage);

#ifdef __EMSCRIPTEN__
[[noreturn]] void RunFrames(std::function<bool(bool stop)> frame, std::function<void(bool hidden)> hidden);

class PageAddressOpener final : public AddressOpener {
 public:
  OpenOutcome Open(const std::string& address) override;
  [[nodiscard]] const std::vector<std::string>& requested() const noexcept { return requested_; }

 private:
  std::vector<std::string> requested_;
};

class PageNotifier final : public NotificationPresenter {
 public:
  void Show(const PendingNotification& notification) override;
  [[nodiscard]] const std::vector<PendingNotification>& shown() const noexcept { return shown_; }

 private:
  std::vector<PendingNotification> shown_;
};
#endif

}  // namespace crumble::desktop::web
