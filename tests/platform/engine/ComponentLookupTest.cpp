// Finding components by class: a base class finds its derived classes and nothing else, the same
// the first time a class is met as every time after (what was learnt of a class is reused), and a
// component being destroyed is no longer found.
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/World.h"

namespace crumble {
namespace {

struct Shape : Component {};
struct Round final : Shape {};
struct Square : Shape {};
struct Label final : Component {};
struct Sound : Component {};

TEST(ComponentLookupTest, BaseClassesFindTheirKindOnlyAndTheAnswerHoldsOnEveryLookup) {
  World world;
  GameObject& a = world.CreateObject("a");
  Label& label = a.AddComponent<Label>();
  Square& square = a.AddComponent<Square>();
  Round& round = a.AddComponent<Round>();
  GameObject& b = world.CreateObject("b");
  b.AddComponent<Sound>();
  b.AddComponent<Label>();
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(a.GetComponent<Shape>(), &square) << "the first of the kind, in the order added";
    EXPECT_EQ(a.GetComponent<Round>(), &round);
    EXPECT_EQ(a.GetComponent<Label>(), &label);
    EXPECT_EQ(a.GetComponent<Sound>(), nullptr);
    EXPECT_EQ(b.GetComponent<Shape>(), nullptr);
    EXPECT_EQ(b.GetComponent<Round>(), nullptr);
    std::vector<Shape*> shapes;
    a.GetComponents<Shape>(shapes);
    EXPECT_EQ(shapes, (std::vector<Shape*>{&square, &round}));
    std::vector<Component*> all;
    a.GetComponents<Component>(all);
    EXPECT_EQ(all.size(), 3u);
  }
  world.Destroy(square);
  EXPECT_EQ(a.GetComponent<Shape>(), &round) << "a component being destroyed is passed over";
}

}  // namespace
}  // namespace crumble
