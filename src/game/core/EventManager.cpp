/*
 * Keeps one list of listeners for each event kind and calls them in the order they subscribed. The
 * map is made by Init, from Awake or the first StartListening; until then the other methods act as
 * if nobody had subscribed.
 */
#include "game/core/EventManager.h"

#include <algorithm>

#include "platform/engine/World.h"

namespace crumble {

void EventManager::Awake() {
  // A second bus destroys itself before Init, so the first keeps its subscriptions.
  if (Instance && Instance.get() != this) {
    world().Destroy(gameObject());
    return;
  }
  Instance = HandleOf(this);
  Init();
  world().DontDestroyOnLoad(gameObject());
}

void EventManager::Init() {
  if (!eventDictionary_) eventDictionary_ = std::make_unique<std::map<EventKind, std::vector<Listener>>>();
}

void EventManager::StartListening(EventKind eventName, Listener listener) {
  Init();
  (*eventDictionary_)[eventName].push_back(std::move(listener));
}

void EventManager::StopListening(EventKind eventName, const Listener& listener) {
  if (!eventDictionary_) return;
  auto it = eventDictionary_->find(eventName);
  if (it == eventDictionary_->end()) return;
  // Removes every equal entry, so one call undoes a double subscription; the emptied list stays in
  // the map and HasList still answers true.
  std::erase(it->second, listener);
}

void EventManager::TriggerEvent(EventKind eventName) {
  if (!eventDictionary_) return;
  auto it = eventDictionary_->find(eventName);
  if (it == eventDictionary_->end()) return;
  // A copy: handlers may subscribe or unsubscribe while the raise walks the list.
  const std::vector<Listener> listeners = it->second;
  for (const Listener& l : listeners)
    if (l.alive()) l();
}

std::size_t EventManager::ListenerCount(EventKind kind) const {
  if (!eventDictionary_) return 0;
  auto it = eventDictionary_->find(kind);
  return it == eventDictionary_->end() ? 0 : it->second.size();
}

}  // namespace crumble
