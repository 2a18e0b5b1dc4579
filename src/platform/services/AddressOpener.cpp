#include "platform/services/AddressOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/engine/Log.h"

extern char** environ;

namespace crumble {

namespace {

void LogRefused(const std::string& address) {
  Warn("open refused (only market: and https: addresses are opened): " + address);
}

}  // namespace

bool IsOpenableAddress(std::string_view address) noexcept {
  return address.starts_with("market:") || address.starts_with("https:");
}

OpenOutcome LoggingAddressOpener::Open(const std::string& address) {
  requested_.push_back(address);
  if (!IsOpenableAddress(address)) {
    LogRefused(address);
    return OpenOutcome::Refused;
  }
  Warn("open " + address);
  return OpenOutcome::Opened;
}

XdgAddressOpener::XdgAddressOpener(std::string program) : program_(std::move(program)) {}

XdgAddressOpener::~XdgAddressOpener() {
  ReapFinished();
}

OpenOutcome XdgAddressOpener::Open(const std::string& address) {
  requested_.push_back(address);
  ReapFinished();
  if (!IsOpenableAddress(address)) {
    LogRefused(address);
    return OpenOutcome::Refused;
  }
  // The argument vector goes to the program as it is: no shell ever sees the address, so quotes,
  // spaces, ';' or "$(...)" in it mean nothing.
  std::string program = program_;
  std::string argument = address;
  char* argv[] = {program.data(), argument.data(), nullptr};
  // Its own session: a Ctrl-C meant for the game does not also close the browser it opened.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    Warn("open: could not start " + program_ + " (" + std::strerror(error) +
         "); address not opened: " + address);
    return OpenOutcome::Failed;
  }
  running_.push_back(pid);
  return OpenOutcome::Opened;
}

void XdgAddressOpener::ReapFinished() noexcept {
  std::erase_if(running_, [](pid_t pid) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

void XdgAddressOpener::WaitForOpeners() noexcept {
  for (pid_t pid : running_) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  running_.clear();
}

}  // namespace crumble
