// Preference store: the player's small persistent values (money, rank, name, owned skins) by key.
//
// A key is any byte string (empty, embedded NULs and non-UTF-8 bytes included) and holds one value at a time:
// a 32-bit signed integer or a byte string of any length. Setting a key replaces whatever it held, of
// either kind. Reading a missing key, or a key that holds the other kind, yields the caller's default:
// bad or stale data never crashes the game and never throws. KindOf says which kind a key holds, so a
// caller that must tell "missing" from "holds text" asks once instead of guessing from defaults.
//
// Not here: floats, listing keys, change notifications, threads (main thread only, like the runtime).
// Whether and when values reach the disk is up to the implementation (see SqlitePrefsStore.h); what has
// not reached it yet is counted by PendingChanges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace crumble {

// What a key holds.
enum class PrefKind : std::uint8_t { Missing, Int, String };

class PrefsStore {
 public:
  virtual ~PrefsStore() = default;

  // The integer under key, or defaultValue when the key is missing or holds a string.
  [[nodiscard]] int GetInt(std::string_view key, int defaultValue = 0) const {
    return DoGetInt(key, defaultValue);
  }
  void SetInt(std::string_view key, int value) { DoSetInt(key, value); }

  // The string under key (a copy), or defaultValue when the key is missing or holds an integer.
  [[nodiscard]] std::string GetString(std::string_view key, std::string_view defaultValue = {}) const {
    return DoGetString(key, defaultValue);
  }
  void SetString(std::string_view key, std::string_view value) { DoSetString(key, value); }

  // Which kind of value the key holds, or Missing.
  [[nodiscard]] PrefKind KindOf(std::string_view key) const { return DoKindOf(key); }
  // True when the key holds a value of either kind.
  [[nodiscard]] bool HasKey(std::string_view key) const { return KindOf(key) != PrefKind::Missing; }
  void DeleteKey(std::string_view key) { DoDeleteKey(key); }  // a missing key is not an error
  void DeleteAll() { DoDeleteAll(); }

  // Keys whose latest change is not on disk yet (a write the disk refused, a file replaced under the
  // game). A store that keeps nothing on disk, or keeps everything, has none.
  [[nodiscard]] std::size_t PendingChanges() const { return DoPendingChanges(); }
  // Tries once more to write what is pending; cheap when nothing is.
  void RetryPending() { DoRetryPending(); }

 protected:
  PrefsStore() = default;
  // Copying belongs to concrete stores; through this base it would slice.
  PrefsStore(const PrefsStore&) = default;
  PrefsStore& operator=(const PrefsStore&) = default;

 private:
  // The public calls are not virtual so that their default arguments hold whatever the static type.
  [[nodiscard]] virtual int DoGetInt(std::string_view key, int defaultValue) const = 0;
  virtual void DoSetInt(std::string_view key, int value) = 0;
  [[nodiscard]] virtual std::string DoGetString(std::string_view key,
                                                std::string_view defaultValue) const = 0;
  virtual void DoSetString(std::string_view key, std::string_view value) = 0;
  [[nodiscard]] virtual PrefKind DoKindOf(std::string_view key) const = 0;
  virtual void DoDeleteKey(std::string_view key) = 0;
  virtual void DoDeleteAll() = 0;
  [[nodiscard]] virtual std::size_t DoPendingChanges() const { return 0; }
  virtual void DoRetryPending() {}
};

}  // namespace crumble
