/*
 * Answers the base class's public calls from one hash map whose variant holds either an int or a
 * string. Reads go through find, so asking for a missing key adds no entry.
 */
#include "platform/prefs/MemoryPrefsStore.h"

namespace crumble {

int MemoryPrefsStore::DoGetInt(std::string_view key, int defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // get_if yields null when the key holds a string, where std::get would throw.
  const int* value = std::get_if<int>(&it->second);
  return value != nullptr ? *value : defaultValue;
}

void MemoryPrefsStore::DoSetInt(std::string_view key, int value) {
  const auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), value);
  } else {
    // Over a string this destroys the text and switches the variant to int.
    it->second = value;
  }
}

std::string MemoryPrefsStore::DoGetString(std::string_view key, std::string_view defaultValue) const {
  const auto it = values_.find(key);
  if (it != values_.end()) {
    if (const std::string* value = std::get_if<std::string>(&it->second)) return *value;
  }
  return std::string(defaultValue);
}

void MemoryPrefsStore::DoSetString(std::string_view key, std::string_view value) {
  const auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::string(value));
  } else if (std::string* held = std::get_if<std::string>(&it->second)) {
    held->assign(value);  // keeps the capacity a string key already has
  } else {
    // The key held an int: the string replaces it in the same map entry, so its kind becomes
    // String.
    it->second.emplace<std::string>(value);
  }
}

PrefKind MemoryPrefsStore::DoKindOf(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return PrefKind::Missing;
  return std::holds_alternative<int>(it->second) ? PrefKind::Int : PrefKind::String;
}

void MemoryPrefsStore::DoDeleteKey(std::string_view key) {
  const auto it = values_.find(key);
  // Erasing by iterator needs no temporary std::string; erase accepts a string_view key only from
  // C++23 on.
  if (it != values_.end()) values_.erase(it);
}

void MemoryPrefsStore::DoDeleteAll() {
  values_.clear();
}

}  // namespace crumble
