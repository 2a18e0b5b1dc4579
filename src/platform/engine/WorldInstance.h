// Singletons that belong to their World.
//
// A class declares `static inline WorldInstance<X> Instance;` and its code reads `X::Instance->...`
// as it would a process-wide handle, but each World keeps its own: the accessor reads a slot of the
// current World, the one whose frame, scene load, object creation or activation is running on this
// thread. The World sets itself current while it runs game code and restores the one before when it
// returns, so a World driven from inside another's frame sees its own instances. Code that calls
// into the game between frames (a runner, a test) holds a World::Scope; code that holds a World can
// ask it directly (world.Instance<X>()).
//
// The slots of a World are a small vector indexed by a per-type number: a lookup allocates nothing.
// Reading an instance with no current World is a programming error and stops with a message.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/engine/Assert.h"
#include "platform/engine/Handle.h"

namespace crumble {

class World;

// A World's instances, one slot per class.
class InstanceTable {
 public:
  InstanceTable() = default;
  InstanceTable(const InstanceTable&) = delete;
  InstanceTable& operator=(const InstanceTable&) = delete;

  // The instance of T, or null when none was set or it has been destroyed.
  template <class T>
  [[nodiscard]] T* Get() const noexcept {
    const std::size_t id = SlotOf<T>();
    if (id >= slots_.size()) return nullptr;
    const Slot& s = slots_[id];
    return s.line && s.line->alive ? static_cast<T*>(s.target) : nullptr;
  }
  template <class T>
  void Set(T* target) {
    const std::size_t id = SlotOf<T>();
    if (id >= slots_.size()) slots_.resize(id + 1);
    slots_[id] = target ? Slot{target->lifeline(), target} : Slot{};
  }

  // The table of the current World on this thread; stops with a message when there is none.
  [[nodiscard]] static InstanceTable& Current() {
    CRUMBLE_ASSERT(current_,
                   "a singleton Instance was used outside any World: no frame, scene load or object "
                   "creation is running on this thread (hold a World::Scope to call game code "
                   "between frames, or ask the World: world.Instance<X>())");
    return *current_;
  }

 private:
  friend class World;
  struct Slot {
    std::shared_ptr<const Lifeline> line;
    void* target = nullptr;
  };
  static std::size_t NextSlot() noexcept;
  template <class T>
  static std::size_t SlotOf() noexcept {
    static const std::size_t id = NextSlot();
    return id;
  }

  static inline thread_local constinit InstanceTable* current_ = nullptr;
  std::vector<Slot> slots_;
};

// The table of the World that `world` names (defined with World, which this header cannot see).
[[nodiscard]] InstanceTable& InstancesOf(World& world) noexcept;

// `X::Instance`: the instance of X in the current World, used like a handle.
template <class T>
class WorldInstance {
 public:
  constexpr WorldInstance() noexcept = default;
  WorldInstance(const WorldInstance&) = delete;
  WorldInstance& operator=(const WorldInstance&) = delete;

  [[nodiscard]] T* get() const { return InstanceTable::Current().template Get<T>(); }
  T* operator->() const {
    T* p = get();
    CRUMBLE_ASSERT(p,
                   "used a singleton Instance that this World has not set or has destroyed: test it first");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  operator Handle<T>() const { return Handle<T>(get()); }  // NOLINT: reads as the handle it was

  // Sets the instance of the World the target lives in (null: clears the current World's).
  WorldInstance& operator=(const Handle<T>& target) {
    if (T* t = target.get())
      InstancesOf(t->world()).Set(t);
    else
      InstanceTable::Current().template Set<T>(nullptr);
    return *this;
  }
};

}  // namespace crumble
