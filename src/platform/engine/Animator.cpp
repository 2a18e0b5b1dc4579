/*
 * Keeps booleans in a list searched by name and triggers in a map of counts. Setting adds an entry
 * on first use, while the getters add nothing and answer false or 0 for unknown names.
 */
#include "platform/engine/Animator.h"

namespace crumble {

void Animator::SetBool(std::string_view name, bool value) {
  for (Bool& b : bools_) {
    if (b.name == name) {
      b.value = value;
      return;
    }
  }
  bools_.push_back({std::string(name), value});
}

bool Animator::GetBool(std::string_view name) const {
  for (const Bool& b : bools_)
    if (b.name == name) return b.value;
  return false;
}

void Animator::SetTrigger(std::string_view name) {
  // The map's transparent comparison finds the name without building a string.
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
