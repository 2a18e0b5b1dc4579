// Fuzzes the save file itself: the input is the bytes of prefs.sqlite3 as another program, a full
// disk or a damaged card may have left it. Holds SqlitePrefsStore::Open to: a store always opens in a
// writable folder (a file that is not this store is set aside), reads never fail, and a value written
// afterwards reads back.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/prefs/SqlitePrefsStore.h"

using namespace crumble;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  fuzz::Scratch& scratch = fuzz::Scratch::Get();
  scratch.Clear();
  scratch.Write("save/prefs.sqlite3", fuzz::AsText(data, size));
  SqlitePrefsOpenResult opened = SqlitePrefsStore::Open(scratch.dir() / "save", "20261223T130000Z");
  if (!opened.store) fuzz::Broken("a damaged file stopped the store from opening: " + opened.error);
  PrefsStore& store = *opened.store;
  (void)store.GetInt("Money");
  (void)store.GetString("PlayerName", "Player");
  (void)store.HasKey("NamesOn");
  store.SetInt("Money", 17);
  store.SetString("PlayerName", std::string("a\0b", 3));
  if (store.GetInt("Money") != 17 || store.GetString("PlayerName") != std::string("a\0b", 3))
    fuzz::Broken("a value written after opening does not read back");
  return 0;
}
