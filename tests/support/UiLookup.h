// UiLookup: finding and pressing the UI objects on show by path, the way the script driver and a
// player reach them, for test worlds that hold a public `World world`.
//
//   class MyWorld : public crumble::testing::UiLookup<MyWorld> { public: World world; ... };
//   w.Click("DailyRewards/closeButton"); EXPECT_TRUE(w.Shown("panel"));
#pragma once

#include <stdexcept>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiQuery.h"

namespace crumble::testing {

template <class Owner>
class UiLookup {
 public:
  [[nodiscard]] GameObject* Find(const std::string& path) const {
    return FindByPath(owner().world, path).object();
  }
  // Whether `path` names exactly one object active in the hierarchy.
  [[nodiscard]] bool Shown(const std::string& path) const { return FindByPath(owner().world, path).found(); }
  // A shown object's component by path; throws (failing the test) when there is none.
  template <class T>
  T& Get(const std::string& path) const {
    GameObject* o = Find(path);
    if (!o) throw std::runtime_error("no shown object " + path);
    T* c = o->GetComponent<T>();
    if (!c) throw std::runtime_error("no such component on " + path);
    return *c;
  }
  bool Click(const std::string& path) const { return Get<Button>(path).Click(); }

 private:
  [[nodiscard]] const Owner& owner() const { return static_cast<const Owner&>(*this); }
};

}  // namespace crumble::testing
