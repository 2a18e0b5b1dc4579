/*
 * Exercises the event bus in a bare World, without the rest of the game. The fixture adds an
 * EventManager before any test subscribes, and handlers append "label.handler" to one shared
 * journal, so comparing the journal checks both who was called and in what order. The tests cover
 * order, duplicates and removal, then changes and raises made from inside a handler, and finally
 * what happens to listeners and to extra buses when objects are destroyed or scenes reload.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/EventManager.h"
#include "platform/engine/World.h"

namespace crumble {
namespace {

using Journal = std::vector<std::string>;
constexpr double kFrame = 1.0 / 60.0;

// A subscriber whose handlers write into a shared journal; hooks let a test act from inside a raise.
class Subscriber : public Component {
 public:
  Subscriber(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}
  void A() {
    // Written before the hook runs, so entries from a nested raise land after this one.
    journal_.push_back(label_ + ".A");
    if (onA) onA(*this);
  }
  void B() { journal_.push_back(label_ + ".B"); }
  // Only A runs this hook; B just records, so it cannot start further raises.
  std::function<void(Subscriber&)> onA;

 private:
  Journal& journal_;
  std::string label_;
};

struct BusTest : ::testing::Test {
  // The body runs after the members below are set up, so the world is already current when the bus
  // is added.
  BusTest() { bus = &world.CreateObject("EventManager").AddComponent<EventManager>(); }
  Subscriber& Make(const char* label) {
    return world.CreateObject(label).AddComponent<Subscriber>(journal, label);
  }
  void Raise(EventKind kind) { EventManager::Instance->TriggerEvent(kind); }

  // Declared before the world and so destroyed after it, because the subscribers in the world hold
  // references to it.
  Journal journal;
  World world;
  World::Scope current_{world};  // the tests call the game between frames too
  EventManager* bus = nullptr;
};

TEST_F(BusTest, ListenersRunInTheOrderTheyWereAdded) {
  Subscriber& x = Make("x");
  Subscriber& y = Make("y");
  // y subscribes first although x was created first, which separates subscription order from
  // creation order. The ON_DIED entry further down must stay silent.
  EventManager::Subscribe(EventKind::ON_WIN, y, &Subscriber::A);
  EventManager::Subscribe(EventKind::ON_WIN, x, &Subscriber::B);
  EventManager::Subscribe(EventKind::ON_WIN, x, &Subscriber::A);
  EventManager::Subscribe(EventKind::ON_DIED, x, &Subscriber::B);
  Raise(EventKind::ON_WIN);
  EXPECT_EQ(journal, (Journal{"y.A", "x.B", "x.A"}));
}

TEST_F(BusTest, RaisingAKindNobodyHeardIsSilentAndCreatesNoList) {
  Raise(EventKind::OPEN_SKINS);
  EXPECT_FALSE(bus->HasList(EventKind::OPEN_SKINS));
  Subscriber& x = Make("x");
  EventManager::Unsubscribe(EventKind::OPEN_SKINS, x, &Subscriber::A);  // never added: a no-op too
  EXPECT_FALSE(bus->HasList(EventKind::OPEN_SKINS));
  EXPECT_TRUE(journal.empty());
}

TEST_F(BusTest, ADuplicateSubscriptionRunsTwiceAndOneRemovalTakesBoth) {
  Subscriber& x = Make("x");
  EventManager::Subscribe(EventKind::UPDATE_MONEY, x, &Subscriber::A);
  EventManager::Subscribe(EventKind::UPDATE_MONEY, x, &Subscriber::A);
  Raise(EventKind::UPDATE_MONEY);
  EXPECT_EQ(journal, (Journal{"x.A", "x.A"}));
  journal.clear();
  // A single removal drops every entry equal to this object and handler, not just the first.
  EventManager::Unsubscribe(EventKind::UPDATE_MONEY, x, &Subscriber::A);
  Raise(EventKind::UPDATE_MONEY);
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(bus->HasList(EventKind::UPDATE_MONEY)) << "an emptied list stays in the map";
}

TEST_F(BusTest, RemovalMatchesObjectAndHandlerWithAFreshListener) {
  Subscriber& x = Make("x");
  Subscriber& y = Make("y");
  // Each call builds a new listener value; equality must not depend on that value's identity.
  bus->StartListening(EventKind::ON_WIN, Listener::Of(x, &Subscriber::A));
  bus->StartListening(EventKind::ON_WIN, Listener::Of(x, &Subscriber::B));
  bus->StartListening(EventKind::ON_WIN, Listener::Of(y, &Subscriber::A));
  bus->StartListening(EventKind::ON_DIED, Listener::Of(x, &Subscriber::A));
  bus->StopListening(EventKind::ON_WIN, Listener::Of(x, &Subscriber::A));
  Raise(EventKind::ON_WIN);
  Raise(EventKind::ON_DIED);
  EXPECT_EQ(journal, (Journal{"x.B", "y.A", "x.A"})) << "other handlers, objects and kinds stay";
}

// A component that subscribes when enabled and unsubscribes when disabled, the way the game's do.
class Toggler : public Component {
 public:
  explicit Toggler(int& hits) : hits_(hits) {}
  // Runs as soon as the component is added, so a new Toggler is already subscribed once.
  void OnEnable() override { EventManager::Subscribe(EventKind::GAME_STARTED, *this, &Toggler::Hit); }
  void OnDisable() override { EventManager::Unsubscribe(EventKind::GAME_STARTED, *this, &Toggler::Hit); }
  void Hit() { ++hits_; }

 private:
  int& hits_;
};

TEST_F(BusTest, AComponentDisabledAndEnabledAgainHearsEachRaiseOnce) {
  int hits = 0;
  Toggler& t = world.CreateObject("t").AddComponent<Toggler>(hits);
  // If a removal failed to match, the first subscription would stay and three more would join it,
  // giving four hits instead of one.
  for (int round = 0; round < 3; ++round) {
    t.SetEnabled(false);
    t.SetEnabled(true);
  }
  Raise(EventKind::GAME_STARTED);
  EXPECT_EQ(hits, 1);
}

TEST_F(BusTest, ADestroyedListenerIsSkipped) {
  Subscriber& x = Make("x");
  Subscriber& y = Make("y");
  EventManager::Subscribe(EventKind::ON_WIN, x, &Subscriber::A);
  EventManager::Subscribe(EventKind::ON_WIN, y, &Subscriber::A);
  world.Destroy(x.gameObject());
  // Destruction is only pending until a frame runs. x never unsubscribes, so the raise has to pass
  // over its leftover entry.
  world.Frame(kFrame);
  Raise(EventKind::ON_WIN);
  EXPECT_EQ(journal, (Journal{"y.A"}));
}

TEST_F(BusTest, SubscriptionsMadeDuringARaiseCountFromTheNextRaise) {
  Subscriber& x = Make("x");
  Subscriber& y = Make("y");
  Subscriber& z = Make("z");
  // During the first raise z is added and y removed, but y still runs and z does not. The second
  // raise shows both changes.
  x.onA = [&](Subscriber&) {
    EventManager::Subscribe(EventKind::ON_WIN, z, &Subscriber::B);
    EventManager::Unsubscribe(EventKind::ON_WIN, y, &Subscriber::A);
  };
  EventManager::Subscribe(EventKind::ON_WIN, x, &Subscriber::A);
  EventManager::Subscribe(EventKind::ON_WIN, y, &Subscriber::A);
  Raise(EventKind::ON_WIN);
  EXPECT_EQ(journal, (Journal{"x.A", "y.A"})) << "the raise walks the list as it was when it began";
  journal.clear();
  // Without this the second raise would subscribe z again.
  x.onA = nullptr;
  Raise(EventKind::ON_WIN);
  EXPECT_EQ(journal, (Journal{"x.A", "z.B"}));
}

TEST_F(BusTest, ANestedRaiseRunsCompletelyBeforeTheOuterRaiseMovesOn) {
  Subscriber& x = Make("x");
  Subscriber& y = Make("y");
  Subscriber& z = Make("z");
  x.onA = [&](Subscriber&) { EventManager::Instance->TriggerEvent(EventKind::UPDATE_MONEY); };
  EventManager::Subscribe(EventKind::REWARD_TRIPLED, x, &Subscriber::A);
  EventManager::Subscribe(EventKind::REWARD_TRIPLED, y, &Subscriber::B);
  EventManager::Subscribe(EventKind::UPDATE_MONEY, z, &Subscriber::B);
  // y listens to both kinds with different handlers, so the journal tells the raises apart: x.A
  // starts the inner raise, which gives z.B and y.A, and only then does the outer one reach y.B.
  EventManager::Subscribe(EventKind::UPDATE_MONEY, y, &Subscriber::A);
  Raise(EventKind::REWARD_TRIPLED);
  EXPECT_EQ(journal, (Journal{"x.A", "z.B", "y.A", "y.B"}));
}

TEST_F(BusTest, ASecondBusDestroysItselfAndTheFirstKeepsServing) {
  Subscriber& x = Make("x");
  EventManager::Subscribe(EventKind::ON_WIN, x, &Subscriber::A);
  GameObject& copy = world.CreateObject("EventManager (copy)");
  EventManager& second = copy.AddComponent<EventManager>();
  EXPECT_EQ(EventManager::Instance.get(), bus);
  EXPECT_TRUE(copy.destroyPending());
  // Has to be asked before the frame below, which carries out the pending destruction of the copy.
  EXPECT_FALSE(second.HasList(EventKind::ON_WIN));
  world.Frame(kFrame);
  EXPECT_EQ(EventManager::Instance.get(), bus);
  Subscriber& y = Make("y");
  EventManager::Subscribe(EventKind::ON_WIN, y, &Subscriber::B);
  Raise(EventKind::ON_WIN);
  EXPECT_EQ(journal, (Journal{"x.A", "y.B"}));
}

TEST_F(BusTest, TheBusSurvivesASceneReloadAndItsSceneCopyRemovesItself) {
  // Each load of this scene brings its own bus, as the real scene would, and the one from the
  // fixture has to outlive them both.
  world.RegisterScene(1, [](World& w) { w.CreateObject("EventManager").AddComponent<EventManager>(); });
  world.LoadSceneNow(1);
  world.Frame(kFrame);
  // No frame follows this load, so the new copy must already be missing from the search.
  world.LoadSceneNow(1);
  std::vector<EventManager*> buses;
  world.FindObjectsOfType(buses);
  EXPECT_EQ(buses, (std::vector<EventManager*>{bus}));
}

}  // namespace
}  // namespace crumble
