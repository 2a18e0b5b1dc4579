// In-memory preference store: for tests, the balance simulator and as the read cache of SqlitePrefsStore.
//
// Values live as long as the object. Lookups by std::string_view do not allocate; setting an existing
// key reuses its storage (an integer never allocates, a string reuses its capacity).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "platform/prefs/PrefsStore.h"

namespace crumble {

class MemoryPrefsStore final : public PrefsStore {
 public:
  MemoryPrefsStore() = default;
  MemoryPrefsStore(const MemoryPrefsStore&) = default;
  MemoryPrefsStore& operator=(const MemoryPrefsStore&) = default;
  ~MemoryPrefsStore() override = default;

  [[nodiscard]] std::size_t size() const noexcept { return values_.size(); }  // keys held

  using Value = std::variant<int, std::string>;
  // The value under key, or null; valid until the next change.
  [[nodiscard]] const Value* Find(std::string_view key) const {
    const auto it = values_.find(key);
    return it != values_.end() ? &it->second : nullptr;
  }
  // Calls f(key, value) for every key, in no particular order.
  template <typename F>
  void ForEach(F&& f) const {
    for (const auto& [key, value] : values_) f(std::string_view(key), value);
  }

 private:
  struct KeyHash {
    using is_transparent = void;
    [[nodiscard]] std::size_t operator()(std::string_view key) const noexcept {
      return std::hash<std::string_view>{}(key);
    }
  };
  [[nodiscard]] int DoGetInt(std::string_view key, int defaultValue) const override;
  void DoSetInt(std::string_view key, int value) override;
  [[nodiscard]] std::string DoGetString(std::string_view key, std::string_view defaultValue) const override;
  void DoSetString(std::string_view key, std::string_view value) override;
  [[nodiscard]] PrefKind DoKindOf(std::string_view key) const override;
  void DoDeleteKey(std::string_view key) override;
  void DoDeleteAll() override;

  std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;
};

}  // namespace crumble
