// Component: a piece of behaviour on a GameObject, called by the World at fixed moments.
//
// Lifecycle (each hook optional; the World calls them, in this order, and nothing else does):
//   Awake       once, when the object is created active or first becomes active in the hierarchy
//   OnEnable    after Awake, and at every later enable (component enabled and object active)
//   Start       once, before the component's first frame, only while enabled
//   FixedUpdate / Update / LateUpdate   every fixed step / frame, only after Start, while enabled
//   OnDisable   at every disable, and before destruction when it was enabled
//   OnDestroy   last, only when Awake ran
// Ticking is opt-in: only classes that override Update, FixedUpdate or LateUpdate are walked.
//
// Timed sequences (Sequence.h) and delayed calls by method name belong to a component. Delayed calls
// name a method of the class's CallableMethods() table; an unknown name is a programming error.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/engine/Handle.h"
#include "platform/engine/Sequence.h"
#include "platform/engine/WorldInstance.h"

namespace crumble {

class GameObject;
class Transform;
class World;
class Time;
class Random;
class Component;

// One entry of a class's table of methods that delayed calls may name.
struct NamedMethod {
  std::string_view name;
  void (*call)(Component&);
};

namespace detail {
template <class M>
struct MethodClass;
template <class C>
struct MethodClass<void (C::*)()> {
  using type = C;
};
}  // namespace detail

// Callable<&Menu::UpdateMoney>("UpdateMoney"): an entry of a CallableMethods() table.
template <auto Method>
[[nodiscard]] constexpr NamedMethod Callable(std::string_view name) noexcept {
  using C = typename detail::MethodClass<decltype(Method)>::type;
  return {name, [](Component& c) { (static_cast<C&>(c).*Method)(); }};
}

class Component : public Tracked {
 public:
  Component() = default;
  ~Component() override = default;

  [[nodiscard]] GameObject& gameObject() const noexcept { return *owner_; }
  // The class it was added as (ComponentTypeKey in GameObject.h); null if made another way.
  [[nodiscard]] const void* typeKey() const noexcept { return type_; }
  [[nodiscard]] Transform& transform() const noexcept;
  [[nodiscard]] World& world() const noexcept;
  [[nodiscard]] const Time& time() const noexcept;
  [[nodiscard]] Random& random() const noexcept;

  [[nodiscard]] bool enabled() const noexcept { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, and its object active in the hierarchy.
  [[nodiscard]] bool isActiveAndEnabled() const noexcept;

  // ---- timed sequences
  // Runs the sequence's first step now; returns an id for StopSequence.
  SequenceId StartSequence(Sequence sequence);
  void StopSequence(SequenceId id);
  void StopAllSequences();

  // ---- delayed calls
  // Calls the method named `method` (from CallableMethods()) after `delaySeconds` of game time,
  // or of real time when `realtime` is set. Dropped if the component is destroyed first.
  void Invoke(std::string_view method, float delaySeconds, bool realtime = false);
  void CancelInvoke();
  void CancelInvoke(std::string_view method);
  [[nodiscard]] bool IsInvoking(std::string_view method) const;
  // The methods delayed calls may name; override in classes that use Invoke.
  [[nodiscard]] virtual std::span<const NamedMethod> CallableMethods() const { return {}; }

  // ---- hooks
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // `other` is the other side's collider component.
  virtual void OnTriggerEnter(Component& /*other*/) {}
  virtual void OnTriggerExit(Component& /*other*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class World;
  friend class GameObject;

  GameObject* owner_ = nullptr;
  const void* type_ = nullptr;  // the class it was added as (ComponentTypeKey), for quick lookups
  bool enabled_ = true;
  bool awoken_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyQueued_ = false;
  bool ticking_ = false;  // started, enabled, active: Update and friends run
  std::uint8_t tickMask_ = 0;
  std::uint32_t liveSequences_ = 0;
  std::uint32_t liveInvokes_ = 0;
  std::int32_t tickSlot_[3] = {-1, -1, -1};
};

}  // namespace crumble
