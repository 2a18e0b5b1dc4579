// Counts heap allocations program-wide, to hold the tweening service to its promise that advancing
// running tweens allocates nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "platform/engine/World.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"

namespace {
std::size_t gAllocations = 0;
}  // namespace

// The replacements stay out of line: inlined into a caller, GCC's -O3 pairs the malloc inside new with
// the delete (or the free inside delete with the new) and reports a mismatch, although a replaced
// new/delete pair built on malloc/free is exactly right.
[[gnu::noinline]] void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace crumble {
namespace {

TEST(TweenAllocationTest, AdvancingAndFinishingTweensAllocatesNothing) {
  World world;
  Tweens& tweens = Tweens::Install(world);
  std::vector<GameObject*> objects;
  for (int i = 0; i < 64; ++i) {
    GameObject& o = world.CreateObject("o");
    Image& image = o.AddComponent<Image>();
    // Small callbacks, like a component's [this] { ... }, live inside the std::function.
    tweens.Scale(o.transform(), 2.0f, 1.0f + 0.01f * static_cast<float>(i),
                 {.onComplete = [&o] { o.SetTag("done"); }});
    tweens.Fade(image, 0.0f, 1.0f, {.clock = TweenClock::Real});
    tweens.LocalMove(o.transform(), Axis::Y, 3.0f, 0.5f);
    objects.push_back(&o);
  }
  world.Frame(1.0 / 60.0);  // starts, first compaction
  const std::size_t before = gAllocations;
  ASSERT_GT(before, 0u) << "the counting operator new is not in use";
  for (int i = 0; i < 120; ++i) world.Frame(1.0 / 60.0);  // every tween advances, then all finish
  EXPECT_EQ(gAllocations - before, 0u);
  EXPECT_EQ(tweens.runningCount(), 0u);
  EXPECT_EQ(objects.back()->tag(), "done");
}

}  // namespace
}  // namespace crumble
