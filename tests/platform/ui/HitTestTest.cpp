/*
 * Asks UiHitTest what lies under a screen point and checks both the object hit and the control
 * that would receive the pointer. The fixture stacks a joystick area, a button and an icon on one
 * canvas, and tests add panels, fields or canvases over them. Later siblings lie on top, so
 * creation order matters. The hit test sees property changes at once, without a frame in between.
 */
#include <gtest/gtest.h>

#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiQuery.h"

namespace crumble {
namespace {

// Half the reference size in both directions, so sizes given in reference pixels come out halved
// on the screen.
constexpr Vec2 kScreen{540, 960};
constexpr Vec2 kCentre{270, 480};

// A canvas with a full-screen joystick area at the back and a centred 400x200 button (reference
// pixels) with an image label on it.
class HitTestTest : public ::testing::Test {
 protected:
  HitTestTest() {
    canvas = &NewCanvas("Canvas", 0);
    GameObject& area = CreateUiObject(world, "joystickArea", &canvas->transform());
    area.GetComponent<RectTransform>()->Stretch();
    joystick = &area.AddComponent<FloatingJoystick>();
    // On the screen the button is 200x100 pixels and spans x 170 to 370 and y 430 to 530. It must
    // be created after the joystick area, or the area would cover it.
    button = &AddButton("startButton", *canvas, {400, 200});
    GameObject& icon = CreateUiObject(world, "icon", &button->transform());
    icon.GetComponent<RectTransform>()->sizeDelta = {100, 100};
    icon.AddComponent<Image>();
  }
  GameObject& NewCanvas(const char* name, int sortOrder) {
    GameObject& c = CreateUiObject(world, name);
    c.AddComponent<Canvas>().sortOrder = sortOrder;
    return c;
  }
  Button& AddButton(const char* name, GameObject& parent, Vec2 size) {
    GameObject& o = CreateUiObject(world, name, &parent.transform());
    o.GetComponent<RectTransform>()->sizeDelta = size;
    o.AddComponent<Image>();
    return o.AddComponent<Button>();
  }
  // The margin of 50 reference pixels is 25 on the screen, so the panel covers the centre and most
  // of the screen around it.
  GameObject& AddPanel(GameObject& parent) {
    GameObject& panel = CreateUiObject(world, "panel", &parent.transform());
    panel.GetComponent<RectTransform>()->Stretch(50);
    panel.AddComponent<Image>();
    return panel;
  }
  UiHit At(Vec2 p) const { return UiHitTest(world, p, kScreen); }

  World world;
  GameObject* canvas;
  FloatingJoystick* joystick;
  Button* button;
};

TEST_F(HitTestTest, ButtonUnderThePointAndItsChildrenReachIt) {
  // x is 360 here: inside the button, but clear of the icon, which spans x 245 to 295.
  EXPECT_EQ(At(kCentre + Vec2(90, 0)).button, button);
  const UiHit onIcon = At(kCentre);
  EXPECT_EQ(onIcon.target->name(), "icon");
  EXPECT_EQ(onIcon.button, button) << "a child image hands the click to its button";
  EXPECT_EQ(onIcon.joystick, nullptr);
}

TEST_F(HitTestTest, OutsideTheButtonTheJoystickAreaTakesThePointer) {
  const UiHit hit = At({20, 900});
  EXPECT_EQ(hit.button, nullptr);
  EXPECT_EQ(hit.joystick, joystick);
  EXPECT_EQ(At({-5, 900}).target, nullptr) << "off the screen";
}

TEST_F(HitTestTest, PanelDrawnOverTheButtonBlocksItUnlessNotARaycastTarget) {
  GameObject& panel = AddPanel(*canvas);
  const UiHit blocked = At(kCentre);
  // The panel has no control of its own, and the pointer does not fall through to the button or
  // joystick behind it.
  EXPECT_EQ(blocked.target, &panel);
  EXPECT_EQ(blocked.button, nullptr);
  EXPECT_EQ(blocked.joystick, nullptr);
  panel.GetComponent<Image>()->raycastTarget = false;
  EXPECT_EQ(At(kCentre).button, button);
  panel.GetComponent<Image>()->raycastTarget = true;
  panel.GetComponent<Image>()->SetEnabled(false);
  EXPECT_EQ(At(kCentre).button, button) << "a disabled image is not drawn and takes no pointer";
}

TEST_F(HitTestTest, ButtonThatTakesNoClickStillBlocksWhatIsUnder) {
  // Covers 100x100 screen pixels at the centre, over the start button because it was added later.
  Button& top = AddButton("topButton", *canvas, {200, 200});
  EXPECT_EQ(At(kCentre).button, &top);
  top.interactable = false;
  const UiHit hit = At(kCentre);
  // target still names the button that refuses the click, while the button field stays null, so a
  // caller can tell a blocked pointer from a free one.
  EXPECT_EQ(hit.target, &top.gameObject());
  EXPECT_EQ(hit.button, nullptr);
  top.gameObject().SetActive(false);
  EXPECT_EQ(At(kCentre).button, button) << "hidden objects are not hit";
}

TEST_F(HitTestTest, ScaledToNothingIsNotHit) {
  // The icon shrinks along with its parent, so neither of them keeps the point from the joystick
  // area.
  button->transform().SetLocalScale(Vec3(0.0f));
  EXPECT_EQ(At(kCentre).joystick, joystick);
}

TEST_F(HitTestTest, HigherSortOrderCanvasIsOnTopWhateverTheCreationOrder) {
  GameObject& popup = NewCanvas("Popup", 1);
  Button& ok = AddButton("okButton", popup, {300, 300});
  EXPECT_EQ(At(kCentre).button, &ok);
  popup.GetComponent<Canvas>()->sortOrder = -1;
  EXPECT_EQ(At(kCentre).button, button);
  popup.GetComponent<Canvas>()->sortOrder = 0;
  EXPECT_EQ(At(kCentre).button, &ok) << "equal orders: the canvas created later is on top";
  // Only the Canvas component is disabled. The object stays active, yet its button is no longer
  // hit.
  popup.GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_EQ(At(kCentre).button, button);
}

TEST_F(HitTestTest, InputFieldTakesThePointer) {
  GameObject& o = CreateUiObject(world, "nameInput", &canvas->transform());
  o.GetComponent<RectTransform>()->sizeDelta = {600, 100};
  // The field has no Image and still takes the pointer. At 300x50 screen pixels it covers the
  // centre, over the button.
  InputField& field = o.AddComponent<InputField>();
  EXPECT_EQ(At(kCentre).inputField, &field);
  field.interactable = false;
  EXPECT_EQ(At(kCentre).inputField, nullptr);
  // A field that takes no input still shields the button beneath it.
  EXPECT_EQ(At(kCentre).button, nullptr);
}

}  // namespace
}  // namespace crumble
