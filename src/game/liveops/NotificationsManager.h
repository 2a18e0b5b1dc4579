// NotificationsManager: brings a lapsed player back with local notifications. Each time the app
// goes to the background or quits it withdraws what it scheduled before and schedules a fresh
// series of eight: 15 minutes after leaving, then one a day for seven days. Each notification says
// a named rival challenges the player; the four rivals are drawn from the bot roster's English
// names once per run. A singleton kept across scene loads.
//
// Titles: a rival's name followed by " challenges you for a run " and the runner with the male sign
// and the party popper (U+1F3C3 U+200D U+2642 U+FE0F U+1F389), UTF-8. Pairs 3 and 4 share the
// body ending in the chequered flag (U+1F3C1).
// Units: delays in seconds. The series starts from the moment of leaving, as the NotificationScheduler
// service's clock reads it.
// Needs: the NotificationScheduler service; BotsManager::Instance before the first frame (no
// roster: no texts, and nothing is scheduled or withdrawn in this run).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace crumble {

class NotificationsManager : public Component {
 public:
  struct NotificationText {
    NotificationText(std::string message1, std::string message2)
        : Message1(std::move(message1)), Message2(std::move(message2)) {}
    std::string Message1;  // the title
    std::string Message2;  // the body
  };

  static inline WorldInstance<NotificationsManager> Instance;

  // " challenges you for a run 🏃‍♂️🎉", after the rival's name.
  static constexpr const char* kTitleSuffix =
      " challenges you for a run \xF0\x9F\x8F\x83\xE2\x80\x8D\xE2\x99\x82\xEF\xB8\x8F\xF0\x9F\x8E\x89";
  static constexpr const char* kBody1 = "Come back to play against your friends";
  static constexpr const char* kBody2 = "Can you win the next race?";
  // "Come back to win the next race 🏁", the body of pairs 3 and 4.
  static constexpr const char* kBody3 = "Come back to win the next race \xF0\x9F\x8F\x81";

  std::vector<NotificationText> notificationsTextList;  // the four pairs, filled before the first frame

  // Cancels every pending notification.
  void Init();
  // Cancels, then schedules the series of eight.
  void SendNotifications();
  // Schedules one notification `seconds` from now with the heart symbol.
  void SendNotification(int seconds, NotificationText nText);

  // ---- hooks
  void Awake() override;
  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  [[nodiscard]] std::span<const NamedMethod> CallableMethods() const override;
};

}  // namespace crumble
