// Rate: the rate prompt. At every load of the game scene whose count of finished rounds is a
// non-zero multiple of 3, and until the player rated or chose Never, it asks whether the player
// likes the game (askPanel: Yes / No); after Yes it invites them to rate it in the store
// (ratePanel: Rate / Later / Never). One per game scene; both panels start hidden.
//
// Store key: "Rated" (integer, 1 = never ask again), written by Rate and by Never.
// Reports: a named event per answer (AnalyticsManager, mirrored to social), and for the final answers
// the statistics event "rate_us" with "show_reason" = "<SessionsCount>th session" (always "th") then
// "rate_result", sent straight to the AppStatistics service with no other parameter. The two last
// buttons report each other's names: Never sends "RateLaterPressed"/"later" and Later sends
// "RateNeverPressed"/"never" — analytics consumers rely on exactly this — while the stored effect
// follows the button (Never stops the asking, Later does not).
// Services used: PrefsStore, AppStatistics, AddressOpener and ApplicationIdentity (the store address
// "market://details?id=<identifier>"); one that is missing is skipped, so the prompt still closes.
// Units: seconds of game time (Init runs 0.1 s after the object first becomes active, once the
// profile has been loaded by GameManager).
// Not nagging: the prompt never opens over an advert; while one covers the screen it waits, and it
// opens only a second after the advert has gone. Once answered (or put away with Back) it is not
// asked again at the same count of finished rounds, so reloading the scene without playing (the
// arena switch) does not bring it back: "RateAnsweredAt" (integer) keeps that count.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace crumble {

class AudioClip;
class Button;

class Rate : public Component {
 public:
  // ---- settings (scene references)
  Handle<GameObject> askPanel;   // do you like the game (Yes / No); hidden in the scene
  Handle<GameObject> ratePanel;  // Rate / Later / Never; hidden in the scene
  Handle<Button> noButton;
  Handle<Button> yesButton;
  Handle<Button> neverButton;
  Handle<Button> laterButton;
  Handle<Button> rateButton;
  std::shared_ptr<AudioClip> buttonSfx;  // click sound

  // ---- steps and handlers
  // Shows askPanel when SessionsCount is a non-zero multiple of 3 and "Rated" is 0.
  void Init();
  void ShowAskPanel();
  // Back on the first question: puts the prompt away unanswered (no report), as an answer for the
  // asking's sake.
  void Dismiss();
  void OnClickNo();
  void OnClickYes();
  void OnClickRate();
  void OnClickNever();
  void OnClickLater();

  // ---- hooks
  void Awake() override;
  void OnEnable() override;   // adds the five click listeners
  void OnDisable() override;  // removes every click listener of the five buttons
  [[nodiscard]] std::span<const NamedMethod> CallableMethods() const override;

 private:
  void PlayClick();
  void SendEvent(const std::string& eventName);
  // "rate_us" with "show_reason" then "rate_result" = result.
  void ReportRateResult(const std::string& result);
  void SetRated();
  void RememberAnswer();
  Sequence AskWhenClear();
};

}  // namespace crumble
