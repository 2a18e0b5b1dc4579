#include "platform/engine/Animator.h"

namespace crumble {

void Animator::SetBool(std::string_view name, bool value) {
  auto it = bools_.find(name);
  if (it == bools_.end())
    bools_.emplace(std::string(name), value);
  else
    it->second = value;
}

bool Animator::GetBool(std::string_view name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

void Animator::SetTrigger(std::string_view name) {
  auto it = triggers_.find(name);
  if (it == triggers_.end())
    triggers_.emplace(std::string(name), 1);
  else
    ++it->second;
  lastTrigger_.assign(name);
}

std::int64_t Animator::TriggerCount(std::string_view name) const {
  auto it = triggers_.find(name);
  return it == triggers_.end() ? 0 : it->second;
}

}  // namespace crumble
