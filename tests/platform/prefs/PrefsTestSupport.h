// Helpers for the preference store tests: a scratch directory per test, whole-file reads and writes,
// and a raw SQLite connection for looking at (or tampering with) prefs.sqlite3 from outside the store.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/prefs/SqliteHandles.h"

namespace crumble::testing_prefs {

inline constexpr std::string_view kStamp = "20261223T130000Z";

// A fresh directory under the system temp dir, removed with everything in it at scope end.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "crumble-prefs-XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    if (made == nullptr) ADD_FAILURE() << "mkdtemp failed for " << pattern;
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Compares byte strings without printing them: they may be megabytes of binary.
inline testing::AssertionResult SameBytes(std::string_view actual, std::string_view expected) {
  if (actual == expected) return testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                     << " were expected, first difference at offset " << at;
}

// Every byte value in turn, size bytes long: no NUL-terminated or UTF-8 assumption survives it.
inline std::string AllByteValues(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 % 256);
  return bytes;
}

// A connection of its own to a database file, outside the store.
class RawDb {
 public:
  explicit RawDb(const std::filesystem::path& path) {
    sqlite3* raw = nullptr;
    const int code = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    db_.reset(raw);
    if (code != SQLITE_OK) ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errstr(code);
  }

  void Exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << (message != nullptr ? message : "?");
    }
    sqlite3_free(message);
  }

  // The first column of the first row of sql, with ?1 bound to key as text; "<none>" without a row.
  [[nodiscard]] std::string QueryText(const std::string& sql, std::string_view key = {}) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_.get());
      return "<error>";
    }
    const SqliteStatement statement(raw);
    if (sqlite3_bind_parameter_count(raw) > 0) {
      sqlite3_bind_text64(raw, 1, key.data() != nullptr ? key.data() : "", key.size(), SQLITE_TRANSIENT,
                          SQLITE_UTF8);
    }
    if (sqlite3_step(raw) != SQLITE_ROW) return "<none>";
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    return text != nullptr ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(raw, 0)))
                           : "<null>";
  }

  [[nodiscard]] sqlite3* get() const noexcept { return db_.get(); }

 private:
  SqliteDb db_;
};

}  // namespace crumble::testing_prefs
