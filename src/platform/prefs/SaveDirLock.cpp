#include "platform/prefs/SaveDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace crumble {

std::optional<SaveDirLock> SaveDirLock::Take(const std::filesystem::path& saveDir, std::string& error) {
  const std::filesystem::path path = saveDir / kFileName;
  // O_NONBLOCK: a FIFO planted under the name must not hang the game; it is refused below.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) {
    error = "cannot open the lock file " + path.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  SaveDirLock lock(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = path.string() + " is not a regular file";
    return std::nullopt;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) {
      error = "cannot lock " + path.string() + ": " + std::strerror(errno);
      return std::nullopt;
    }
    char holder[32] = {};
    const ssize_t n = ::pread(fd, holder, sizeof holder - 1, 0);
    std::string pid;
    for (ssize_t i = 0; i < n && holder[i] >= '0' && holder[i] <= '9'; ++i) pid += holder[i];
    error = "the save directory " + saveDir.string() + " is in use by another running copy of the game" +
            (pid.empty() ? std::string() : " (process " + pid + ")");
    return std::nullopt;
  }
  // The process id is a courtesy for the message above: a disk too full to take it loses nothing.
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
  return lock;
}

SaveDirLock& SaveDirLock::operator=(SaveDirLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

SaveDirLock::~SaveDirLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the flock
}

}  // namespace crumble
