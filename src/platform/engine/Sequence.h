// Timed sequences: C++20 coroutines owned by a component and driven by the frame loop.
//
//   Sequence Blink(int times) {
//     for (int i = 0; i < times; ++i) { Toggle(); co_await Wait(0.5f); }
//   }
//   StartSequence(Blink(3));
//
// A sequence runs its first step at once, inside StartSequence, up to its first co_await. After a
// wait it resumes in step 4 of the first later frame whose clock has reached the wait's end:
// Wait() counts game seconds (scaled, so timeScale 0 holds it), WaitRealtime() real seconds,
// NextFrame() resumes on the next frame. A sequence never resumes in the frame in which it waited.
// It ends when its body returns, when stopped, or when its object is deactivated or destroyed.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace crumble {

enum class WaitKind : std::uint8_t { NextFrame, GameSeconds, RealSeconds };

class Sequence {
 public:
  struct promise_type {
    WaitKind waitKind = WaitKind::NextFrame;
    double waitSeconds = 0;

    Sequence get_return_object() noexcept {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
  };
  using CoroutineHandle = std::coroutine_handle<promise_type>;

  Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Sequence& operator=(Sequence&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() {
    if (handle_) handle_.destroy();
  }

  // Hands the coroutine frame over to the scheduler, which destroys it when the sequence ends.
  [[nodiscard]] CoroutineHandle Release() noexcept { return std::exchange(handle_, {}); }

 private:
  explicit Sequence(CoroutineHandle h) noexcept : handle_(h) {}
  CoroutineHandle handle_;
};

struct SequenceWait {
  WaitKind kind;
  double seconds;
  [[nodiscard]] bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::CoroutineHandle h) const noexcept {
    h.promise().waitKind = kind;
    h.promise().waitSeconds = seconds;
  }
  void await_resume() const noexcept {}
};

// Game seconds (scaled by timeScale).
[[nodiscard]] inline SequenceWait Wait(double seconds) noexcept {
  return {WaitKind::GameSeconds, seconds};
}
// Real seconds (not scaled).
[[nodiscard]] inline SequenceWait WaitRealtime(double seconds) noexcept {
  return {WaitKind::RealSeconds, seconds};
}
[[nodiscard]] inline SequenceWait NextFrame() noexcept {
  return {WaitKind::NextFrame, 0};
}

// Identifies one started sequence, for StopSequence. Zero is "none".
enum class SequenceId : std::uint64_t { None = 0 };

}  // namespace crumble
