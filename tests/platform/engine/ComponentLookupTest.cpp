// Finding components by class: a base class finds its derived classes and nothing else, the same
// the first time a class is met as every time after (what was learnt of a class is reused), and a
// component being destroyed is no longer found. A class the World keeps a list of is found as a walk
// over every object would find it, however its components come and go.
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

struct Kept final : Component {
  static constexpr bool kKeptByWorld = true;
};

// What FindObjectsOfType must give: every Kept on an active object, in the order of the objects.
std::vector<Kept*> Walked(const World& world) {
  std::vector<Kept*> found;
  for (const auto& o : world.objects())
    if (o->activeInHierarchy()) o->GetComponents<Kept>(found);
  return found;
}

TEST(ComponentLookupTest, AKeptClassIsFoundAsAWalkFindsItWhateverComesAndGoes) {
  World world;
  GameObject& a = world.CreateObject("a");
  GameObject& b = world.CreateObject("b");
  GameObject& child = world.CreateObject("child", &a.transform());
  const auto expect = [&world](const char* when) {
    SCOPED_TRACE(when);
    std::vector<Kept*> found;
    world.FindObjectsOfType(found);
    EXPECT_EQ(found, Walked(world));
  };
  expect("none yet");
  b.AddComponent<Kept>();
  expect("one");
  Kept& onA = a.AddComponent<Kept>();  // added after b's, found before it: a was made first
  child.AddComponent<Kept>();
  b.AddComponent<Kept>();
  expect("added out of the objects' order");
  EXPECT_EQ(Walked(world).size(), 4u);
  a.SetActive(false);
  expect("a and its child inactive");
  GameObject& late = world.CreateObject("late", &a.transform());
  late.AddComponent<Kept>();
  expect("added under an inactive object");
  a.SetActive(true);
  onA.SetEnabled(false);
  expect("active again, one disabled (still found)");
  world.Destroy(onA);
  expect("a component being destroyed");
  world.Frame(1.0 / 60.0);
  world.Destroy(b);
  expect("an object being destroyed");
  world.Frame(1.0 / 60.0);
  expect("after the end of the frame");
  EXPECT_EQ(Walked(world).size(), 2u);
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
