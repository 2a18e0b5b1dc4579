// AddressOpener: hands an address (a store page, a web page) to whatever the machine opens it with.
//
// Only two schemes are ever opened: "market:" (the app store) and "https:". Any other address is
// refused with one log line and goes nowhere, so nothing the game builds can launch a local file or
// a command. Both local openers record every address they were asked to open, refused ones too.
//   - LoggingAddressOpener (headless): logs "open <address>" and does nothing else.
//   - XdgAddressOpener (desktop): starts `xdg-open` found on PATH, directly (posix_spawnp, no shell),
//     with the address as its one argument, and does not wait for it. A missing `xdg-open` or a
//     failed start is one log line, never a failure of the game.
// Not here: whether a store app or browser then handles the address (nothing reports it back).
// Main thread only.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace crumble {

// What became of one request.
enum class OpenOutcome : std::uint8_t {
  Opened,   // handed on (started xdg-open, or logged headless)
  Refused,  // a scheme other than market: and https:
  Failed,   // the opener program could not be started
};

class AddressOpener {
 public:
  virtual ~AddressOpener() = default;
  virtual OpenOutcome Open(const std::string& address) = 0;
};

// True for addresses whose scheme is exactly "market:" or "https:" (lower case, as the game writes them).
[[nodiscard]] bool IsOpenableAddress(std::string_view address) noexcept;

class LoggingAddressOpener final : public AddressOpener {
 public:
  OpenOutcome Open(const std::string& address) override;
  [[nodiscard]] const std::vector<std::string>& requested() const noexcept { return requested_; }

 private:
  std::vector<std::string> requested_;
};

class XdgAddressOpener final : public AddressOpener {
 public:
  // `program` is looked up on PATH; tests may name a stand-in.
  explicit XdgAddressOpener(std::string program = "xdg-open");
  // Reaps the openers that have finished; one still running is left to the system.
  ~XdgAddressOpener() override;
  XdgAddressOpener(const XdgAddressOpener&) = delete;
  XdgAddressOpener& operator=(const XdgAddressOpener&) = delete;

  OpenOutcome Open(const std::string& address) override;
  [[nodiscard]] const std::vector<std::string>& requested() const noexcept { return requested_; }

  // Blocks until every opener started so far has exited (tests; never from the game's frame).
  void WaitForOpeners() noexcept;

 private:
  void ReapFinished() noexcept;

  std::string program_;
  std::vector<std::string> requested_;
  std::vector<pid_t> running_;
};

}  // namespace crumble
