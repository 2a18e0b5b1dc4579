/*
 * Ties the grid's activation to the countdown event, with the subscription held between OnEnable
 * and OnDisable.
 */
#include "game/arena/PathRunIntro.h"

#include "game/core/EventManager.h"

namespace crumble {

void PathRunIntro::OnEnable() {
  EventManager::Subscribe(EventKind::COUNTDOWN_STARTED, *this, &PathRunIntro::OnCountdownStarted);
}

void PathRunIntro::OnDisable() {
  EventManager::Unsubscribe(EventKind::COUNTDOWN_STARTED, *this, &PathRunIntro::OnCountdownStarted);
}

void PathRunIntro::OnCountdownStarted() {
  // Tests the object's own switch, whatever its parents' state.
  if (GameObject* g = grid.get(); g && !g->activeSelf()) g->SetActive(true);
}

}  // namespace crumble
