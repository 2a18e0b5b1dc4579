// Signal: the notifications an outside service raises, each a list of handlers called in the order
// they subscribed. A Subscription is the subscriber's receipt: dropping it unsubscribes.
//
// Main thread only. A raise walks the handlers as they were when it began; a handler unsubscribed
// during a raise is not called after that point, one subscribed during it first hears the next raise.
// A Subscription may outlive its signal (it then does nothing when dropped).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace crumble {

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> undo) : undo_(std::move(undo)) {}
  ~Subscription() { Reset(); }
  Subscription(Subscription&& other) noexcept : undo_(std::exchange(other.undo_, {})) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Reset();
      undo_ = std::exchange(other.undo_, {});
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

  // Unsubscribes now; a second call does nothing.
  void Reset() {
    if (undo_) std::exchange(undo_, {})();
  }
  [[nodiscard]] bool active() const noexcept { return static_cast<bool>(undo_); }

 private:
  std::function<void()> undo_;
};

template <class... Args>
class Signal {
 public:
  using Handler = std::function<void(Args...)>;

  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  [[nodiscard]] Subscription Subscribe(Handler handler) {
    auto slot = std::make_shared<Slot>(Slot{std::move(handler), true});
    slots_->push_back(slot);
    std::weak_ptr<std::vector<std::shared_ptr<Slot>>> list = slots_;
    return Subscription([list, slot] {
      slot->live = false;
      if (auto l = list.lock()) std::erase(*l, slot);
    });
  }

  void Raise(Args... args) const {
    const std::vector<std::shared_ptr<Slot>> snapshot = *slots_;
    for (const auto& slot : snapshot)
      if (slot->live) slot->handler(args...);
  }

  [[nodiscard]] std::size_t size() const noexcept { return slots_->size(); }

 private:
  struct Slot {
    Handler handler;
    bool live;
  };
  std::shared_ptr<std::vector<std::shared_ptr<Slot>>> slots_ =
      std::make_shared<std::vector<std::shared_ptr<Slot>>>();
};

}  // namespace crumble
