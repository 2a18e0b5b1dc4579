// Preference store costs: a read is served from memory; a write is one committed SQLite transaction.
// Run: build/<dir>/bench/bench_prefs

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/prefs/MemoryPrefsStore.h"
#include "platform/prefs/SqlitePrefsStore.h"

namespace {

using crumble::MemoryPrefsStore;
using crumble::SqlitePrefsStore;

// A store in a fresh temporary directory with a game-sized set of keys, removed afterwards.
class ScratchStore {
 public:
  ScratchStore() {
    // mkdtemp replaces the six X's in place, so the pattern must be a writable string; dir_ is set
    // only once the directory exists.
    std::string pattern = (std::filesystem::temp_directory_path() / "crumble-prefs-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    store_ = SqlitePrefsStore::Open(dir_, "20261223T130000Z").store;
    if (store_ == nullptr) return;
    // Forty skin keys plus Money and PlayerName make 42. Skin17Bought, the key the read benchmark
    // asks for, holds 17 % 2 = 1.
    for (int i = 0; i < 40; ++i) store_->SetInt("Skin" + std::to_string(i) + "Bought", i % 2);
    store_->SetInt("Money", 1200);
    store_->SetString("PlayerName", "Player");
  }
  // Members are destroyed only after this body has run, so the store is reset by hand to let go of
  // its files before the directory is removed. The error_code overload reports a failed removal
  // without throwing from the destructor.
  ~ScratchStore() {
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Null when the store could not be opened, so each benchmark checks it before its timed loop.
  // ScratchStore keeps ownership.
  SqlitePrefsStore* get() const { return store_.get(); }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<SqlitePrefsStore> store_;
};

void BM_MemoryGetInt(benchmark::State& state) {
  MemoryPrefsStore store;
  for (int i = 0; i < 40; ++i) store.SetInt("Skin" + std::to_string(i) + "Bought", i);
  for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("Skin17Bought"));
}
BENCHMARK(BM_MemoryGetInt);

void BM_SqliteGetInt(benchmark::State& state) {
  ScratchStore scratch;
  if (scratch.get() == nullptr) return state.SkipWithError("cannot open the store");
  for (auto _ : state) benchmark::DoNotOptimize(scratch.get()->GetInt("Skin17Bought"));
}
BENCHMARK(BM_SqliteGetInt);

void BM_SqliteSetInt(benchmark::State& state) {
  ScratchStore scratch;
  if (scratch.get() == nullptr) return state.SkipWithError("cannot open the store");
  int money = 0;
  // Counting up from 1 makes every write differ from the value already stored.
  for (auto _ : state) scratch.get()->SetInt("Money", ++money);
}
BENCHMARK(BM_SqliteSetInt);

void BM_SqliteSetString(benchmark::State& state) {
  ScratchStore scratch;
  if (scratch.get() == nullptr) return state.SkipWithError("cannot open the store");
  // The argument is the length in bytes; the string is built once, outside the timing, and the
  // same value is written each time.
  const std::string name(static_cast<std::size_t>(state.range(0)), 'n');
  for (auto _ : state) scratch.get()->SetString("PlayerName", name);
}
BENCHMARK(BM_SqliteSetString)->Arg(16)->Arg(100000);

void BM_SqliteOpen(benchmark::State& state) {
  ScratchStore scratch;  // leaves a file of 42 keys behind to reopen
  if (scratch.get() == nullptr) return state.SkipWithError("cannot open the store");
  const std::filesystem::path dir = scratch.get()->path().parent_path();
  // The temporary store is destroyed at the end of each statement, so an iteration times the close
  // as well as the open. The scratch store stays open throughout.
  for (auto _ : state) benchmark::DoNotOptimize(SqlitePrefsStore::Open(dir, "20261223T130000Z").store);
}
BENCHMARK(BM_SqliteOpen);

}  // namespace

BENCHMARK_MAIN();
