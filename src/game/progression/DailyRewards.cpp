/*
 * Runs the login calendar from two stored values, the first-login moment and the number of claims.
 * Start reads both once, turns the moment into six later unlock moments, counts how many have
 * passed, and offers the reward whose index equals the claim count unless that count is ahead.
 * ClaimReward then pays it, stores the raised count and, when six moments had passed at load,
 * clears the stored cycle. The steps of Start hand results on through loginDateTime,
 * claimedAmount, sevenDates and rewardDayCounter, so their order matters.
 */
#include "game/progression/DailyRewards.h"

#include <algorithm>
#include <string>

#include "game/core/AudioManager.h"
#include "game/core/EventManager.h"
#include "game/core/GameManager.h"
#include "game/progression/SkinsPanel.h"
#include "game/progression/SkinsPanelHorizontal.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace crumble {
namespace {
constexpr const char* kClaimedKey = "DailyReward";
constexpr const char* kLoginKey = "PlayerLoginDateTime";
// A claim at a load after this many of the six later moments ends the cycle.
constexpr std::int32_t kLastDay = 6;

void SetInteractable(const Handle<Button>& button, bool interactable) {
  if (Button* b = button.get()) b->interactable = interactable;
}
void SetText(const Handle<Text>& label, const std::string& text) {
  if (Text* t = label.get()) t->text = text;
}
}  // namespace

std::vector<DailyGift> DailyRewards::StandardGifts() {
  return {{100, std::nullopt}, {0, SkinType::Uncommon}, {300, std::nullopt}, {0, SkinType::Rare},
          {500, std::nullopt}, {750, std::nullopt},     {0, SkinType::Epic}};
}

// ============================================================================ hooks

void DailyRewards::OnEnable() {
  EventManager::Subscribe(EventKind::OPEN_DAILY_REWARD, *this, &DailyRewards::OpenPanel);
}

void DailyRewards::OnDisable() {
  EventManager::Unsubscribe(EventKind::OPEN_DAILY_REWARD, *this, &DailyRewards::OpenPanel);
}

void DailyRewards::Start() {
  // The steps below dereference both services without a check of their own, so this return has to
  // come first. The claim button then keeps its scene state.
  if (!world().Service<Clock>() || !world().Service<PrefsStore>()) {
    Log("DailyRewards: no clock or preference store; no reward is offered in this scene");
    return;
  }
  PlayerLoginInfo();
  CheckSevenDayLogin();
  CheckDailyReward();
  ShowClaims();
}

// ============================================================================ the check at scene load

void DailyRewards::PlayerLoginInfo() {
  // The time is read once and kept for the whole visit: a game left running past a 24-hour mark
  // unlocks nothing until a later load.
  loginDateTime = world().Service<Clock>()->UtcNow();
  claimedAmount = world().Service<PrefsStore>()->GetInt(kClaimedKey);
}

void DailyRewards::CheckSevenDayLogin() {
  PrefsStore& prefs = *world().Service<PrefsStore>();
  const std::string stored = prefs.GetString(kLoginKey);
  // Nothing stored may lock the calendar: a count past the table, or a first moment that cannot be
  // read or lies ahead of now (the clock was set forward, then back), begins again at day one.
  if (claimedAmount < 0 || claimedAmount > kLastDay) {
    StartCycleAfter("the stored count of claimed rewards " + std::to_string(claimedAmount) +
                    " is outside 0 to 6");
    return;
  }
  if (stored.empty()) {
    StartCycle();
    return;
  }
  const std::optional<UtcTime> first = ParseUtc(stored);
  if (!first) {
    StartCycleAfter("the stored first-login moment " + QuoteForLog(stored) + " cannot be read");
    return;
  }
  if (*first > loginDateTime) {
    StartCycleAfter("the stored first-login moment " + QuoteForLog(stored) + " is later than now (" +
                    FormatUtc(loginDateTime) + ")");
    return;
  }
  // The moments lie 24, 48 and so on up to 144 hours after the first login. The branches that
  // start a cycle return before this line, so sevenDates stays empty and CheckDailyReward counts
  // 0.
  for (int day = 1; day <= kLastDay; ++day) sevenDates.push_back(*first + day * kDay);
}

// The count is zeroed in memory as well as in the store because CheckDailyReward runs next: a
// leftover 5 against a counter of 0 would look ahead of the calendar, and reward 0 would not be
// put on display.
void DailyRewards::StartCycleAfter(const std::string& what) {
  Log("DailyRewards: " + what + "; a new cycle starts");
  world().Service<PrefsStore>()->SetInt(kClaimedKey, 0);
  claimedAmount = 0;
  StartCycle();
}

void DailyRewards::StartCycle() {
  world().Service<PrefsStore>()->SetString(kLoginKey, FormatUtc(loginDateTime));
  SetInteractable(claimButton, true);
  rewardAvailable = true;
}

void DailyRewards::CheckDailyReward() {
  rewardDayCounter = 0;
  // The comparison is strict, so a load exactly 24 hours after the first login still counts 0. At
  // 50 hours the moments at 24 and 48 have passed and the counter is 2: counts of 0, 1 or 2 claims
  // get an offer, while 3 means waiting.
  for (const UtcTime d : sevenDates)
    if (loginDateTime > d) ++rewardDayCounter;
  if (claimedAmount > rewardDayCounter) return;  // the panel keeps its scene look
  Log("Claimable");
  SelectedDay(claimedAmount);
  SetInteractable(claimButton, true);
  rewardAvailable = true;
}

void DailyRewards::SelectedDay(int day) {
  // The index is the claim count. Without a matching cell the pictures and captions stay as they
  // are, but CheckDailyReward still enables the button, so the reward can be claimed.
  if (day < 0 || static_cast<std::size_t>(day) >= rewards.size()) return;
  const Reward* cell = rewards[static_cast<std::size_t>(day)].get();
  if (!cell) return;
  if (auto* own = cell->gameObject().GetComponent<Image>()) own->sprite = cell->selectedSprite;
  if (Image* big = rewardsImg.get()) big->sprite = cell->daySprite;
  SetText(amountText, cell->amount);
  SetText(skinOrCashText, cell->skinOrCash);
}

// ============================================================================ panel and claim

void DailyRewards::PlayClick() const {
  if (AudioManager::Instance) AudioManager::Instance->PlaySfx(buttonSfx, 1.0f);
}

void DailyRewards::OpenPanel() {
  SetShown(panel, true);
  PlayClick();
}

void DailyRewards::ClosePanel() {
  SetShown(panel, false);
  PlayClick();
  if (EventManager::Instance) EventManager::Instance->TriggerEvent(EventKind::CLOSE_DAILY_REWARD);
}

void DailyRewards::Grant(const DailyGift& gift) {
  // The skin decides the kind of gift: when it is set, the money field is not read. If the manager
  // or shop that should pay is absent, nothing is granted, yet ClaimReward still counts the day.
  if (!gift.skin) {
    if (GameManager::Instance) GameManager::Instance->AddMoney(gift.money);
    return;
  }
  // The horizontal shop grants skin days; a scene carrying only the grid shop grants them there.
  if (SkinsPanelHorizontal::Instance) {
    SkinsPanelHorizontal::Instance->GiveRandomSkin(*gift.skin);
  } else if (SkinsPanel::Instance) {
    SkinsPanel::Instance->GiveRandomSkin(*gift.skin);
  } else {
    Log("DailyRewards: no skins shop in this scene; the skin day grants nothing");
  }
}

void DailyRewards::ClaimReward() {
  // The count before the increment is the index: with 2 rewards claimed, the standard table pays
  // gifts[2], 300 money, and the count becomes 3.
  if (claimedAmount >= 0 && static_cast<std::size_t>(claimedAmount) < gifts.size())
    Grant(gifts[static_cast<std::size_t>(claimedAmount)]);
  ++claimedAmount;
  if (PrefsStore* prefs = world().Service<PrefsStore>()) prefs->SetInt(kClaimedKey, claimedAmount);
  SetInteractable(claimButton, false);
  SetText(amountText, "REWARD");
  SetText(skinOrCashText, "CLAIMED");
  // This must follow the SetInt above, or the raised count would overwrite the cleared one. The
  // test looks at elapsed days, not at claims: with the counter at 6 and 2 earlier claims, the
  // third claim ends the cycle and the other four rewards are not given.
  if (rewardDayCounter >= kLastDay) ResetVariables();
  rewardAvailable = false;
  // Written before ShowClaims, which leaves a caption reading CLAIMED alone; otherwise it would
  // show TOMORROW, as rewardAvailable is already false.
  SetText(claimText, "CLAIMED");
  ShowClaims();
}

void DailyRewards::ShowClaims() {
  constexpr Vec4 kClaimedCell{0.80f, 0.92f, 0.80f, 1.0f};
  constexpr Vec4 kClaimedInk{0.20f, 0.62f, 0.26f, 1.0f};
  for (std::size_t i = 0; i < rewards.size() && static_cast<std::int32_t>(i) < claimedAmount; ++i) {
    const Reward* cell = rewards[i].get();
    if (!cell) continue;
    if (auto* own = cell->gameObject().GetComponent<Image>()) own->color = kClaimedCell;
    if (Text* caption = cell->amountText.get()) {
      caption->text = "CLAIMED";
      caption->color = kClaimedInk;
      // Shrinks large captions so the longer word has room, and never enlarges one: 48 becomes 36,
      // 30 stays 30.
      caption->fontSize = std::min(caption->fontSize, 36.0f);
    }
  }
  if (Text* caption = claimText.get(); caption && caption->text != "CLAIMED")
    caption->text = rewardAvailable ? "CLAIM" : "TOMORROW";
}

// Clears the store and the unlock moments but leaves claimedAmount in memory, so the ShowClaims
// call that follows still marks the days just claimed.
void DailyRewards::ResetVariables() {
  if (PrefsStore* prefs = world().Service<PrefsStore>()) {
    prefs->SetInt(kClaimedKey, 0);
    prefs->SetString(kLoginKey, "");
  }
  sevenDates.clear();
}

}  // namespace crumble
