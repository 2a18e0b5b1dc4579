// Animator: the animation parameters of a character (booleans and triggers) that the renderer's
// animation states read. Headless runs keep the same parameters, so tests read what the game asked.
//
// Triggers are fired by name; each firing is counted, and the last one fired is remembered, so a
// test can tell "fired once" from "fired every step". Nothing here plays clips or blends poses.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"

namespace crumble {

class Animator final : public Component {
 public:
  void SetBool(std::string_view name, bool value);
  // False for a parameter never set.
  [[nodiscard]] bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  // How many times the trigger has been fired since the animator was created.
  [[nodiscard]] std::int64_t TriggerCount(std::string_view name) const;
  [[nodiscard]] const std::string& lastTrigger() const noexcept { return lastTrigger_; }

 private:
  struct Bool {
    std::string name;
    bool value;
  };
  // A character has a handful, set every physics step: a short list looked through beats a tree.
  std::vector<Bool> bools_;
  std::map<std::string, std::int64_t, std::less<>> triggers_;
  std::string lastTrigger_;
};

}  // namespace crumble
