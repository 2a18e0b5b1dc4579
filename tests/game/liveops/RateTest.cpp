/*
 * Plays the rate prompt from the stored session count through to what an answer leaves behind:
 * reports, the "Rated" key, click sounds, the opened address and the panels still on screen.
 * RateWorld writes the preferences first, then builds the services and the scene and runs twelve
 * frames, so a test begins with the prompt already decided. Clicks go through the real buttons
 * found by path. The analytics services share one sink, so the order of reports across them can be
 * compared as a single list. The last test measures the layout instead of the behaviour.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "content/RateContent.h"
#include "game/core/AudioManager.h"
#include "game/core/EventManager.h"
#include "game/core/GameManager.h"
#include "game/liveops/AnalyticsManager.h"
#include "game/liveops/Rate.h"
#include "game/liveops/SocialAnalytics.h"
#include "game/liveops/StatsAnalytics.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/prefs/MemoryPrefsStore.h"
#include "platform/services/AddressOpener.h"
#include "platform/services/ApplicationIdentity.h"
#include "platform/services/LocalAnalyticsServices.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiQuery.h"

namespace crumble {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// One load of the game scene with what the prompt talks to: the store, the three reporters on the
// local services, the sound player, the address opener, and the prompt built as the game builds it.
class RateWorld {
 public:
  RateWorld(int sessions, int rated) {
    prefs = &world.AddService<PrefsStore>(std::make_unique<MemoryPrefsStore>());
    prefs->SetInt("SessionsCount", sessions);
    // With rated at 0 the key is left out altogether and not stored as 0, because the answer tests
    // check with HasKey that some buttons do not write it.
    if (rated) prefs->SetInt("Rated", rated);
    world.AddService<EngineAnalytics>(std::make_unique<LocalEngineAnalytics>(sink));
    world.AddService<AppStatistics>(std::make_unique<LocalAppStatistics>(sink));
    world.AddService<SocialSdk>(std::make_unique<LocalSocialSdk>(sink, world));
    opener = &world.AddService<AddressOpener>(std::make_unique<LoggingAddressOpener>());
    world.AddService<ApplicationIdentity>(std::make_unique<FixedApplicationIdentity>("io.github.crumble"));
    mixer = &AudioMixer::Install(world);

    world.CreateObject("EventManager").AddComponent<EventManager>();
    GameObject& analytics = world.CreateObject("Analytics");
    analytics.AddComponent<AnalyticsManager>();
    analytics.AddComponent<StatsAnalytics>();
    analytics.AddComponent<SocialAnalytics>();
    {
      World::ConstructionScope scope(world);
      GameObject& audio = world.CreateObject("Audio");
      audio.AddComponent<AudioManager>().sfxSource = HandleOf(audio.AddComponent<AudioSource>());
    }
    world.CreateObject("GameManager").AddComponent<GameManager>();
    GameObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    // The clip's name matters: Clicks() counts the sounds played under the name "click".
    rate = &content::BuildRatePrompt(world, canvas.transform(),
                                     AudioClip::FromFloat("click", 1, std::vector<float>(441, 0.25f)));
    for (int i = 0; i < 12; ++i) world.Frame(kFrame);  // past Init at 0.1 s; the social SDK is up
  }

  // Finding the object is enough, since the search passes over objects in hidden panels.
  [[nodiscard]] bool Visible(const char* path) const { return FindByPath(world, path).found(); }
  void Click(const char* path) {
    GameObject* o = FindByPath(world, path).object();
    // A failed ASSERT leaves this function but not the calling test, which goes on to its own
    // checks.
    ASSERT_NE(o, nullptr) << path << " is not on screen";
    EXPECT_TRUE(o->GetComponent<Button>()->Click()) << path;
  }
  // "engine:RateYesPressed", "social:RateYesPressed", "statistics:rate_us" — every report but the
  // social SDK's activation, in order.
  [[nodiscard]] std::vector<std::string> Reports() const {
    std::vector<std::string> out;
    for (const std::string& line : sink.lines()) {
      const auto j = nlohmann::json::parse(line);
      // The activation line has no "event" key and drops out here.
      if (j.contains("event"))
        out.push_back(j["service"].get<std::string>() + ":" + j["event"].get<std::string>());
    }
    return out;
  }
  // The parameters of every "rate_us" report as key=value, in order.
  [[nodiscard]] std::vector<std::string> RateUsParams() const {
    std::vector<std::string> out;
    for (const std::string& line : sink.lines()) {
      // Ordered: the reports' parameters are a contract in the order they were added.
      const auto j = nlohmann::ordered_json::parse(line);
      if (j.value("event", "") != "rate_us") continue;
      // dump() keeps the quotes around strings, which is why the expected values are written as
      // show_reason="..." with the quotes in them.
      for (const auto& [key, value] : j["params"].items()) out.push_back(key + "=" + value.dump());
    }
    return out;
  }
  [[nodiscard]] int Clicks() const {
    int n = 0;
    for (const PlayRecord& r : mixer->log()) n += r.clip == "click";
    return n;
  }

  // Declared before the world, so it is destroyed after the services that write to it.
  JsonlSink sink{{}};
  World world{3};
  World::Scope current_{world};  // the tests call the game between frames too
  PrefsStore* prefs = nullptr;
  AddressOpener* opener = nullptr;
  AudioMixer* mixer = nullptr;
  Rate* rate = nullptr;
};

// The session count and stored answer found at start, and whether the ask panel must then be up. A
// rated of 0 means that no answer is stored.
struct PromptCase {
  const char* name;
  int sessions;
  int rated;
  bool asked;
};
void PrintTo(const PromptCase& c, std::ostream* os) {
  *os << c.name;
}

class RatePromptTest : public ::testing::TestWithParam<PromptCase> {};

TEST_P(RatePromptTest, AsksAtEveryThirdFinishedRoundUntilRated) {
  const PromptCase& c = GetParam();
  RateWorld w(c.sessions, c.rated);
  // Counts of 3 and 6 ask, while 4 and 5 do not. Zero is a multiple of three as well but must not
  // ask, and a stored rating silences 3 and 6.
  EXPECT_EQ(w.Visible("askPanel"), c.asked);
  EXPECT_FALSE(w.Visible("ratePanel"));
  // Showing the question reports nothing by itself; reports start with the first button.
  EXPECT_TRUE(w.Reports().empty());
}

INSTANTIATE_TEST_SUITE_P(Rounds, RatePromptTest,
                         ::testing::Values(PromptCase{"FirstLaunch", 0, 0, false},
                                           PromptCase{"Third", 3, 0, true}, PromptCase{"Fourth", 4, 0, false},
                                           PromptCase{"Fifth", 5, 0, false}, PromptCase{"Sixth", 6, 0, true},
                                           PromptCase{"ThirdRated", 3, 1, false},
                                           PromptCase{"SixthRated", 6, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RatePrompt, IsNotShownBeforeTheProfileHasLoaded) {
  // The panels stay hidden until Init, 0.1 s after the scene loads.
  World world;
  world.AddService<PrefsStore>(std::make_unique<MemoryPrefsStore>()).SetInt("SessionsCount", 3);
  world.CreateObject("GameManager").AddComponent<GameManager>();
  GameObject& canvas = world.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  (void)content::BuildRatePrompt(world, canvas.transform(), nullptr);
  // Five frames are 0.083 s, short of Init at 0.1 s, and the two after the check bring the time to
  // 0.117 s. Both checks are needed: the first alone would also pass if the prompt did not come up
  // at all.
  for (int i = 0; i < 5; ++i) world.Frame(kFrame);
  EXPECT_FALSE(FindByPath(world, "askPanel").found());
  for (int i = 0; i < 2; ++i) world.Frame(kFrame);
  EXPECT_TRUE(FindByPath(world, "askPanel").found());
}

// One path through the prompt: the buttons pressed in order, then everything that must be true
// afterwards. clickSounds counts the whole path, so Yes followed by Rate gives 2. An empty opened
// list means that no address was asked for.
struct AnswerCase {
  const char* name;
  int sessions;
  std::vector<const char*> clicks;
  std::vector<std::string> reports;
  std::vector<std::string> rateUs;
  int ratedAfter;
  int clickSounds;
  std::vector<std::string> opened;
  bool ratePanelAfter;
};
void PrintTo(const AnswerCase& c, std::ostream* os) {
  *os << c.name;
}

class RateAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(RateAnswerTest, ReportsStoresAndClosesAsTheButtonSays) {
  const AnswerCase& c = GetParam();
  RateWorld w(c.sessions, 0);
  ASSERT_TRUE(w.Visible("askPanel"));
  // The second button of a path lies on the rate panel, which appears only once Yes is pressed, so
  // the order of clicks matters.
  for (const char* path : c.clicks) w.Click(path);
  EXPECT_EQ(w.Reports(), c.reports);
  EXPECT_EQ(w.RateUsParams(), c.rateUs);
  // A missing key reads as 0, so this line alone cannot tell "not written" from "written as 0";
  // the HasKey check below can.
  EXPECT_EQ(w.prefs->GetInt("Rated"), c.ratedAfter);
  EXPECT_EQ(w.prefs->HasKey("Rated"), c.ratedAfter != 0) << "No and Later must not write the key";
  EXPECT_EQ(w.Clicks(), c.clickSounds);
  EXPECT_EQ(static_cast<LoggingAddressOpener*>(w.opener)->requested(), c.opened);
  // The ask panel is gone after any of these answers. The rate panel stays up just in the case
  // that stops after Yes.
  EXPECT_FALSE(w.Visible("askPanel"));
  EXPECT_EQ(w.Visible("ratePanel"), c.ratePanelAfter);
}

// Yes reaches the engine and social services but not the statistics, as rate_us is sent with a
// final answer. It is also what the bare Yes case and the disabled prompt test expect in full.
const std::vector<std::string> kYes = {"engine:AskRatePressed_YES", "social:AskRatePressed_YES"};

// Puts the reports of the second button after those of Yes, for the paths that go through both
// panels.
std::vector<std::string> YesThen(std::vector<std::string> more) {
  std::vector<std::string> all = kYes;
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

// The cases cover the one answer on the first panel that ends the prompt, the one that leads on,
// and the three answers on the second panel. The last case repeats No at 12 sessions to show that
// the count in show_reason comes from the store and is not fixed text.
INSTANTIATE_TEST_SUITE_P(
    Buttons, RateAnswerTest,
    ::testing::Values(
        AnswerCase{"No",
                   3,
                   {"noButton"},
                   {"engine:AskRatePressed_NO", "social:AskRatePressed_NO", "statistics:rate_us"},
                   {R"(show_reason="3th session")", R"(rate_result="don't like")"},
                   0,
                   1,
                   {},
                   false},
        AnswerCase{"Yes", 3, {"yesButton"}, kYes, {}, 0, 1, {}, true},
        AnswerCase{"Rate",
                   3,
                   {"yesButton", "rateButton"},
                   YesThen({"engine:RateYesPressed", "social:RateYesPressed", "statistics:rate_us"}),
                   {R"(show_reason="3th session")", R"(rate_result="rated")"},
                   1,
                   2,
                   {"market://details?id=io.github.crumble"},
                   false},
        // Never stops the asking but reports itself as Later, with no click sound.
        AnswerCase{"Never",
                   3,
                   {"yesButton", "neverButton"},
                   YesThen({"engine:RateLaterPressed", "social:RateLaterPressed", "statistics:rate_us"}),
                   {R"(show_reason="3th session")", R"(rate_result="later")"},
                   1,
                   1,
                   {},
                   false},
        // Later asks again three rounds on but reports itself as Never, with no click sound.
        AnswerCase{"Later",
                   3,
                   {"yesButton", "laterButton"},
                   YesThen({"engine:RateNeverPressed", "social:RateNeverPressed", "statistics:rate_us"}),
                   {R"(show_reason="3th session")", R"(rate_result="never")"},
                   0,
                   1,
                   {},
                   false},
        AnswerCase{"NoAtTwelve",
                   12,
                   {"noButton"},
                   {"engine:AskRatePressed_NO", "social:AskRatePressed_NO", "statistics:rate_us"},
                   {R"(show_reason="12th session")", R"(rate_result="don't like")"},
                   0,
                   1,
                   {},
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RatePrompt, TheStoreAddressIsLoggedHeadless) {
  // Created before the world, so lines logged while the scene is built are captured too.
  LogCapture log;
  RateWorld w(3, 0);
  w.Click("yesButton");
  w.Click("rateButton");
  EXPECT_TRUE(log.Contains("open market://details?id=io.github.crumble"));
}

TEST(RatePrompt, ADisabledPromptHearsNoButton) {
  RateWorld w(3, 0);
  w.rate->SetEnabled(false);
  // The button itself still works and accepts the click, which Click checks. What is missing is
  // the prompt listening to it, so the panel stays and nothing is reported.
  w.Click("yesButton");
  EXPECT_TRUE(w.Reports().empty());
  EXPECT_TRUE(w.Visible("askPanel"));
  w.rate->SetEnabled(true);
  w.Click("yesButton");
  // If disabling left the old subscription in place, enabling would add a second one and each
  // press would be reported twice, giving four lines instead of two.
  EXPECT_EQ(w.Reports(), kYes) << "enabling again listens once, not twice";
}

TEST(RatePrompt, EveryButtonSitsInsideItsCardOnAPortraitScreenWithoutOverlapping) {
  RateWorld w(0, 0);
  // At 0 sessions neither panel is up. Both are switched on by hand, because the search by path
  // does not find parts of a hidden panel and their rectangles could not be measured.
  w.rate->askPanel->SetActive(true);
  w.rate->ratePanel->SetActive(true);
  const Vec2 screen{540.0f, 960.0f};
  const auto rectOf = [&](const char* path) {
    GameObject* o = FindByPath(w.world, path).object();
    EXPECT_NE(o, nullptr) << path;
    // ASSERT cannot be used in a lambda that returns a value, so a missing object records a
    // failure and yields an empty rectangle instead of a null access.
    return o ? o->GetComponent<RectTransform>()->WorldRect(screen) : Rect{};
  };
  const auto inside = [](const Rect& inner, const Rect& outer) {
    // Touching edges still count as inside, so a part may fill its card to the border.
    return inner.min().x >= outer.min().x && inner.min().y >= outer.min().y &&
           inner.max().x <= outer.max().x && inner.max().y <= outer.max().y;
  };
  const auto overlap = [](const Rect& a, const Rect& b) {
    // Strict comparisons let neighbours share an edge: spans of 0 to 100 and 100 to 200 do not
    // overlap, because 100 < 100 is false.
    return a.min().x < b.max().x && b.min().x < a.max().x && a.min().y < b.max().y && b.min().y < a.max().y;
  };
  const Rect whole{{0.0f, 0.0f}, screen};
  const std::vector<std::pair<const char*, std::vector<const char*>>> cards = {
      {"askCard", {"askTitle", "yesButton", "noButton"}},
      {"rateCard", {"rateTitle", "rateText", "rateButton", "laterButton", "neverButton"}}};
  for (const auto& [card, parts] : cards) {
    const Rect cardRect = rectOf(card);
    EXPECT_TRUE(inside(cardRect, whole)) << card;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      EXPECT_TRUE(inside(rectOf(parts[i]), cardRect)) << parts[i];
      // Starting at i + 1 compares a pair once and a part not with itself: 3 pairs on the ask card
      // and 10 on the rate card.
      for (std::size_t k = i + 1; k < parts.size(); ++k)
        EXPECT_FALSE(overlap(rectOf(parts[i]), rectOf(parts[k]))) << parts[i] << " and " << parts[k];
    }
  }
}

}  // namespace
}  // namespace crumble
