/*
 * Checks when a World runs the hooks of its components, mainly by letting probes write each hook
 * into one shared journal and comparing the whole list. A component wakes once its object is built
 * and active, starts at the next frame it is enabled for, and ticks from then on. Destroying an
 * object takes effect only at the end of a frame, and the Find calls are held to the same view of
 * what is alive and active. The tests step time by calling Frame themselves, so each expected
 * journal depends on the calls made before it.
 */
#include <gtest/gtest.h>

#include "platform/engine/World.h"
#include "support/Probe.h"

namespace crumble {
namespace {

using testing::Probe;
using Journal = std::vector<std::string>;
constexpr double kFrame = 1.0 / 60.0;

class LifecycleTest : public ::testing::Test {
 protected:
  // The quiet flag is set after AddComponent returns, so it can only affect later ticks, not a
  // hook that AddComponent itself runs.
  Probe& AddProbe(GameObject& o, const std::string& label, bool quiet = true) {
    Probe& p = o.AddComponent<Probe>(journal, label);
    p.quietTicks = quiet;
    return p;
  }
  Journal journal;  // outlives the world, whose teardown still writes to it
  World world;
};

TEST_F(LifecycleTest, FirstFramesRunHooksInTheFrameOrder) {
  GameObject& o = world.CreateObject("o");
  AddProbe(o, "a", /*quiet=*/false);
  world.SetFixedDeltaTime(kFrame);  // one fixed step per frame keeps the journal short
  world.Frame(kFrame);
  world.Frame(kFrame);
  // Start comes once, ahead of the first FixedUpdate; the second frame repeats just the three tick
  // hooks.
  EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate",
                              "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, TemplateBuildsWholeTreeBeforeAnyHook) {
  // The builder writes "built" last, so finding it first in the journal proves that Awake waited
  // for the whole tree. The root then runs both its hooks before the child runs its first.
  Template t("root", [&](GameObject& root) {
    AddProbe(root, "root");
    GameObject& child = world.CreateObject("child", &root.transform());
    AddProbe(child, "child");
    journal.push_back("built");
  });
  world.Instantiate(t);
  EXPECT_EQ(journal, (Journal{"built", "root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesWhenFirstActivatedAndStartsBeforeItsFirstFrame) {
  GameObject& o = world.CreateObject("o");
  // This must come before the probe is added: on an active object Awake would not wait for
  // SetActive(true).
  o.SetActive(false);
  AddProbe(o, "a");
  world.Frame(kFrame);
  EXPECT_TRUE(journal.empty());
  o.SetActive(true);
  EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable"}));
  world.Frame(kFrame);
  // Switching off and on after the first frame adds OnDisable and OnEnable, but neither a second
  // Awake nor a second Start.
  o.SetActive(false);
  o.SetActive(true);
  EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable", "a.Start", "a.OnDisable", "a.OnEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentAwakesButNeitherEnablesNorStartsUntilEnabled) {
  GameObject& o = world.CreateObject("o");
  Probe* p = nullptr;
  {
    // The scope holds back the hooks until it closes, which leaves time to disable the probe.
    // Without it OnEnable would already have run when SetEnabled(false) is reached.
    World::ConstructionScope scope(world);
    p = &AddProbe(o, "a");
    p->SetEnabled(false);
  }
  world.Frame(kFrame);
  EXPECT_EQ(journal, (Journal{"a.Awake"}));
  p->SetEnabled(true);
  world.Frame(kFrame);
  EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable", "a.Start"}));
}

// An object created inside Update first ticks on the next frame, and starts before it.
class Spawner : public Component {
 public:
  Spawner(Journal& j) : journal(j) {}
  void Update() override {
    // Without this guard the second frame would spawn another "b" and its hooks would spoil the
    // expected journal.
    if (spawned) return;
    spawned = true;
    GameObject& o = world().CreateObject("spawned");
    o.AddComponent<Probe>(journal, "b").quietTicks = false;
  }
  Journal& journal;
  bool spawned = false;
};

TEST_F(LifecycleTest, ObjectCreatedDuringAFrameTicksFromTheNextFrame) {
  world.SetFixedDeltaTime(kFrame);
  world.CreateObject("spawner").AddComponent<Spawner>(journal);
  world.Frame(kFrame);
  // LateUpdate of this frame was still to come when "b" was created in Update, yet "b" has no tick
  // in the journal.
  EXPECT_EQ(journal, (Journal{"b.Awake", "b.OnEnable"}));
  world.Frame(kFrame);
  EXPECT_EQ(journal,
            (Journal{"b.Awake", "b.OnEnable", "b.Start", "b.FixedUpdate", "b.Update", "b.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndTakesChildren) {
  GameObject& parent = world.CreateObject("parent");
  GameObject& child = world.CreateObject("child", &parent.transform());
  AddProbe(parent, "p");
  Probe& c = AddProbe(child, "c");
  Handle<GameObject> hp = parent.handle(), hc = child.handle();
  Handle<Probe> hprobe = HandleOf(c);
  world.Frame(kFrame);
  // Drops the Awake, OnEnable and Start entries, so that what follows is the teardown alone.
  journal.clear();

  world.Destroy(parent);
  EXPECT_TRUE(hp && hc && hprobe) << "still there until the end of the frame";
  EXPECT_TRUE(parent.destroyPending());
  world.Frame(kFrame);
  EXPECT_FALSE(hp);
  EXPECT_FALSE(hc);
  EXPECT_FALSE(hprobe);
  // The whole tree is disabled before anything in it gets OnDestroy, and the parent goes first in
  // both passes.
  EXPECT_EQ(journal, (Journal{"p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}));
  EXPECT_EQ(world.objectCount(), 0u);
}

// A few deaths among many objects are freed later, in a batch: until then nothing may find them.
TEST_F(LifecycleTest, DestroyedObjectsAmongManyAreNeverFoundAgain) {
  // Walks the object list from its hooks, as a screen looking for its buttons might.
  struct Walker : Component {
    std::size_t* seen = nullptr;
    void Walk() {
      // Reading each name dereferences each entry, so the walk relies on the list holding no null
      // or freed object, even while deaths are being handled.
      for (const auto& o : world().objects()) *seen += o->name().size();
    }
    void OnDestroy() override { Walk(); }
    void OnApplicationPause(bool) override { Walk(); }
  };
  std::size_t seen = 0;
  std::vector<GameObject*> all;
  for (int i = 0; i < 64; ++i) {
    GameObject& o = world.CreateObject("tile" + std::to_string(i));
    o.SetTag("Tile");
    o.AddComponent<Walker>().seen = &seen;
    all.push_back(&o);
  }
  world.Frame(kFrame);
  // Takes the very first object and one from the middle, so both the start of the list and a gap
  // inside it are covered.
  for (int i : {0, 40}) world.Destroy(*all[i]);
  world.Frame(kFrame);
  world.SetApplicationPaused(true);  // its hooks walk the list after the deaths
  world.SetApplicationPaused(false);

  EXPECT_EQ(world.objectCount(), 62u);
  std::vector<GameObject*> expected = all;
  // Removal keeps the order of the rest, so the comparisons below check creation order as well as
  // membership: 64 objects less 2 leaves 62.
  std::erase_if(expected, [&](GameObject* o) { return o == all[0] || o == all[40]; });
  std::vector<GameObject*> listed;
  for (const auto& o : world.objects()) listed.push_back(o.get());
  EXPECT_EQ(listed, expected);
  std::vector<GameObject*> tagged;
  world.FindGameObjectsWithTag("Tile", tagged);
  EXPECT_EQ(tagged, expected);
  std::vector<Walker*> walkers;
  world.FindObjectsOfType(walkers);
  EXPECT_EQ(walkers.size(), 62u);
  EXPECT_EQ(world.Find("tile40"), nullptr);
  // With the first tile gone, the first match has to be the next survivor, all[1].
  EXPECT_EQ(world.FindObjectOfType<Walker>(), all[1]->GetComponent<Walker>());
  EXPECT_GT(seen, 0u);
}

TEST_F(LifecycleTest, ObjectThatNeverWokeIsDestroyedWithoutHooks) {
  GameObject& o = world.CreateObject("o");
  // Being inactive before the probe is added keeps Awake from running, and a component that never
  // woke gets neither OnDisable nor OnDestroy.
  o.SetActive(false);
  AddProbe(o, "a");
  world.Destroy(o);
  world.Frame(kFrame);
  EXPECT_TRUE(journal.empty());
}

TEST_F(LifecycleTest, FindsOnlyActiveObjectsInCreationOrder) {
  GameObject& a = world.CreateObject("a");
  GameObject& b = world.CreateObject("b");
  GameObject& c = world.CreateObject("c");
  for (GameObject* o : {&a, &b, &c}) o->SetTag("Bot");
  AddProbe(b, "b");
  AddProbe(c, "c");
  // "a" was created first and carries the tag, so a search that ignored activity would return it
  // instead of "b".
  a.SetActive(false);
  EXPECT_EQ(world.FindWithTag("Bot"), &b);
  std::vector<GameObject*> bots;
  world.FindGameObjectsWithTag("Bot", bots);
  EXPECT_EQ(bots, (std::vector<GameObject*>{&b, &c}));
  EXPECT_EQ(world.FindObjectOfType<Probe>(), b.GetComponent<Probe>());
  b.SetActive(false);
  EXPECT_EQ(world.FindObjectOfType<Probe>(), c.GetComponent<Probe>());
}

TEST_F(LifecycleTest, PauseAndQuitReachAwakeComponents) {
  // No frame is run in this test, so the journal has no Start: pause and quit reach a component
  // that is awake but not started.
  AddProbe(world.CreateObject("o"), "a");
  world.SetApplicationPaused(true);
  world.SetApplicationPaused(false);
  world.Shutdown();
  EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable", "a.Pause", "a.Resume", "a.Quit", "a.OnDisable",
                              "a.OnDestroy"}));
}

TEST_F(LifecycleTest, IdleComponentsAreNotWalked) {
  struct Idle : Component {};
  struct Ticker : Component {
    void Update() override {}
  };
  // The mask is worked out at compile time from the tick hooks a type overrides, so a type with
  // none gets 0 and a failure here stops the build.
  static_assert(TickMaskOf<Idle>() == 0);
  static_assert(TickMaskOf<Ticker>() == kTickUpdate);
  static_assert(TickMaskOf<Probe>() == (kTickFixed | kTickUpdate | kTickLate));
}

}  // namespace
}  // namespace crumble
