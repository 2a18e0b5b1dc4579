// DailyRewards: the seven-day login calendar. The first moment the player opens the game in a cycle is
// stored; one reward becomes claimable per full 24 hours since then, claimed strictly in order, one per
// claim. Availability is worked out once per game-scene load (when the component first becomes
// active): reward k ≥ 1 is on offer when more than k × 24 h have passed and k rewards are claimed;
// reward 0 as soon as a cycle starts. A claim made at a load more than 6 × 24 h after the first-login
// moment ends the cycle, so catching up goes one day per load and a late cycle is cut short; the next
// load starts a new cycle with reward 0 on offer at once.
//
// Store keys: "DailyReward" (integer, rewards claimed in the cycle, the next reward's index) and
// "PlayerLoginDateTime" (the first-login moment in the Clock's text form, "" = no cycle).
// Nothing stored can lock the calendar: a moment that cannot be read or lies later than now (the
// clock was set forward, then back), or a claimed count outside 0 to 6, starts a new cycle at once,
// with one log line saying so.
// Time comes from the Clock service (UTC; `--now` sets it); a day is exactly 24 hours.
// Skin days are granted by the horizontal shop when the scene has one, else by the grid shop; a
// skin day with every skin owned grants nothing and still counts.
// Heard: OPEN_DAILY_REWARD (while enabled). Raised: CLOSE_DAILY_REWARD. A scene singleton: `instance`.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/progression/Reward.h"
#include "game/progression/Skin.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/services/Clock.h"

namespace crumble {

class AudioClip;
class Button;
class Image;
class Text;

// What one day of the calendar gives: money, or a random skin of a rarity.
struct DailyGift {
  std::int32_t money = 0;
  std::optional<SkinType> skin;
};

class DailyRewards : public Component {
 public:
  static constexpr int kDays = 7;
  static constexpr auto kDay = std::chrono::hours(24);

  static inline WorldInstance<DailyRewards> instance;

  // ---- settings
  Handle<Button> claimButton;  // not interactable in the scene
  Handle<Text> claimText;      // its caption: CLAIM, CLAIMED (this visit) or TOMORROW; may be none
  Handle<Button> closeButton;
  Handle<GameObject> panel;             // hidden in the scene
  std::vector<Handle<Reward>> rewards;  // the seven day cells, day one first
  Handle<Image> rewardsImg;
  Handle<Text> amountText;
  Handle<Text> skinOrCashText;
  std::shared_ptr<AudioClip> buttonSfx;
  // The reward of each day, by the count claimed so far; a count past its end grants nothing.
  std::vector<DailyGift> gifts = StandardGifts();

  // ---- state
  UtcTime loginDateTime{};  // now, taken once at scene load
  std::int32_t claimedAmount = 0;
  std::vector<UtcTime> sevenDates;    // first-login moment + 1 … 6 days
  std::int32_t rewardDayCounter = 0;  // how many of sevenDates lie strictly before loginDateTime
  bool rewardAvailable = false;

  [[nodiscard]] bool IsRewardAvailable() const noexcept { return rewardAvailable; }

  void OpenPanel();
  void ClosePanel();
  void ClaimReward();

  // 100 money, Uncommon skin, 300, Rare skin, 500, 750, Epic skin.
  [[nodiscard]] static std::vector<DailyGift> StandardGifts();

  void Awake() override { instance = HandleOf(this); }
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  void PlayerLoginInfo();
  void CheckSevenDayLogin();
  void CheckDailyReward();
  void SelectedDay(int day);
  void ResetVariables();
  void StartCycle();
  // Logs why, sets the claimed count back to 0 and starts a new cycle.
  void StartCycleAfter(const std::string& what);
  void Grant(const DailyGift& gift);
  void PlayClick() const;
  // The look of what is claimed: the claimed days' cells, and the claim button's caption.
  void ShowClaims();
};

}  // namespace crumble
