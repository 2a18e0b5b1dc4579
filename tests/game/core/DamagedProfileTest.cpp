// A profile the game did not write itself: every odd stored value plays on with a sound value and one
// log line, the label and the menu show something readable, and nothing is written back to the store.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "game/arena/Name.h"
#include "game/arena/PlayerController.h"
#include "game/core/GameManager.h"
#include "game/screens/Menu.h"
#include "platform/engine/Log.h"
#include "platform/ui/InputField.h"
#include "platform/ui/WorldLabel.h"
#include "support/GameFixture.h"

namespace crumble {
namespace {

using Stored = std::variant<int, std::string>;

// Tests put values into the store first and then call LoadToMenu, because the profile is read
// while the round loads. The helpers then look at the result in separate places: the log, the
// label over the player and the placeholder of the menu's input field.
struct DamagedProfileTest : testing::GameFixture {
  void Store(const std::string& key, const Stored& value) {
    if (const int* i = std::get_if<int>(&value))
      prefs().SetInt(key, *i);
    else
      prefs().SetString(key, std::get<std::string>(value));
  }
  // Loads the round and waits for the menu to label the player (0.5 s).
  void LoadToMenu() {
    Load();
    // The extra 0.1 s takes the check past the moment of labelling.
    Seconds(0.6);
  }
  // Keeps the lines that begin with "profile:", so other log output does not disturb the counts.
  // Searching backwards from position 0 can match only at the start of the line.
  [[nodiscard]] std::vector<std::string> ProfileLines() const {
    std::vector<std::string> out;
    for (const std::string& line : log.lines())
      if (line.rfind("profile:", 0) == 0) out.push_back(line);
    return out;
  }
  // A missing player or label comes back as a marker text, so the comparison in the test fails
  // with a message that tells which of them was absent.
  [[nodiscard]] std::string LabelText() const {
    GameObject* player = world.FindWithTag("Player");
    if (!player) return "<no player>";
    Name* name = player->GetComponent<PlayerController>()->charName.get();
    return name && name->nameText ? name->nameText->text : "<no label>";
  }
  [[nodiscard]] std::string Placeholder() const {
    const Menu* menu = world.FindObjectOfType<Menu>();
    const InputField* field = menu ? menu->playerPlaceholderText.get() : nullptr;
    return field ? field->placeholder : "<no field>";
  }

  // Built with the fixture, before a test body calls Load, so lines written while the profile is
  // read are caught.
  LogCapture log;
};

// ---- the name

struct NameCase {
  // Also becomes the suffix of the test's name, so it has to be unique in the suite and made of
  // letters and digits.
  const char* what;
  std::string stored;
  std::string shown;
  const char* logged;  // part of the one log line
};

// GoogleTest calls this to print a parameter; giving just the label keeps a 100000-byte name out
// of the test output.
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.what;
}

std::string Repeat(char c, std::size_t n) {
  return std::string(n, c);
}

class StoredName : public DamagedProfileTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(StoredName, IsShownReadablyWithOneLineAndStaysStored) {
  const NameCase& c = GetParam();
  // A good value beside the damaged name, to show that one bad key does not stop the others from
  // loading.
  Store("Money", 250);
  Store("PlayerName", c.stored);
  LoadToMenu();

  EXPECT_EQ(GameManager::Instance->PlayerName(), c.shown);
  EXPECT_EQ(LabelText(), c.shown);
  EXPECT_EQ(Placeholder(), c.shown);
  const std::vector<std::string> lines = ProfileLines();
  // Stops the test here on a wrong count, since the checks below index the first line.
  ASSERT_EQ(lines.size(), 1u) << c.what;
  EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
  // The long cases store up to 100000 bytes, so a line that quoted the whole value would break
  // this limit.
  EXPECT_LT(lines[0].size(), 300u) << "the log line stays one readable line";
  EXPECT_EQ(lines[0].find('\n'), std::string::npos);
  EXPECT_EQ(prefs().GetString("PlayerName"), c.stored) << "the stored name is left alone";
  EXPECT_EQ(GameManager::Instance->Money(), 250) << "the other keys still load";
}

// Long names are cut to kNameCodePoints code points and get an ellipsis, the bytes E2 80 A6. Each
// ill-formed byte turns into U+FFFD, the bytes EF BF BD, so the three-byte surrogate yields three
// of them. Control characters are dropped: the newline, tab, escape and delete vanish and
// "Ada[31m" remains. If nothing is left, "Player" is shown. Literals are broken before an "a"
// because a hex escape would otherwise swallow it as another digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredName,
    ::testing::Values(NameCase{"Long", Repeat('a', 100000),
                               Repeat('a', GameManager::kNameCodePoints) + "\xE2\x80\xA6", "too long"},
                      NameCase{"LongMultibyte",
                               [] {
                                 std::string s;
                                 // Two bytes per character, 40000 in all, so a cut that counted
                                 // bytes would give a different length from the expected name.
                                 for (int i = 0; i < 20000; ++i) s += "\xC3\xBC";  // ü
                                 return s;
                               }(),
                               [] {
                                 std::string s;
                                 for (int i = 0; i < GameManager::kNameCodePoints; ++i) s += "\xC3\xBC";
                                 return s + "\xE2\x80\xA6";
                               }(),
                               "too long"},
                      NameCase{"InvalidUtf8",
                               "Ad\xFF"
                               "a\xC3",
                               "Ad\xEF\xBF\xBD"
                               "a\xEF\xBF\xBD",
                               "not valid UTF-8"},
                      NameCase{"Overlong",
                               "\xC0\xAF"
                               "x",
                               "\xEF\xBF\xBD\xEF\xBF\xBD"
                               "x",
                               "not valid UTF-8"},
                      NameCase{"Surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
                               "not valid UTF-8"},
                      NameCase{"ControlCharacters", "Ad\na\t\x1B[31m\x7F", "Ada[31m", "control characters"},
                      NameCase{"OnlyControlCharacters", "\r\n\x01", "Player", "control characters"},
                      NameCase{"Empty", "", "Player", "empty"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(DamagedProfileTest, AGoodNameIsShownAsStoredWithoutALogLine) {
  // The text is 17 bytes long, as ü takes two and the snowman three, so counting bytes instead of
  // code points would give three too many.
  Store("PlayerName", "Z\xC3\xBCrich \xE2\x98\x83 abcde");  // 14 code points exactly
  LoadToMenu();
  EXPECT_EQ(LabelText(), "Z\xC3\xBCrich \xE2\x98\x83 abcde");
  EXPECT_TRUE(ProfileLines().empty());
}

TEST_F(DamagedProfileTest, ANameStoredAsAnIntegerShowsThePlayerDefault) {
  Store("PlayerName", 42);
  LoadToMenu();
  EXPECT_EQ(LabelText(), "Player");
  ASSERT_EQ(ProfileLines().size(), 1u);
  // The fallback of -1 would come back if the integer had been removed or replaced by text.
  EXPECT_EQ(prefs().GetInt("PlayerName", -1), 42);
}

TEST_F(DamagedProfileTest, TheStoredLongNameIsReplacedOnlyWhenThePlayerTypesOne) {
  Store("PlayerName", Repeat('x', 100000));
  LoadToMenu();
  // These two calls write their own keys; neither may carry the shortened name from memory back
  // into the store.
  GameManager::Instance->AddMoney(100);
  GameManager::Instance->ToggleSound();
  EXPECT_EQ(prefs().GetString("PlayerName").size(), 100000u) << "other profile writes leave it alone";
  GameManager::Instance->SavePlayerName("Bea");
  EXPECT_EQ(prefs().GetString("PlayerName"), "Bea");
  EXPECT_EQ(GameManager::Instance->PlayerName(), "Bea");
}

// ---- integers

struct IntCase {
  const char* what;
  const char* key;
  std::string stored;
  // What GameManager should report after loading; values other than the damaged one stay at the
  // 300, 9 and 12 that the test stores.
  int money, rank, sessions;
  bool soundsOn, namesOn;
};

void PrintTo(const IntCase& c, std::ostream* os) {
  *os << c.what;
}

class StoredText : public DamagedProfileTest, public ::testing::WithParamInterface<IntCase> {};

TEST_P(StoredText, WhereAnIntegerBelongsReadsSoundlyWithOneLineAndStaysStored) {
  const IntCase& c = GetParam();
  Store("Money", 300);
  Store("Rank", 9);
  Store("SessionsCount", 12);
  Store("PlayerName", "Ada");
  // Must come after the good values, as it overwrites one of them and leaves exactly one damaged
  // key.
  Store(c.key, c.stored);
  LoadToMenu();

  const GameManager& gm = *GameManager::Instance;
  EXPECT_EQ(gm.Money(), c.money);
  EXPECT_EQ(gm.Rank(), c.rank);
  EXPECT_EQ(gm.SessionsCount(), c.sessions);
  EXPECT_EQ(gm.SoundsOn(), c.soundsOn);
  EXPECT_EQ(gm.NamesOn(), c.namesOn);
  EXPECT_EQ(gm.PlayerName(), "Ada");
  const std::vector<std::string> lines = ProfileLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(c.key), std::string::npos) << lines[0];
  // Holds even for "450", which is read as a number but stays in the store as text.
  EXPECT_EQ(prefs().GetString(c.key), c.stored) << "kept until the game next writes that key";
}

// Text that is a whole decimal number is used, so "450" gives 450, yet it still costs a log line.
// "12.5", words, empty text and 99999999999, which is beyond a 32-bit int, all give 0. An
// unreadable switch falls back to on, so the word "off" under SoundsOn leaves the sound on.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredText,
    ::testing::Values(IntCase{"MoneyWord", "Money", "lots", 0, 9, 12, true, true},
                      IntCase{"MoneyDecimalText", "Money", "450", 450, 9, 12, true, true},
                      IntCase{"MoneyFraction", "Money", "12.5", 0, 9, 12, true, true},
                      IntCase{"MoneyOverflow", "Money", "99999999999", 0, 9, 12, true, true},
                      IntCase{"RankEmpty", "Rank", "", 300, 0, 12, true, true},
                      IntCase{"SessionsWord", "SessionsCount", "x", 300, 9, 0, true, true},
                      IntCase{"SoundsOnWord", "SoundsOn", "off", 300, 9, 12, true, true},
                      IntCase{"NamesOnWord", "NamesOn", "on", 300, 9, 12, true, true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(DamagedProfileTest, AWellFormedProfileLogsNothing) {
  Store("Money", 300);
  Store("Rank", 9);
  // The two switches are stored in opposite senses: 1 under SoundsOn and 0 under NamesOn both mean
  // off, which is why both checks below expect false.
  Store("SoundsOn", 1);
  Store("NamesOn", 0);
  Store("PlayerName", "Ada");
  LoadToMenu();
  EXPECT_TRUE(ProfileLines().empty());
  EXPECT_FALSE(GameManager::Instance->SoundsOn());
  EXPECT_FALSE(GameManager::Instance->NamesOn());
}

}  // namespace
}  // namespace crumble
