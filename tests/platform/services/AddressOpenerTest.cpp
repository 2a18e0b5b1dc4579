#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "platform/engine/Log.h"
#include "platform/services/AddressOpener.h"

namespace crumble {
namespace {

namespace fs = std::filesystem;

struct AddressCase {
  const char* name;
  const char* address;
  bool opened;
};
// gtest finds this by argument-dependent lookup and prints the case name instead of the struct's
// raw bytes.
void PrintTo(const AddressCase& c, std::ostream* os) {
  *os << c.name;
}

class AddressSchemeTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressSchemeTest, HeadlessLogsOpenedAddressesAndRefusesOtherSchemesWithOneLine) {
  const AddressCase& c = GetParam();
  LogCapture log;
  LoggingAddressOpener opener;
  EXPECT_EQ(opener.Open(c.address), c.opened ? OpenOutcome::Opened : OpenOutcome::Refused);
  // The request is recorded even when it is refused.
  EXPECT_EQ(opener.requested(), std::vector<std::string>{c.address});
  ASSERT_EQ(log.lines().size(), 1u);
  if (c.opened)
    EXPECT_EQ(log.lines()[0], std::string("open ") + c.address);
  else
    EXPECT_TRUE(log.lines()[0].starts_with("open refused")) << log.lines()[0];
}

// Only market and https pass; plain http is refused. The scheme must stand at the very start, so a
// leading space or another scheme in front of https is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressSchemeTest,
    ::testing::Values(
        AddressCase{"Store", "market://details?id=io.github.crumble", true},
        AddressCase{"Https", "https://example.org/crumble", true},
        AddressCase{"Http", "http://example.org/", false}, AddressCase{"File", "file:///etc/passwd", false},
        AddressCase{"Script", "javascript:alert(1)", false}, AddressCase{"BarePath", "/usr/bin/xterm", false},
        AddressCase{"Option", "--help", false}, AddressCase{"LeadingSpace", " https://example.org/", false},
        AddressCase{"SchemeLater", "evil:https://example.org/", false}, AddressCase{"Empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A directory on PATH holding a stand-in `xdg-open` that writes its argument count and arguments,
// one per line, to args.txt beside it.
class XdgOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "crumble-opener-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    const fs::path script = dir_ / "xdg-open";
    // The stream is a temporary and closes at the end of the statement. Linux refuses to execute a
    // file that is still open for writing.
    std::ofstream(script) << "#!/bin/sh\n"
                             "out='"
                          << (dir_ / "args.txt").string()
                          << "'\n"
                             "echo \"$#\" > \"$out\"\n"
                             "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out\"; done\n";
    // A newly written file has no execute permission, and without it the script could not be
    // started.
    fs::permissions(script, fs::perms::owner_all);
    // The old value is kept both for restoring it later and as the tail of the new PATH, where the
    // script's directory goes first.
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    ::setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", oldPath_.c_str(), 1);
    fs::remove_all(dir_);
  }
  // Gives an empty string if the script never ran.
  [[nodiscard]] std::string Received() const {
    std::ifstream in(dir_ / "args.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
  std::string oldPath_;
};

TEST_F(XdgOpenerTest, HandsTheAddressOverAsOneUnchangedArgumentWithNoShellInBetween) {
  const std::string marker = (dir_ / "pwned").string();
  // Each shell construct would create a marker with its own number, so a failure tells which one
  // was interpreted.
  const std::string address = "https://example.org/a b;touch " + marker + "1 'single' \"double\" $(touch " +
                              marker + "2) `touch " + marker + "3` $HOME & | > " + marker + "4";
  XdgAddressOpener opener;
  EXPECT_EQ(opener.Open(address), OpenOutcome::Opened);
  opener.WaitForOpeners();
  // The leading 1 is the argument count; splitting at the spaces would give a higher number.
  EXPECT_EQ(Received(), "1\n" + address + "\n");
  for (const char* n : {"1", "2", "3", "4"})
    EXPECT_FALSE(fs::exists(marker + n)) << "a shell ran part of the address";
}

TEST_F(XdgOpenerTest, StartsTheOpenerForTheStoreAddress) {
  XdgAddressOpener opener;
  EXPECT_EQ(opener.Open("market://details?id=io.github.crumble"), OpenOutcome::Opened);
  opener.WaitForOpeners();
  EXPECT_EQ(Received(), "1\nmarket://details?id=io.github.crumble\n");
}

TEST_F(XdgOpenerTest, RefusesAnotherSchemeWithoutStartingAnything) {
  LogCapture log;
  XdgAddressOpener opener;
  EXPECT_EQ(opener.Open("file:///etc/passwd"), OpenOutcome::Refused);
  // Waiting first means a wrongly started opener would have left its record by the time of the
  // check.
  opener.WaitForOpeners();
  EXPECT_FALSE(fs::exists(dir_ / "args.txt"));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.lines()[0].starts_with("open refused")) << log.lines()[0];
}

TEST_F(XdgOpenerTest, AMissingOpenerIsOneLogLineNotAFailureOfTheGame) {
  LogCapture log;
  // No program of this name is on PATH, so the address passes the scheme check and starting fails:
  // the outcome is Failed, not Refused.
  XdgAddressOpener opener("crumble-no-such-opener");
  EXPECT_EQ(opener.Open("https://example.org/"), OpenOutcome::Failed);
  EXPECT_EQ(opener.requested(), std::vector<std::string>{"https://example.org/"});
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("crumble-no-such-opener"), std::string::npos) << log.lines()[0];
}

}  // namespace
}  // namespace crumble
