// The behaviour every preference store shares, run over each store. A persistent store is also closed
// and reopened inside each case, so every value that must survive a restart is checked after one.

#include <climits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "PrefsTestSupport.h"
#include "platform/prefs/MemoryPrefsStore.h"
#include "platform/prefs/SqlitePrefsStore.h"

namespace crumble {
namespace {

using testing_prefs::AllByteValues;
using testing_prefs::kStamp;
using testing_prefs::ScratchDir;

struct MemoryKind {
  std::unique_ptr<PrefsStore> Open() { return std::make_unique<MemoryPrefsStore>(); }
  void Reopen(std::unique_ptr<PrefsStore>&) {}  // nothing outlives the object, so nothing to reload
};

struct SqliteKind {
  ScratchDir dir;
  std::unique_ptr<PrefsStore> Open() {
    SqlitePrefsOpenResult opened = SqlitePrefsStore::Open(dir.path(), kStamp);
    EXPECT_NE(opened.store, nullptr) << opened.error;
    EXPECT_TRUE(opened.setAsideAs.empty())
        << "a file this store wrote was set aside as " << opened.setAsideAs;
    return std::move(opened.store);
  }
  void Reopen(std::unique_ptr<PrefsStore>& store) {
    store.reset();  // closes the file before it is opened again
    store = Open();
  }
};

template <typename Kind>
class PrefsStoreContract : public testing::Test {
 protected:
  PrefsStore& store() { return *store_; }

  // Runs check now and again on a reopened store: what a store holds must not depend on a restart.
  template <typename Check>
  void NowAndAfterReopen(Check check) {
    {
      SCOPED_TRACE("before reopening");
      check();
    }
    kind_.Reopen(store_);
    ASSERT_NE(store_, nullptr);
    SCOPED_TRACE("after reopening");
    check();
  }

  Kind kind_;
  std::unique_ptr<PrefsStore> store_ = kind_.Open();
};

using StoreKinds = testing::Types<MemoryKind, SqliteKind>;
class StoreKindNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, MemoryKind> ? "Memory" : "Sqlite";
  }
};
TYPED_TEST_SUITE(PrefsStoreContract, StoreKinds, StoreKindNames);

TYPED_TEST(PrefsStoreContract, MissingKeysReadAsTheDefault) {
  this->store().SetInt("Rank", 3);  // a store with something in it, not only an empty one
  this->NowAndAfterReopen([&] {
    PrefsStore& store = this->store();
    EXPECT_EQ(store.GetInt("Money"), 0);
    EXPECT_EQ(store.GetInt("Money", 250), 250);
    EXPECT_EQ(store.GetString("PlayerName"), "");
    EXPECT_EQ(store.GetString("PlayerName", "Player"), "Player");
    EXPECT_FALSE(store.HasKey("Money"));
    EXPECT_FALSE(store.HasKey("rank")) << "keys are byte strings: case matters";
    EXPECT_TRUE(store.HasKey("Rank"));
  });
}

struct StoredValue {
  std::string label;
  std::string key;
  std::variant<int, std::string> value;
};

std::vector<StoredValue> ValuesThatMustComeBack() {
  return {
      {"zero", "Money", 0},
      {"INT_MIN", "Rank", INT_MIN},
      {"INT_MAX", "SessionsCount", INT_MAX},
      {"minus one", "SoundsOn", -1},
      {"empty string", "PlayerName", std::string()},
      {"UTF-8 text", "currentSkinName", std::string("Z\xc3\xbcrich \xe2\x98\x83")},
      {"embedded NULs", "nul", std::string("a\0b\0", 4)},
      {"invalid UTF-8", "badUtf8", std::string("\xff\xfe\xc3\x28\x80\xed\xa0\x80")},
      {"100000 bytes of every value", "long", AllByteValues(100000)},
      // Keys that differ only after a NUL, or are a prefix of another, are distinct keys.
      {"key k", "k", 1},
      {"key k NUL a", std::string("k\0a", 3), 2},
      {"key k NUL b", std::string("k\0b", 3), std::string("b")},
      {"empty key", std::string(), 42},
      {"invalid UTF-8 key", std::string("\xff\xfe"), std::string("x")},
      {"10000-byte key", AllByteValues(10000), 5},
  };
}

TYPED_TEST(PrefsStoreContract, EveryIntAndByteStringComesBackUnchanged) {
  const std::vector<StoredValue> values = ValuesThatMustComeBack();
  for (const StoredValue& v : values) {
    if (const int* i = std::get_if<int>(&v.value)) {
      this->store().SetInt(v.key, *i);
    } else {
      this->store().SetString(v.key, std::get<std::string>(v.value));
    }
  }
  this->NowAndAfterReopen([&] {
    for (const StoredValue& v : values) {
      SCOPED_TRACE(v.label);
      EXPECT_TRUE(this->store().HasKey(v.key));
      if (const int* i = std::get_if<int>(&v.value)) {
        EXPECT_EQ(this->store().GetInt(v.key, 12345), *i);
      } else {
        EXPECT_EQ(this->store().GetString(v.key, "<default>"), std::get<std::string>(v.value));
      }
    }
  });
}

TYPED_TEST(PrefsStoreContract, AKeyHoldsOneKindAtATimeAndTheOtherReadsAsDefault) {
  PrefsStore& store = this->store();
  store.SetInt("k", 5);
  EXPECT_EQ(store.GetString("k", "none"), "none");
  store.SetString("k", "a long first string that a shorter one replaces");
  store.SetString("k", "five");
  this->NowAndAfterReopen([&] {
    EXPECT_EQ(this->store().GetInt("k", -3), -3);
    EXPECT_EQ(this->store().GetInt("k"), 0);
    EXPECT_EQ(this->store().GetString("k"), "five");
  });
  this->store().SetInt("k", 7);
  this->store().SetInt("k", 6);
  this->NowAndAfterReopen([&] {
    EXPECT_EQ(this->store().GetInt("k"), 6);
    EXPECT_EQ(this->store().GetString("k", "none"), "none");
    EXPECT_TRUE(this->store().HasKey("k"));
  });
}

// The kind a key holds, told apart even where every default would read alike: an integer 0, an
// empty string, text that spells a number, a key switched from one kind to the other, a deleted key.
TYPED_TEST(PrefsStoreContract, KindOfNamesWhatAKeyHolds) {
  PrefsStore& store = this->store();
  store.SetInt("zero", 0);
  store.SetString("empty", "");
  store.SetString("digits", "7");
  store.SetInt("switched", 3);
  store.SetString("switched", "three");
  store.SetString("deleted", "x");
  store.DeleteKey("deleted");
  const std::pair<const char*, PrefKind> expected[] = {
      {"zero", PrefKind::Int},        {"empty", PrefKind::String},    {"digits", PrefKind::String},
      {"switched", PrefKind::String}, {"deleted", PrefKind::Missing}, {"never", PrefKind::Missing},
  };
  this->NowAndAfterReopen([&] {
    for (const auto& [key, kind] : expected) {
      SCOPED_TRACE(key);
      EXPECT_EQ(this->store().KindOf(key), kind);
      EXPECT_EQ(this->store().HasKey(key), kind != PrefKind::Missing);
    }
  });
  this->store().SetInt("switched", -1);
  this->NowAndAfterReopen([&] { EXPECT_EQ(this->store().KindOf("switched"), PrefKind::Int); });
}

TYPED_TEST(PrefsStoreContract, DeleteKeyRemovesThatKeyOnly) {
  PrefsStore& store = this->store();
  store.SetInt("Money", 10);
  store.SetInt("Skin3Bought", 1);
  store.SetString("PlayerName", "Ann");
  store.DeleteKey("Skin3Bought");
  store.DeleteKey("NeverSet");
  store.DeleteKey(std::string("Money\0", 6));  // not "Money"
  this->NowAndAfterReopen([&] {
    EXPECT_FALSE(this->store().HasKey("Skin3Bought"));
    EXPECT_EQ(this->store().GetInt("Skin3Bought", -1), -1);
    EXPECT_EQ(this->store().GetInt("Money"), 10);
    EXPECT_EQ(this->store().GetString("PlayerName"), "Ann");
  });
  this->store().DeleteKey("PlayerName");
  this->store().SetString("PlayerName", "Bo");  // a deleted key can be set again
  this->NowAndAfterReopen([&] { EXPECT_EQ(this->store().GetString("PlayerName"), "Bo"); });
}

TYPED_TEST(PrefsStoreContract, DeleteAllEmptiesTheStoreThatThenWorksAsNew) {
  PrefsStore& store = this->store();
  store.SetInt("Money", 10);
  store.SetString("PlayerName", "Ann");
  store.DeleteAll();
  this->NowAndAfterReopen([&] {
    EXPECT_FALSE(this->store().HasKey("Money"));
    EXPECT_FALSE(this->store().HasKey("PlayerName"));
  });
  this->store().SetInt("Money", 3);
  this->NowAndAfterReopen([&] {
    EXPECT_EQ(this->store().GetInt("Money"), 3);
    EXPECT_FALSE(this->store().HasKey("PlayerName"));
  });
}

}  // namespace
}  // namespace crumble
