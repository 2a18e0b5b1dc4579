// Every screen in every window, through the real program and its script driver: at each window size
// the rate prompt, the calendar, the shop (in both layouts) with its NEW SKIN card, the menu and the
// lose panel show their buttons wholly on screen, and Escape closes each panel in turn; Enter presses
// the menu's PLAY and the lose panel's CONTINUE. Then the rate prompt's manners: answered, it is not
// asked again before another round has finished, and it never opens over an advert.
#include <gtest/gtest.h>

#include <string>

#include "RunCrumble.h"

namespace crumble::testing {
namespace {

constexpr const char* kNow = "2026-05-01T10:00:00Z";

struct Window {
  const char* size;
  bool grid;  // the grid shop ("shopLayout": "grid") instead of the strip
};

void PrintTo(const Window& c, std::ostream* os) {
  *os << c.size << (c.grid ? " grid shop" : " strip shop");
}

std::string PrintWindow(const ::testing::TestParamInfo<Window>& info) {
  return std::string(info.param.size) + (info.param.grid ? "Grid" : "Strip");
}

// A copy of the game's data whose catalogue asks for the grid shop.
void WriteGridData(const std::filesystem::path& to) {
  const std::filesystem::path from = std::filesystem::path(CRUMBLE_SOURCE_DIR) / "data";
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
  auto catalogue = nlohmann::ordered_json::parse(ReadFile(to / "catalogue.json"));
  catalogue["shopLayout"] = "grid";
  WriteFile(to / "catalogue.json", catalogue.dump(2));
}

std::string ShopScript(bool grid) {
  const std::string shop = grid ? "SkinsPanel" : "SkinsPanelHorizontal";
  std::string s = "click skinsButton\nwait 0.5\n";
  for (const char* b : {"closeButton", "randomSkinButton", "getMoneyButton"})
    s += "expect-on-screen " + shop + "/" + b + "\n";
  if (grid)
    s += "expect-on-screen skinItems0/useButton\nexpect-on-screen skinItems19/buyButton\n";
  else
    s += "expect-on-screen scrollLeftButton\nexpect-on-screen scrollRightButton\nexpect-on-screen "
         "skinItems0\n";
  // The strip sells a random skin for 500; the grid's FREE SKIN plays a video first (5 s).
  s += "click randomSkinButton\nwait " + std::string(grid ? "6.5" : "0.2") + "\n";
  s += "expect-on-screen niceButton\nexpect-drawn randomSkinImg\n";
  s += "key Escape\nexpect-hidden randomSkinPanel\nexpect-visible " + shop + "/panel\n";
  s += "key Escape\nexpect-hidden " + shop + "/panel\n";
  return s;
}

class ScreensFit : public ::testing::TestWithParam<Window> {};

TEST_P(ScreensFit, EveryPanelsButtonsLieOnScreenAndEscapeClosesEachPanel) {
  TempDir save("fit");
  WritePrefs(save.path(), {{"SessionsCount", std::int64_t{3}}, {"Money", std::int64_t{1000}}});
  std::vector<std::string> args = {"--headless",        "--now", kNow,     "--ad-fill", "1",
                                   "--ad-latency",      "0",     "--seed", "3",         "--save-dir",
                                   save.path().string()};
  if (GetParam().grid) {
    WriteGridData(save.path() / "data");
    args.insert(args.end(), {"--data-dir", (save.path() / "data").string()});
  }
  const std::filesystem::path script = save.path() / "fit.script";
  WriteFile(script,
            "size " + std::string(GetParam().size) +
                "\n"
                "wait 0.5\n"
                // The third finished round: the rate prompt asks first.
                "expect-on-screen yesButton\nexpect-on-screen noButton\nexpect-drawn askTitle\n"
                "click yesButton\n"
                "expect-on-screen rateButton\nexpect-on-screen laterButton\nexpect-on-screen neverButton\n"
                "key Escape\nexpect-hidden ratePanel\n"
                // The calendar, with day one on offer.
                "click dailyRewardButton\n"
                "expect-on-screen DailyRewards/card/title\nexpect-on-screen DailyRewards/closeButton\n"
                "expect-on-screen DailyRewards/claimButton\nexpect-on-screen rewards0\n"
                "expect-on-screen rewards6\nexpect-drawn DailyRewards/offer/amountText\n"
                "key Escape\nexpect-hidden DailyRewards/panel\n" +
                ShopScript(GetParam().grid) +
                // The menu; Enter is PLAY.
                "expect-on-screen startButton\nexpect-on-screen playerNameText\n"
                "expect-on-screen skinsButton\nexpect-on-screen dailyRewardButton\n"
                "expect-on-screen toggleSoundButton\nexpect-on-screen moneyText\n"
                "key Escape\nexpect-visible startButton\n"
                "key Enter\nwait 5\nexpect-on-screen botsCountText\n"
                // Off the edge: the lose panel; Escape leaves it be, Enter continues.
                "steer 1 0\nwait 15\n"
                "expect-on-screen Loose/continueBtn\nexpect-on-screen Loose/x3RewardBtn\n"
                "expect-on-screen Loose/card\n"
                "key Escape\nexpect-visible Loose/panel\n"
                "key Enter\nwait 8\nexpect-visible startButton\nquit\n");
  args.insert(args.end(), {"--script", script.string()});
  const RunResult run = RunCrumble(args);
  EXPECT_EQ(run.exitCode, 0) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreensFit,
                         ::testing::Values(Window{"540x960", false}, Window{"540x960", true},
                                           Window{"720x1280", false}, Window{"1280x720", false},
                                           Window{"1280x720", true}, Window{"1920x1080", false},
                                           Window{"1920x1080", true}, Window{"2560x1440", false},
                                           Window{"2560x1440", true}, Window{"800x600", false},
                                           Window{"800x600", true}, Window{"1440x2560", true}),
                         PrintWindow);

// A run from a profile of `sessions` finished rounds with `script`; returns the run.
RunResult RunRate(const TempDir& save, std::int64_t sessions, const std::string& script) {
  WritePrefs(save.path(), {{"SessionsCount", sessions}});
  WriteFile(save.path() / "rate.script", script);
  return RunCrumble({"--headless", "--now", kNow, "--ad-fill", "1", "--ad-latency", "0", "--seed", "3",
                     "--script", (save.path() / "rate.script").string(), "--save-dir", save.path().string()});
}

TEST(RatePromptManners, AnAnsweredPromptWaitsForAnotherFinishedRound) {
  // No, Later and Back each answer; a reload at the same count (the arena switch's) does not ask.
  for (const char* answer : {"click noButton", "click yesButton\nclick laterButton", "key Back"}) {
    TempDir save("rate-again");
    const RunResult run = RunRate(save, 3,
                                  "wait 0.5\nexpect-visible askPanel\n" + std::string(answer) +
                                      "\nexpect-hidden askPanel\nexpect-hidden ratePanel\n"
                                      "click arenaButton\nwait 2\nexpect-hidden askPanel\nquit\n");
    EXPECT_EQ(run.exitCode, 0) << answer << "\n" << run.err;
  }
}

TEST(RatePromptManners, TheSixthRoundAsksAgainAfterAnAnswerAtTheThird) {
  TempDir save("rate-sixth");
  ASSERT_EQ(RunRate(save, 3, "wait 0.5\nclick noButton\nquit\n").exitCode, 0);
  auto prefs = ReadPrefs(save.path());
  EXPECT_EQ(IntPref(prefs, "RateAnsweredAt"), 3);
  const RunResult run = RunRate(save, 6, "wait 0.5\nexpect-visible askPanel\nquit\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
}

TEST(RatePromptManners, ThePromptWaitsUntilTheInterstitialHasGone) {
  // The second finished round's continue shows an interstitial (5 s) and reloads 1 s later with
  // three rounds finished: the prompt stays away while the advert shows and a second after it.
  TempDir save("rate-ad");
  const RunResult run = RunRate(save, 2,
                                "wait 0.5\nexpect-hidden askPanel\nclick startButton\nwait 5\nsteer 1 0\n"
                                "wait 15\nclick Loose/continueBtn\nwait 1.5\n"
                                "expect-visible startButton\nexpect-hidden askPanel\n"
                                "wait 3\nexpect-hidden askPanel\nwait 2.5\nexpect-visible askPanel\nquit\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
}

}  // namespace
}  // namespace crumble::testing
