#include "platform/desktop/LabelLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace crumble::desktop {
namespace {

// A 100 × 30 box centred at (x, y).
LabelBox At(float x, float y, float depth, int priority = 0) {
  return {Vec2(x - 50.0f, y - 15.0f), Vec2(x + 50.0f, y + 15.0f), depth, priority};
}

struct CrowdCase {
  const char* name;
  std::vector<LabelBox> boxes;
  std::vector<std::uint8_t> kept;
};

void PrintTo(const CrowdCase& c, std::ostream* os) {
  *os << c.name;
}

class DeclutterTest : public ::testing::TestWithParam<CrowdCase> {};

TEST_P(DeclutterTest, NoKeptLabelPrintsOverAnother) {
  std::vector<std::uint8_t> kept;
  DeclutterLabels(GetParam().boxes, kept);
  EXPECT_EQ(kept, GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(
    Crowds, DeclutterTest,
    ::testing::Values(CrowdCase{"ApartBothStay", {At(0, 0, 5), At(200, 0, 9)}, {1, 1}},
                      CrowdCase{"TouchingBothStay", {At(0, 0, 5), At(100, 0, 9)}, {1, 1}},
                      CrowdCase{"OverlappingTheNearerWins", {At(0, 0, 9), At(40, 10, 5)}, {0, 1}},
                      CrowdCase{"PriorityBeatsNearness", {At(0, 0, 9, 1), At(40, 10, 5)}, {1, 0}},
                      // The middle one gives way to the nearest; the far one overlaps only the middle one, so
                      // it is clear of every label drawn and stays.
                      CrowdCase{
                          "GivingWayFreesTheRoom", {At(0, 0, 1), At(80, 0, 2), At(160, 0, 3)}, {1, 0, 1}},
                      CrowdCase{"NoneIsNone", {}, {}},
                      // The first label keeps its character clear down to its feet 200 pixels below:
                      // a name over that character gives way, one beside it stays.
                      CrowdCase{"ANameOverTheCharacterGivesWay",
                                {LabelBoxAt(Vec2(0, 0), Vec2(100, 30), 9, 1, Vec2(0, 200)), At(10, 120, 5)},
                                {1, 0}},
                      CrowdCase{"ANameBesideTheCharacterStays",
                                {LabelBoxAt(Vec2(0, 0), Vec2(100, 30), 9, 1, Vec2(0, 200)), At(120, 120, 5)},
                                {1, 1}},
                      CrowdCase{"ANameBelowTheFeetStays",
                                {LabelBoxAt(Vec2(0, 0), Vec2(100, 30), 9, 1, Vec2(0, 200)), At(0, 230, 5)},
                                {1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crumble::desktop
