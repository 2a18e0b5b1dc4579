#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/engine/Log.h"

#include "platform/engine/World.h"
#include "platform/services/LocalAnalyticsServices.h"

namespace crumble {
namespace {

TEST(LocalAnalyticsServices, WriteOneLinePerCallInCallOrderWithParametersInTheOrderAdded) {
  // The process id in the name keeps test processes that run at the same time out of each other's
  // directory.
  const auto dir =
      std::filesystem::temp_directory_path() / ("crumble-analytics-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "analytics.jsonl";
  // The sink adds to a file that already has content, so lines left by an earlier run would break
  // the comparison below.
  std::filesystem::remove(file);
  World world;
  {
    // One sink serves all three services, and the block ends its life before the file is read.
    JsonlSink sink(file);
    LocalEngineAnalytics engine(sink);
    LocalAppStatistics stats(sink);
    LocalSocialSdk social(sink, world);
    engine.CustomEvent("win");
    // A whole float is written without a fraction, 3.0f as 3, while an absent value leaves the
    // "value" key out instead of writing null.
    social.LogAppEvent("roundsPlayed", 3.0f);
    social.LogAppEvent("win", std::nullopt);
    // The keys are deliberately not in alphabetical order, so sorting the parameters would fail
    // the comparison.
    stats.ReportEvent("level_finish", {{"level_number", 1}, {"level_name", std::string("level")}, {"a", 0}});
    stats.SendEventsBuffer();
    social.ActivateApp();
  }
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  EXPECT_EQ(
      lines,
      (std::vector<std::string>{
          R"({"service":"engine","event":"win"})",
          R"({"service":"social","event":"roundsPlayed","value":3})",
          R"({"service":"social","event":"win"})",
          R"({"service":"statistics","event":"level_finish","params":{"level_number":1,"level_name":"level","a":0}})",
          R"({"service":"statistics","upload":true})",
          R"({"service":"social","activate":true})",
      }));
  std::filesystem::remove_all(dir);
}

// A fresh directory for one test's analytics file.
std::filesystem::path ScratchFile(const char* name) {
  // mkdtemp overwrites the X's in place, which is why the pattern is a mutable string. The check
  // below is an EXPECT because ASSERT cannot be used in a function that returns a value.
  std::string pattern = (std::filesystem::temp_directory_path() / "crumble-analytics-XXXXXX").string();
  EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
  return std::filesystem::path(pattern) / name;
}

std::string ReadAll(const std::filesystem::path& file) {
  // Binary mode keeps the bytes as they are, since the tests compare line ends too.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(LocalAnalyticsServices, AFileEndingMidLineGetsItsLineEndedBeforeTheNextObject) {
  const auto file = ScratchFile("analytics.jsonl");
  {
    std::ofstream out(file, std::ios::binary);
    out << "{\"service\":\"engine\",\"event\":\"win\"}\n{\"service\":\"eng";  // a killed writer's last line
  }
  {
    JsonlSink sink(file);
    LocalEngineAnalytics engine(sink);
    engine.CustomEvent("lose");
  }
  // The fragment stays in the file as a line of its own; only the new object has to parse.
  EXPECT_EQ(ReadAll(file),
            "{\"service\":\"engine\",\"event\":\"win\"}\n{\"service\":\"eng\n"
            "{\"service\":\"engine\",\"event\":\"lose\"}\n");
  std::filesystem::remove_all(file.parent_path());
}

TEST(LocalAnalyticsServices, AFifoIsRefusedWithOneLineAndTheGameDoesNotWaitForAReader) {
  const auto file = ScratchFile("analytics.jsonl");
  ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
  LogCapture log;
  JsonlSink sink(file);  // opening a FIFO for writing would block here until somebody read it
  // The write after the refusal must add no second log line, and its text must still be found in
  // lines().
  sink.Write("{}");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("not a regular file"), std::string::npos) << log.lines()[0];
  EXPECT_EQ(sink.lines(), std::vector<std::string>{"{}"}) << "kept in memory instead";
  std::filesystem::remove_all(file.parent_path());
}

TEST(LocalAnalyticsServices, AWriteErrorIsReportedOnceAndTheNextGoodLineStartsALineOfItsOwn) {
  const auto file = ScratchFile("analytics.jsonl");
  // In a child: a file size limit stands in for a full disk (writes past it fail with EFBIG).
  const pid_t pid = ::fork();
  // The child leaves through _exit so that it does not go on to run the remaining tests. SIGXFSZ
  // has to be ignored first: its default action would kill the process before write could return
  // EFBIG.
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    LogCapture log;
    JsonlSink sink(file);
    sink.Write("{\"a\":1}");
    // The first line takes 8 bytes with its newline, so a limit of 12 leaves room for 4 more,
    // exactly {"a" of the second object. Only the soft limit is lowered; the hard one stays
    // infinite so that the child may raise it again.
    const rlimit limit{12, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
    sink.Write("{\"a\":2222}");  // only part of it fits
    sink.Write("{\"a\":3}");
    // A failed expectation in the child would not reach the parent's test result, so the outcome
    // travels as an exit code.
    if (log.lines().size() != 1) ::_exit(11);
    const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_FSIZE, &none) != 0) ::_exit(10);
    sink.Write("{\"a\":4}");
    ::_exit(log.lines().size() == 1 ? 0 : 12);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10 rlimit, 11 log lines while failing, 12 after";
  // The object with 3 found no room at all and is lost; the newline ending the fragment is written
  // together with the next line that succeeds.
  EXPECT_EQ(ReadAll(file), "{\"a\":1}\n{\"a\"\n{\"a\":4}\n") << "the cut line is ended, not joined";
  std::filesystem::remove_all(file.parent_path());
}

TEST(LocalAnalyticsServices, SocialInitialisationCompletesOnTheFrameAfterItWasAsked) {
  World world;
  JsonlSink sink({});
  LocalSocialSdk social(sink, world);
  int completions = 0;
  // Init only asks. The callback must not run inside the call, so callers may finish their own
  // setup first.
  social.Init([&] { ++completions; });
  EXPECT_FALSE(social.IsInitialized());
  world.Frame(1.0 / 60);
  EXPECT_TRUE(social.IsInitialized());
  EXPECT_EQ(completions, 1);
  // A second frame shows that the completion was used up by the first.
  world.Frame(1.0 / 60);
  EXPECT_EQ(completions, 1);
}

TEST(LocalAnalyticsServices, ReachabilityCanBeForcedEitherWay) {
  EXPECT_EQ(LocalReachability(true).Current(), Reachability::ViaLocalAreaNetwork);
  EXPECT_EQ(LocalReachability(false).Current(), Reachability::NotReachable);
}

}  // namespace
}  // namespace crumble
