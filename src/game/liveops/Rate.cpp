/*
 * Runs the rate prompt from the decision to ask through to the stored answer. Init compares the
 * finished-round count with two stored values and, if the prompt is due, starts a sequence that
 * waits for adverts to clear before showing the first panel. Yes leads on to the second panel; the
 * other buttons end the prompt. Two stored facts keep it from returning: a lasting flag, and the
 * round count at which the player last answered.
 */
#include "game/liveops/Rate.h"

#include <cstdint>

#include "game/core/AudioManager.h"
#include "game/core/GameManager.h"
#include "game/liveops/AdNetworkManager.h"
#include "game/liveops/AnalyticsManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/services/AddressOpener.h"
#include "platform/services/AnalyticsServices.h"
#include "platform/services/ApplicationIdentity.h"
#include "platform/ui/Button.h"

namespace crumble {

namespace {

constexpr float kInitDelaySeconds = 0.1f;  // GameManager has loaded the profile by then
constexpr std::int32_t kAskEvery = 3;      // finished rounds between two prompts
constexpr const char* kRatedKey = "Rated";
constexpr const char* kStoreAddress = "market://details?id=";
constexpr const char* kAnsweredAtKey = "RateAnsweredAt";
constexpr double kAfterAdSeconds = 1.0;  // real seconds between an advert's end and the prompt

// Shows or hides a scene object; false when the reference is missing, which stops the handler.
bool SetShown(const Handle<GameObject>& panel, bool shown) {
  if (!panel) return false;
  panel->SetActive(shown);
  return true;
}

}  // namespace

// ============================================================================ hooks

void Rate::Awake() {
  Invoke("Init", kInitDelaySeconds);
}

void Rate::OnEnable() {
  // Binds one member handler to a button's click; a missing button is skipped, so the rest still
  // get theirs.
  const auto listen = [this](const Handle<Button>& button, void (Rate::*handler)()) {
    if (button) button->onClick.AddListener(*this, [this, handler] { (this->*handler)(); });
  };
  listen(noButton, &Rate::OnClickNo);
  listen(yesButton, &Rate::OnClickYes);
  listen(neverButton, &Rate::OnClickNever);
  listen(laterButton, &Rate::OnClickLater);
  listen(rateButton, &Rate::OnClickRate);
}

void Rate::OnDisable() {
  // Lists the members' addresses, so the handles are tested in place rather than copied.
  for (const Handle<Button>* button : {&noButton, &yesButton, &neverButton, &laterButton, &rateButton})
    if (*button) (*button)->onClick.RemoveAllListeners();
}

std::span<const NamedMethod> Rate::CallableMethods() const {
  static constexpr NamedMethod kMethods[] = {Callable<&Rate::Init>("Init")};
  return kMethods;
}

// ============================================================================ the prompt

void Rate::Init() {
  if (!GameManager::Instance) return;
  const std::int32_t n = GameManager::Instance->SessionsCount();
  // Without a store both flags below stay false, and the count alone decides.
  const PrefsStore* prefs = world().Service<PrefsStore>();
  const bool rated = prefs && prefs->GetInt(kRatedKey) != 0;
  const bool answered = prefs && prefs->HasKey(kAnsweredAtKey) && prefs->GetInt(kAnsweredAtKey) == n;
  // At 3 rounds the remainder is 0 and the prompt is due; at 4 it is 1 and it is not. After Later
  // at 3, a reload still at 3 finds answered true, and the next chance comes at 6.
  if (n != 0 && n % kAskEvery == 0 && !rated && !answered) StartSequence(AskWhenClear());
}

Sequence Rate::AskWhenClear() {
  for (;;) {
    // Fetched again on every pass, because the instance may change while the sequence is
    // suspended.
    const AdNetworkManager* ads = AdNetworkManager::Instance.get();
    if (!ads) break;
    if (ads->AdShowing()) {
      co_await NextFrame();
    } else if (const double since = ads->SecondsSinceAdClosed(); since < kAfterAdSeconds) {
      // With 0.4 s gone since the advert closed this waits 0.6 s, then the loop checks again in
      // case another advert has opened meanwhile.
      co_await WaitRealtime(kAfterAdSeconds - since);
    } else {
      break;
    }
  }
  ShowAskPanel();
}

void Rate::Dismiss() {
  SetShown(askPanel, false);
  SetShown(ratePanel, false);
  RememberAnswer();
}

void Rate::RememberAnswer() {
  if (auto* prefs = world().Service<PrefsStore>(); prefs && GameManager::Instance)
    prefs->SetInt(kAnsweredAtKey, GameManager::Instance->SessionsCount());
}

void Rate::ShowAskPanel() {
  SetShown(askPanel, true);
}

void Rate::OnClickNo() {
  // Stored first, so the early return for a missing panel cannot skip it.
  RememberAnswer();
  SendEvent("AskRatePressed_NO");
  ReportRateResult("don't like");
  if (!SetShown(askPanel, false)) return;
  PlayClick();
}

void Rate::OnClickYes() {
  // A missing panel ends the handler before the event is sent. No answer is stored here: that is
  // left to the second panel's buttons, so a reload before one of them is pressed can ask again.
  if (!SetShown(askPanel, false)) return;
  if (!SetShown(ratePanel, true)) return;
  SendEvent("AskRatePressed_YES");
  PlayClick();
}

void Rate::OnClickRate() {
  PlayClick();
  // Set whether or not the store page can be opened, and the result of Open is ignored, so
  // pressing Rate counts as rated either way.
  SetRated();
  auto* opener = world().Service<AddressOpener>();
  const auto* identity = world().Service<ApplicationIdentity>();
  if (opener && identity)
    (void)opener->Open(kStoreAddress + identity->Identifier());
  else
    Log("Rate: no address opener or application identifier; the store page is not opened");
  SendEvent("RateYesPressed");
  ReportRateResult("rated");
  SetShown(ratePanel, false);
}

// The Never button reports "RateLaterPressed" and "later" but stops the asking.
void Rate::OnClickNever() {
  // The lasting flag makes RememberAnswer unnecessary here, since Init tests it as well.
  SetRated();
  SendEvent("RateLaterPressed");
  ReportRateResult("later");
  SetShown(ratePanel, false);
}

// The Later button reports "RateNeverPressed" and "never" but asks again three rounds later.
void Rate::OnClickLater() {
  RememberAnswer();
  SendEvent("RateNeverPressed");
  ReportRateResult("never");
  SetShown(ratePanel, false);
}

// ============================================================================ helpers

void Rate::PlayClick() {
  if (AudioManager::Instance) AudioManager::Instance->PlaySfx(buttonSfx, 1.0f);
}

void Rate::SendEvent(const std::string& eventName) {
  if (AnalyticsManager::Instance) AnalyticsManager::Instance->SendEvent(eventName, true);
}

void Rate::ReportRateResult(const std::string& result) {
  auto* stats = world().Service<AppStatistics>();
  // The reason text needs the round count, so without a GameManager the report is dropped.
  if (!stats || !GameManager::Instance) return;
  // Always "th": the third session reads "3th session", and consumers match that text.
  const std::string reason = std::to_string(GameManager::Instance->SessionsCount()) + "th session";
  stats->ReportEvent("rate_us", {{"show_reason", reason}, {"rate_result", result}});
}

void Rate::SetRated() {
  if (auto* prefs = world().Service<PrefsStore>()) prefs->SetInt(kRatedKey, 1);
}

}  // namespace crumble
