// A fresh, empty directory under the system's temporary one (a save directory for one launch of
// the game), removed with the object. `path` stays empty when none could be made.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace crumble::bench {

struct FreshDir {
  explicit FreshDir(const char* prefix) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~FreshDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  FreshDir(const FreshDir&) = delete;
  FreshDir& operator=(const FreshDir&) = delete;
  std::filesystem::path path;
};

}  // namespace crumble::bench
