// EventManager: the game's one event bus, a singleton kept across scene loads.
//
// Components announce what happens as an EventKind with no data; subscribers are parameterless
// member functions bound to their component. Two listeners are equal when they name the same
// component and the same method, so a freshly built listener removes an earlier subscription.
// A raise walks the list as it was when the raise began: subscriptions made during a raise count
// from the next one. Raises nest. Listeners whose component has been destroyed are skipped.
#pragma once

#include <map>
#include <vector>

#include "game/core/EventKind.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace crumble {

// A parameterless handler bound to one component.
class Listener {
 public:
  template <class C>
  static Listener Of(C& target, void (C::*method)()) {
    Listener l;
    l.target_ = HandleOf<Component>(&target);
    l.identity_ = &target;
    l.call_ = [](Component& c, const MethodKey& key) { (static_cast<C&>(c).*key.As<C>())(); };
    l.key_.Set(method);
    return l;
  }
  void operator()() const {
    if (Component* c = target_.get()) call_(*c, key_);
  }
  [[nodiscard]] bool alive() const noexcept { return static_cast<bool>(target_); }
  friend bool operator==(const Listener& a, const Listener& b) noexcept {
    return a.identity_ == b.identity_ && a.key_ == b.key_;
  }

 private:
  // A member-function pointer stored as bytes, so listeners of different classes share one type.
  struct MethodKey {
    alignas(void (Component::*)()) unsigned char bytes[sizeof(void(Component::*)())] = {};
    template <class C>
    void Set(void (C::*m)()) {
      static_assert(sizeof(m) == sizeof(bytes), "member-function pointers of single-inheritance classes");
      __builtin_memcpy(bytes, &m, sizeof(m));
    }
    template <class C>
    auto As() const {
      void (C::*m)();
      __builtin_memcpy(&m, bytes, sizeof(m));
      return m;
    }
    friend bool operator==(const MethodKey& a, const MethodKey& b) noexcept {
      return __builtin_memcmp(a.bytes, b.bytes, sizeof(a.bytes)) == 0;
    }
  };

  Handle<Component> target_;
  const void* identity_ = nullptr;
  void (*call_)(Component&, const MethodKey&) = nullptr;
  MethodKey key_;
};

class EventManager : public Component {
 public:
  static inline WorldInstance<EventManager> Instance;

  void Awake() override;

  void StartListening(EventKind eventName, Listener listener);
  void StopListening(EventKind eventName, const Listener& listener);
  void TriggerEvent(EventKind eventName);
  void Init();

  // Convenience for subscribers: EventManager::Instance->StartListening(kind, Listener::Of(*this, &X::F)).
  template <class C>
  static void Subscribe(EventKind kind, C& target, void (C::*method)()) {
    if (Instance) Instance->StartListening(kind, Listener::Of(target, method));
  }
  template <class C>
  static void Unsubscribe(EventKind kind, C& target, void (C::*method)()) {
    if (Instance) Instance->StopListening(kind, Listener::Of(target, method));
  }

  [[nodiscard]] bool HasList(EventKind kind) const {
    return eventDictionary_ && eventDictionary_->contains(kind);
  }
  [[nodiscard]] std::size_t ListenerCount(EventKind kind) const;

 private:
  // Created by Init; a copy of the bus that removes itself never makes one.
  std::unique_ptr<std::map<EventKind, std::vector<Listener>>> eventDictionary_;
};

}  // namespace crumble
