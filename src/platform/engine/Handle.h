// Weak handles: the only way one object or component refers to another.
//
// Every GameObject and Component owns a Lifeline that is cut when it is really destroyed (at the end
// of the frame in which Destroy was asked). A Handle shares the lifeline, so it reads as null from
// then on, however long the handle itself lives. A handle never keeps its target alive.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "platform/engine/Assert.h"

namespace crumble {

struct Lifeline {
  bool alive = true;
};

// Base of everything a handle can point at.
class Tracked {
 public:
  Tracked() : lifeline_(std::make_shared<Lifeline>()) {}
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked() { lifeline_->alive = false; }

  [[nodiscard]] const std::shared_ptr<Lifeline>& lifeline() const noexcept { return lifeline_; }

 protected:
  void CutLifeline() noexcept { lifeline_->alive = false; }

 private:
  std::shared_ptr<Lifeline> lifeline_;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}  // NOLINT: a null handle reads naturally as nullptr
  explicit Handle(T* target) {
    if (target) {
      line_ = target->lifeline();
      ptr_ = target;
    }
  }
  template <class U>
  requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other)
      : line_(other.line_), ptr_(other.ptr_) {}  // NOLINT: upcast

  // The target, or null once it has been destroyed.
  [[nodiscard]] T* get() const noexcept { return line_ && line_->alive ? ptr_ : nullptr; }
  T* operator->() const {
    T* p = get();
    CRUMBLE_ASSERT(p, "dereferenced a handle whose target is gone: test it first");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const noexcept { return get() != nullptr; }
  void Reset() noexcept {
    line_.reset();
    ptr_ = nullptr;
  }

  // Handles compare by their live target: two handles to destroyed targets are equal (both null).
  friend bool operator==(const Handle& a, const Handle& b) noexcept { return a.get() == b.get(); }
  friend bool operator==(const Handle& a, std::nullptr_t) noexcept { return a.get() == nullptr; }

 private:
  template <class U>
  friend class Handle;
  std::shared_ptr<const Lifeline> line_;
  T* ptr_ = nullptr;
};

template <class T>
[[nodiscard]] Handle<T> HandleOf(T* target) {
  return Handle<T>(target);
}
template <class T>
[[nodiscard]] Handle<T> HandleOf(T& target) {
  return Handle<T>(&target);
}

}  // namespace crumble
