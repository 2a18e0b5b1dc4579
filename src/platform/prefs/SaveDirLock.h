// SaveDirLock: one running game per save directory.
//
// The lock is an flock(2) on <saveDir>/crumble.lock, held for as long as the object lives. The kernel
// lets go of it when the process ends in any way (SIGKILL included), so a crash never leaves a save
// directory locked. The file holds the holder's process id, only to name it in the refusal.
// Not here: locking between threads of one process (the runtime is single-threaded), network file
// systems that do not pass flock on.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace crumble {

class SaveDirLock {
 public:
  static constexpr std::string_view kFileName = "crumble.lock";

  // Takes the lock on an existing save directory. On failure returns nothing and sets `error` to one
  // line for the player: the directory in use (and by which process), or why the lock file is unusable.
  [[nodiscard]] static std::optional<SaveDirLock> Take(const std::filesystem::path& saveDir,
                                                       std::string& error);

  SaveDirLock(SaveDirLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  SaveDirLock& operator=(SaveDirLock&& other) noexcept;
  SaveDirLock(const SaveDirLock&) = delete;
  SaveDirLock& operator=(const SaveDirLock&) = delete;
  ~SaveDirLock();

 private:
  explicit SaveDirLock(int fd) noexcept : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace crumble
