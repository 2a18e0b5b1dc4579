// Finding components by class: a base class finds its derived classes and nothing else, the same
// the first time a class is met as every time after (what was learnt of a class is reused), and a
// component being destroyed is no longer found.
#include <gtest/gtest.h>

#include <utility>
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

// More classes than the table of what was learnt has room for: past its end every class is still
// judged right, the same on every lookup.
template <int N>
struct ShapeKind : Shape {};
template <int N>
struct OtherKind : Component {};

TEST(ComponentLookupTest, AnyNumberOfClassesIsJudgedRight) {
  constexpr int kKinds = 160;
  World world;
  GameObject& o = world.CreateObject("many");
  std::vector<Shape*> added;
  [&]<int... N>(std::integer_sequence<int, N...>) {
    ((added.push_back(&o.AddComponent<ShapeKind<N>>()), o.AddComponent<OtherKind<N>>()), ...);
  }
  (std::make_integer_sequence<int, kKinds>());
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    std::vector<Shape*> shapes;
    o.GetComponents<Shape>(shapes);
    EXPECT_EQ(shapes, added);
    std::vector<Square*> squares;
    o.GetComponents<Square>(squares);
    EXPECT_TRUE(squares.empty());
  }
}

}  // namespace
}  // namespace crumble
