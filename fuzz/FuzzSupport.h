// FuzzSupport: what the fuzz targets share. Each target is one `<name>_fuzz.cpp` defining
// LLVMFuzzerTestOneInput; clang builds link it with libFuzzer (scripts/fuzz), other compilers with
// ReplayMain.cpp, which runs a seed corpus once (the `fuzz_replay_<name>` tests).
//
// Inputs that hold several files or values are split into parts at a line "%%" (kPartSeparator),
// so a seed stays a readable text file and any byte, NULs and newlines included, can sit in a part.
// A target lets an unexpected exception escape on purpose: libFuzzer reports it as a crash, and the
// replay driver fails with it, since bad input must come back as a message, never as a throw.
// Not here: checks of what a reader means; each target states the properties it holds the reader to.
#pragma once

#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Log.h"

namespace crumble::fuzz {

inline constexpr std::string_view kPartSeparator = "\n%%\n";

// The input split at every separator; missing parts read as empty, extra parts join the last one.
[[nodiscard]] inline std::vector<std::string_view> SplitParts(std::string_view input, std::size_t count) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < count) {
    const std::size_t at = input.find(kPartSeparator);
    if (at == std::string_view::npos) break;
    parts.push_back(input.substr(0, at));
    input.remove_prefix(at + kPartSeparator.size());
  }
  parts.push_back(input);
  parts.resize(count);
  return parts;
}

// Every part of the input, at most `most` of them (the last takes the rest).
[[nodiscard]] inline std::vector<std::string_view> SplitAll(std::string_view input, std::size_t most) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < most) {
    const std::size_t at = input.find(kPartSeparator);
    if (at == std::string_view::npos) break;
    parts.push_back(input.substr(0, at));
    input.remove_prefix(at + kPartSeparator.size());
  }
  parts.push_back(input);
  return parts;
}

// A stored value as the input spells it: "i" and a decimal integer (clamped to 32 bits, so huge
// numbers land on the limits), "s" and the bytes of a string; anything else: no value.
struct StoredValue {
  enum class Kind : std::uint8_t { None, Int, String } kind = Kind::None;
  int number = 0;
  std::string text;
};
[[nodiscard]] inline StoredValue ReadStoredValue(std::string_view part) {
  StoredValue v;
  if (part.empty()) return v;
  const char tag = part.front();
  part.remove_prefix(1);
  if (tag == 's') {
    v.kind = StoredValue::Kind::String;
    v.text = std::string(part);
  } else if (tag == 'i') {
    v.kind = StoredValue::Kind::Int;
    const std::string digits(part.substr(0, 32));
    const long long n = std::strtoll(digits.c_str(), nullptr, 10);  // saturates at the 64-bit limits
    v.number = n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : static_cast<int>(n);
  }
  return v;
}

[[nodiscard]] inline std::string_view AsText(const std::uint8_t* data, std::size_t size) noexcept {
  return {reinterpret_cast<const char*>(data), size};
}

// The source tree's data/ folder, for the files a target does not vary.
[[nodiscard]] inline std::filesystem::path SourceData() {
  return std::filesystem::path(CRUMBLE_SOURCE_DIR) / "data";
}

// A folder of the process's own, emptied of what a previous input left, and removed at exit.
// Loaders that read from a folder get their input as files in it.
class Scratch {
 public:
  static Scratch& Get() {
    static Scratch scratch;
    return scratch;
  }
  [[nodiscard]] const std::filesystem::path& dir() const noexcept { return dir_; }

  // Writes `bytes` to dir()/relative (creating its folders) and returns the full path.
  std::filesystem::path Write(const std::filesystem::path& relative, std::string_view bytes) {
    const std::filesystem::path path = dir_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // Copies a file of the source tree's data/ into the scratch folder, under the same name.
  void CopyData(const std::filesystem::path& relative) {
    std::filesystem::create_directories((dir_ / relative).parent_path());
    std::filesystem::copy_file(SourceData() / relative, dir_ / relative,
                               std::filesystem::copy_options::overwrite_existing);
  }
  void Clear() {
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      std::filesystem::remove_all(entry.path());
  }

  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

 private:
  Scratch() {
    // Memory-backed when the machine has it: a long fuzzing run writes millions of small files.
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    // A run stopped by a finding (abort) leaves its folder behind; the next run clears those.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("crumble-fuzz-") && !std::filesystem::exists("/proc/" + name.substr(13)))
        std::filesystem::remove_all(entry.path(), ec);
    }
    dir_ = base / ("crumble-fuzz-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::filesystem::path dir_;
};

// Drops the game's debug log for the whole run: millions of inputs would otherwise flood stderr.
inline void QuietLog() {
  static const bool once = [] {
    (void)SetLogSink([](LogKind, std::string_view) {});
    return true;
  }();
  (void)once;
}

// Stops the run with a message when a property of the reader does not hold (a finding, like a crash).
[[noreturn]] inline void Broken(const std::string& what) {
  std::fprintf(stderr, "fuzz: property broken: %s\n", what.c_str());
  std::abort();
}

}  // namespace crumble::fuzz
