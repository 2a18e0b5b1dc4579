// Fuzzes the saved preferences as they are read back: writes fuzzer-chosen keys and values (names of
// any length and bytes, integers at their limits) into a SqlitePrefsStore, closes it, opens the file
// again and reads every key. Input: parts separated by lines "%%", alternately a key and a value
// ("i<decimal>" or "s<bytes>"; anything else deletes the key). Holds it to: every value comes back
// exactly as it was last set, of the same kind, through the file as through an in-memory store.
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/prefs/MemoryPrefsStore.h"
#include "platform/prefs/SqlitePrefsStore.h"

using namespace crumble;

namespace {

void Apply(PrefsStore& store, std::string_view key, const fuzz::StoredValue& v) {
  switch (v.kind) {
    case fuzz::StoredValue::Kind::Int:
      store.SetInt(key, v.number);
      break;
    case fuzz::StoredValue::Kind::String:
      store.SetString(key, v.text);
      break;
    case fuzz::StoredValue::Kind::None:
      store.DeleteKey(key);
      break;
  }
}

void Compare(const PrefsStore& expected, const PrefsStore& got, std::string_view key, const char* when) {
  if (expected.HasKey(key) != got.HasKey(key)) fuzz::Broken(std::string(when) + ": key presence differs");
  if (expected.GetInt(key, -7) != got.GetInt(key, -7)) fuzz::Broken(std::string(when) + ": integer differs");
  if (expected.GetString(key, "?") != got.GetString(key, "?"))
    fuzz::Broken(std::string(when) + ": string differs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  fuzz::Scratch& scratch = fuzz::Scratch::Get();
  scratch.Clear();
  const std::vector<std::string_view> parts = fuzz::SplitAll(fuzz::AsText(data, size), 32);
  MemoryPrefsStore expected;
  {
    SqlitePrefsOpenResult opened = SqlitePrefsStore::Open(scratch.dir() / "save", "20261223T130000Z");
    if (!opened.store) fuzz::Broken("a fresh save folder cannot be opened: " + opened.error);
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
      const fuzz::StoredValue v = fuzz::ReadStoredValue(parts[i + 1]);
      Apply(expected, parts[i], v);
      Apply(*opened.store, parts[i], v);
    }
    for (std::size_t i = 0; i < parts.size(); i += 2)
      Compare(expected, *opened.store, parts[i], "while open");
  }
  SqlitePrefsOpenResult reopened = SqlitePrefsStore::Open(scratch.dir() / "save", "20261223T130000Z");
  if (!reopened.store) fuzz::Broken("the save folder cannot be opened again: " + reopened.error);
  if (!reopened.setAsideAs.empty()) fuzz::Broken("the store's own file was set aside as damaged");
  for (std::size_t i = 0; i < parts.size(); i += 2)
    Compare(expected, *reopened.store, parts[i], "after reopening");
  return 0;
}
