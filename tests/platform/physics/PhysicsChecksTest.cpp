// The physics checks that guard memory stay on in the optimised build: a stale id, a collider used as a
// mover that is not one, a bad layer or a misfiled grid item stops the program with a message instead of
// reading or writing past the end of the world's tables.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "platform/physics/PhysicsWorld.h"

namespace crumble {
namespace {

constexpr MoverSettings kMover{2.0f, 0.5f, 0.08f, 0.3f, 45.0f};

// A world with one box, one mover and one collider that has been removed again.
struct Scene {
  PhysicsWorld world;
  ColliderId box = world.Add(ColliderDesc{ShapeDesc::Box(Vec3(1.0f)), Vec3(0.0f)});
  ColliderId mover = world.AddMover(MoverDesc{kMover, Vec3(5.0f, 2.0f, 0.0f)});
  ColliderId stale = Removed();

  ColliderId Removed() {
    const ColliderId id = world.Add(ColliderDesc{ShapeDesc::Box(Vec3(1.0f)), Vec3(9.0f)});
    world.Remove(id);
    return id;
  }
};

struct MisuseCase {
  const char* name;
  std::function<void(Scene&)> misuse;
  const char* message;  // what the stopped program says
};

void PrintTo(const MisuseCase& c, std::ostream* os) {
  *os << c.name;
}

const MisuseCase kMisuses[] = {
    {"StaleIdPosed", [](Scene& s) { s.world.SetPose(s.stale, Vec3(1.0f), Quat(1, 0, 0, 0)); },
     "stale or none"},
    {"StaleIdRead", [](Scene& s) { (void)s.world.Bounds(s.stale); }, "stale or none"},
    {"NoneIdRead", [](Scene& s) { (void)s.world.User(ColliderId{}); }, "stale or none"},
    {"NoneIdMoved", [](Scene& s) { (void)s.world.Move(ColliderId{}, Vec3(1.0f, 0, 0)); }, "stale or none"},
    {"ForgedGeneration",
     [](Scene& s) {
       (void)s.world.Shape(ColliderId{s.box.index, s.box.generation + 1});
     },
     "stale or none"},
    {"BoxMoved", [](Scene& s) { (void)s.world.Move(s.box, Vec3(1.0f, 0, 0)); }, "not a mover"},
    {"BoxFlagsRead", [](Scene& s) { (void)s.world.LastFlags(s.box); }, "not a mover"},
    {"BoxSettingsRead", [](Scene& s) { (void)s.world.GetMoverSettings(s.box); }, "not a mover"},
    {"BoxSettingsSet", [](Scene& s) { s.world.SetMoverSettings(s.box, kMover); }, "not a mover"},
    {"MoverReshaped", [](Scene& s) { s.world.SetShape(s.mover, ShapeDesc::Box(Vec3(1.0f))); },
     "SetMoverSettings"},
    {"LayerAbove31",
     [](Scene& s) {
       ColliderDesc desc{ShapeDesc::Box(Vec3(1.0f)), Vec3(0.0f)};
       desc.layer = 32;
       (void)s.world.Add(desc);
     },
     "0 to 31"},
    {"NegativeLayerSet", [](Scene& s) { s.world.SetLayer(s.box, -1); }, "0 to 31"},
    {"MoverLayerAbove31",
     [](Scene& s) {
       MoverDesc desc{kMover, Vec3(0.0f, 5.0f, 0.0f)};
       desc.layer = 40;
       (void)s.world.AddMover(desc);
     },
     "0 to 31"},
};

class PhysicsMisuse : public testing::TestWithParam<MisuseCase> {};

TEST_P(PhysicsMisuse, StopsWithAMessage) {
  const MisuseCase& c = GetParam();
  EXPECT_DEATH(
      {
        Scene scene;
        c.misuse(scene);
      },
      c.message);
}

INSTANTIATE_TEST_SUITE_P(Cases, PhysicsMisuse, testing::ValuesIn(kMisuses),
                         [](const testing::TestParamInfo<MisuseCase>& info) {
                           return std::string(info.param.name);
                         });

// The grid's own contract: an item is filed once and updated only while filed.
TEST(SpatialGridMisuse, StopsWithAMessage) {
  const Aabb box{Vec3(0.0f), Vec3(1.0f)};
  EXPECT_DEATH({ SpatialGrid grid(0.0f); }, "cell size must be positive");
  EXPECT_DEATH(
      {
        SpatialGrid grid(2.0f);
        grid.Insert(3, box);
        grid.Insert(3, box);
      },
      "already filed; use Update");
  EXPECT_DEATH(
      {
        SpatialGrid grid(2.0f);
        grid.Update(3, box);
      },
      "not filed; use Insert");
  EXPECT_DEATH(
      {
        SpatialGrid grid(2.0f);
        grid.Insert(1u << 28, box);
      },
      "below 2\\^28");
}

// The same calls on sound ids go through: the checks stop misuse only.
TEST(PhysicsChecks, SoundCallsPassThem) {
  Scene s;
  s.world.SetPose(s.box, Vec3(0.5f), Quat(1, 0, 0, 0));
  s.world.SetLayer(s.box, 31);
  (void)s.world.Move(s.mover, Vec3(0.1f, 0.0f, 0.0f));
  s.world.SetMoverSettings(s.mover, kMover);
  EXPECT_EQ(s.world.Layer(s.box), 31);
  EXPECT_FALSE(s.world.IsValid(s.stale));
}

}  // namespace
}  // namespace crumble
