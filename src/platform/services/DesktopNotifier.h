// DesktopNotifier: shows the game's local notifications through the desktop's notification service
// (freedesktop notifications, through libnotify).
//
// libnotify is optional at run time: it is loaded (dlopen of libnotify.so.4) the first time a
// notification is to be shown, so the game links and starts without it and headless runs never
// touch it. With no library, no session bus or no notification daemon the game goes on; the first
// failure is one log line and later ones are silent.
// Small icons map to freedesktop icon names ("face-devilish" for the skull, "emblem-favorite" for
// the heart); the desktop service has no small-icon colour, so the colour is not shown.
// Not here: actions, sounds, replacing a shown notification. Desktop runs only, main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/services/NotificationScheduler.h"

namespace crumble {

class DesktopNotifier final : public NotificationPresenter {
 public:
  // `applicationName` is what the desktop shows as the sender; `library` is the file dlopen loads
  // (tests name one that does not exist).
  explicit DesktopNotifier(std::string applicationName, std::string library = "libnotify.so.4");
  ~DesktopNotifier() override;
  DesktopNotifier(const DesktopNotifier&) = delete;
  DesktopNotifier& operator=(const DesktopNotifier&) = delete;

  void Show(const PendingNotification& notification) override;
  // False once the service has proved unavailable (nothing more will be shown this run).
  [[nodiscard]] bool available() const noexcept { return !failed_; }

 private:
  struct Library;
  bool Load();
  void Fail(const std::string& why);

  std::string applicationName_;
  std::string libraryName_;
  std::unique_ptr<Library> library_;
  bool failed_ = false;
};

}  // namespace crumble
