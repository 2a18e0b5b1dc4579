// A small scene of our own for trying the desktop front end before the game's scenes exist: a hex
// floor in its four variants (some tiles dipped, some white, some gone), water below, characters of
// both look families in every animation state, the particle effects, name labels with an arrow over
// the player, and a menu canvas with a start button, texts, icons and a joystick area. The figures
// wear the game's own bodies (its rigs).
#pragma once

#include <cmath>
#include <string>

#include "content/Figures.h"
#include "content/Sprites.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiQuery.h"
#include "platform/ui/WorldLabel.h"

namespace crumble::desktop::dev {

// The pointers do not own anything: the objects live in the world passed to BuildDevScene, so the
// struct must not be used after that world is gone.
struct DevScene {
  GameObject* menu = nullptr;  // hidden by the start button
  GameObject* startButton = nullptr;
  GameObject* hud = nullptr;  // shown by the start button
  int clicks = 0;
};

// `anchor` is a fraction of the parent's rectangle with y pointing up, and `position` is an offset
// from that point. The title's {0.5, 1} with {0, -330} is therefore centred, 330 units below the
// top edge.
inline GameObject& UiObject(World& world, const std::string& name, GameObject& parent, Vec2 anchor,
                            Vec2 position, Vec2 size) {
  GameObject& o = CreateUiObject(world, name, &parent.transform());
  auto* rt = o.GetComponent<RectTransform>();
  rt->SetAnchor(anchor);
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  return o;
}

// Every label starts bold with a dark outline; a caller that wants plain text resets outlineColor
// on the returned component.
inline Text& Label(GameObject& o, const std::string& text, float size, Vec4 color = Vec4(1.0f)) {
  auto& t = o.AddComponent<Text>();
  t.text = text;
  t.fontSize = size;
  t.color = color;
  t.bold = true;
  t.outlineColor = Vec4(0.2f, 0.15f, 0.45f, 1.0f);
  t.outlineWidth = 5.0f;
  return t;
}

// Returns the new Image so that callers can go on to set its fill or turn off its raycast target.
inline Image& Sprite(GameObject& o, const std::string& sprite, Vec4 color = Vec4(1.0f)) {
  auto& i = o.AddComponent<Image>();
  i.sprite = content::Sprite(sprite);  // the game's recipe for the name
  i.color = color;
  return i;
}

// `bots` characters stand on the floor besides the player; `floorRings` rings of tiles around the
// centre tile (8 gives 217 tiles).
inline DevScene BuildDevScene(World& world, int bots = 6, int floorRings = 8) {
  // Placement, turns and colours come from arithmetic on the loop indices, not from random
  // numbers, so the same arguments lay out the same scene each time.
  DevScene scene;
  // Camera: high behind the arena, looking down on it, as the game's follow camera does.
  GameObject& cam = world.CreateObject("Main Camera");
  cam.AddComponent<Camera>().fieldOfView = 60.0f;
  cam.transform().SetPosition(Vec3(0.0f, 15.0f, -15.0f));
  // The view drops 15 units over 16.5 of depth, about 42 degrees below the horizontal.
  cam.transform().LookAt(Vec3(0.0f, 0.0f, 1.5f));

  const MaterialRef yellow = MakeMaterial("Hex_Yellow", Vec4(1.0f, 0.8f, 0.16f, 1.0f));
  const MaterialRef white = MakeMaterial("White", Vec4(0.97f, 0.97f, 0.95f, 1.0f));
  // All tiles share these four meshes, so a larger floor adds objects but no geometry.
  MeshRef variants[4];
  for (int v = 0; v < 4; ++v)
    variants[v] = MakeMesh("Hex_Yellow_" + std::to_string(v),
                           HexPrismShape{.radius = 0.97f, .height = 0.7f, .bevel = 0.13f, .variant = v});
  // `w` is the distance between neighbouring tile centres for a grid radius of 1. The mesh radius
  // of 0.97 is slightly smaller, which leaves a thin seam between tiles.
  const float r = 1.0f, w = std::sqrt(3.0f) * r;
  int index = 0;
  for (int q = -floorRings; q <= floorRings; ++q)
    for (int s = -floorRings; s <= floorRings; ++s) {
      // The three hex coordinates sum to zero. Bounding the third one as well cuts the corners off
      // the q, s parallelogram: with 8 rings, 289 pairs become 217 tiles.
      const int t = -q - s;
      if (std::abs(t) > floorRings) continue;
      // Counted before the gap test below, so a missing tile still uses up its number and the
      // tiles after it keep their look.
      ++index;
      // A step in q moves by w; a step in s moves by w / 2 and 1.5, whose length is also sqrt(0.75
      // + 2.25) = w, so all neighbours are equally far apart.
      const Vec3 p(w * (static_cast<float>(q) + static_cast<float>(s) * 0.5f), 0.0f,
                   1.5f * r * static_cast<float>(s));
      // Multiplying by a large odd constant and letting the unsigned product wrap scatters
      // consecutive indices, so the tests below do not form visible stripes.
      const unsigned h = static_cast<unsigned>(index) * 2654435761u;
      // Tiles with |q| + |s| up to 3 are never removed, which keeps the floor whole under the
      // player. This sum is not the ring number: q = 3, s = -3 is on ring 3 but sums to 6 and may
      // be gone.
      if (h % 37 == 0 && std::abs(q) + std::abs(s) > 3) continue;  // already gone
      GameObject& tile = world.CreateObject("Hex");
      tile.SetTag("Hex");
      // A dipped tile is always white too, while a white one need not be dipped.
      const bool dipped = h % 23 == 1, whitened = h % 19 == 2 || dipped;
      tile.transform().SetPosition(p - Vec3(0.0f, dipped ? 0.12f : 0.0f, 0.0f));
      // Turns by multiples of 60 degrees map a hexagon onto itself, so the tile still fits its
      // place.
      tile.transform().SetLocalEulerAngles(Vec3(0.0f, 60.0f * static_cast<float>(h % 6), 0.0f));
      // The shift takes higher bits than the turn above depends on most, so variant and rotation
      // do not go hand in hand.
      tile.AddComponent<MeshFilter>().mesh = variants[(h >> 8) % 4];
      tile.AddComponent<MeshRenderer>().materials = {whitened ? white : yellow};
    }

  // Characters: the player and some bots, both look families, every animation state.
  const Vec4 colors[][2] = {
      {{0.25f, 0.6f, 1.0f, 1}, {0.15f, 0.3f, 0.7f, 1}}, {{1.0f, 0.4f, 0.55f, 1}, {0.6f, 0.2f, 0.35f, 1}},
      {{0.45f, 0.9f, 0.4f, 1}, {0.2f, 0.5f, 0.2f, 1}},  {{0.8f, 0.45f, 1.0f, 1}, {0.4f, 0.2f, 0.6f, 1}},
      {{1.0f, 0.6f, 0.2f, 1}, {0.6f, 0.3f, 0.1f, 1}},   {{0.3f, 0.9f, 0.9f, 1}, {0.1f, 0.45f, 0.5f, 1}}};
  const char* names[] = {"You", "Mia", "Leo", "Ava", "Max", "Zoe", "Sam", "Ivy", "Kai", "Eli"};
  const MeshRef arrow = MakeMesh("Arrow", ArrowShape{.radius = 0.28f, .height = 0.5f});
  const MaterialRef blue = MakeMaterial("BlueArrow", Vec4(0.2f, 0.55f, 1.0f, 1.0f));
  // Index 0 is the player, so this makes bots + 1 characters. Jumping, falling and dancing belong
  // to indices 3, 4 and 5: fewer than 5 bots leave out the dancer.
  for (int i = 0; i <= bots; ++i) {
    // 2.4 radians is about 137.5 degrees, close to the golden angle, so successive characters
    // spread around the centre without lining up.
    const float a = static_cast<float>(i) * 2.4f;
    // Bots cycle through the distances 2.5, 3.9, 5.3 and 6.7; index 1 stands at 3.9 and index 4 at
    // 2.5.
    const float d = i == 0 ? 0.0f : 2.5f + static_cast<float>(i % 4) * 1.4f;
    GameObject& c = world.CreateObject(i == 0 ? "Player" : "Bot");
    c.SetTag(i == 0 ? "Player" : "Bot");
    const bool falling = i == 4;
    // The root is the character's capsule centre; its body (pivot at the feet) is a child.
    c.transform().SetPosition(Vec3(std::sin(a) * d, 0.95f + (falling ? -2.5f : 0.0f), std::cos(a) * d));
    c.transform().SetLocalEulerAngles(Vec3(0.0f, i == 0 ? 200.0f : static_cast<float>(i) * 67.0f, 0.0f));
    GameObject& body = world.CreateObject("Body", &c.transform());
    // Feet end up at 0.95 - 0.6 = 0.35, half the tiles' height of 0.7. Changing the root height,
    // this offset or the tile height alone would make the figures float or sink.
    body.transform().SetLocalPosition(Vec3(0.0f, -0.6f, 0.0f));
    auto& skin = body.AddComponent<SkinnedMeshRenderer>();
    // Three places further round the six colours than the clothing, so accent and clothing always
    // differ.
    const Vec4 accent = colors[(i + 3) % 6][0];
    if (i % 3 == 2) {
      skin.sharedMesh = MakeMesh("stickman", FigureShape{.rig = content::StickFigureRig()});
      skin.materials = {MakeMaterial("Stick", colors[i % 6][0])};
    } else {
      // 4 and 15 share no factor, so the rig numbers do not repeat within fifteen characters:
      // index 0 takes rig 3, index 1 rig 7 and index 3 rig 0.
      skin.sharedMesh =
          MakeMesh("Look", FigureShape{.rig = content::RoundFigureRig((i * 4 + 3) % 15), .accent = accent});
      skin.materials = {MakeMaterial("Skin", Vec4(0.96f, 0.79f, 0.65f, 1.0f)),
                        MakeMaterial("Clothing", colors[i % 6][0])};
    }
    auto& anim = body.AddComponent<Animator>();
    // Even indices move, which includes the faller at 4; the jumper at 3 and the dancer at 5 stand
    // still.
    anim.SetBool("isMoving", i % 2 == 0);
    if (i == 3) anim.SetBool("isJumping", true);
    if (falling) {
      anim.SetBool("isFalling", true);
      anim.SetTrigger("jumpToAir");
    }
    if (i == 5) anim.SetTrigger("dance");
    // The name label above the head, with the arrow over the player only.
    GameObject& nameObject = world.CreateObject("Name", &c.transform());
    nameObject.SetTag("Name");
    nameObject.transform().SetLocalPosition(Vec3(0.0f, 1.15f, 0.0f));
    auto& label = nameObject.AddComponent<WorldLabel>();
    label.text = names[i % 10];
    label.fontSize = 0.55f;
    // The condition groups as (i == 0 || i % 2), so the player and odd bots get blue and the other
    // even ones pink.
    label.outlineColor = i == 0 || i % 2 ? Vec4(0.2f, 0.45f, 1.0f, 1.0f) : Vec4(1.0f, 0.35f, 0.7f, 1.0f);
    if (i == 0) {
      GameObject& arrowObject = world.CreateObject("Arrow", &nameObject.transform());
      arrowObject.transform().SetLocalPosition(Vec3(0.0f, 0.75f, 0.0f));
      arrowObject.AddComponent<MeshFilter>().mesh = arrow;
      arrowObject.AddComponent<MeshRenderer>().materials = {blue};
    }
    // Dust under the runners, the trail on the faller, the spawn effect on one.
    GameObject& fx = world.CreateObject("Effect", &c.transform());
    fx.transform().SetLocalPosition(Vec3(0.0f, -0.6f, 0.0f));
    auto& ps = fx.AddComponent<ParticleSystem>();
    // The falling test comes first, then indices 1 and 3; everyone else gets dust, whether moving
    // or not.
    ps.kind = falling ? "trail" : (i == 1 ? "spawn" : (i == 3 ? "land" : "dust"));
    // Looping keeps the effect on screen however late the scene is looked at. The settings are
    // made before Play so that it starts with them.
    ps.loop = true;
    ps.duration = 1.2f;
    ps.Play();
  }
  for (const char* kind : {"splash", "confetti"}) {
    GameObject& fx = world.CreateObject(kind);
    // The first letter tells the two kinds apart, so another kind beginning with s would land at
    // the splash's spot far below the floor.
    fx.transform().SetPosition(kind[0] == 's' ? Vec3(-9.0f, -13.5f, 6.0f) : Vec3(0.0f, 2.0f, 2.0f));
    auto& ps = fx.AddComponent<ParticleSystem>();
    ps.kind = kind;
    ps.loop = true;
    ps.duration = 1.5f;
    ps.Play();
  }

  // The menu: a canvas for a 1080 × 1920 portrait screen.
  GameObject& canvas = world.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  GameObject& joystickArea = UiObject(world, "joystick", canvas, {0.5f, 0.5f}, {0, 0}, {0, 0});
  // Stretch makes the area fill the canvas, replacing the point anchor and zero size given above.
  joystickArea.GetComponent<RectTransform>()->Stretch();
  joystickArea.AddComponent<FloatingJoystick>();
  // Hidden until the start button is pressed; the countdown added to it further down is hidden
  // along with it.
  joystickArea.SetActive(false);
  scene.hud = &joystickArea;

  GameObject& menu = UiObject(world, "Menu", canvas, {0.5f, 0.5f}, {0, 0}, {0, 0});
  menu.GetComponent<RectTransform>()->Stretch();
  scene.menu = &menu;
  Label(UiObject(world, "title", menu, {0.5f, 1.0f}, {0, -330}, {1000, 200}), "CRUMBLE", 170,
        Vec4(1, 0.85f, 0.2f, 1));
  GameObject& moneyPanel = UiObject(world, "moneyPanel", menu, {0.0f, 1.0f}, {230, -90}, {380, 110});
  Sprite(moneyPanel, "rounded", Vec4(0.1f, 0.1f, 0.25f, 0.45f));
  Sprite(UiObject(world, "coin", moneyPanel, {0.0f, 0.5f}, {55, 0}, {90, 90}), "coin");
  Label(UiObject(world, "moneyText", moneyPanel, {0.5f, 0.5f}, {40, 0}, {260, 100}), "1 250", 64);
  GameObject& soundButton = UiObject(world, "soundButton", menu, {1.0f, 1.0f}, {-90, -90}, {120, 120});
  Sprite(soundButton, "sound_on");
  soundButton.AddComponent<Button>();
  GameObject& namesButton = UiObject(world, "namesButton", menu, {1.0f, 1.0f}, {-230, -90}, {120, 120});
  Sprite(namesButton, "names_on");
  namesButton.AddComponent<Button>();
  // A child of the names button, so its anchor is that button's top right corner and it moves and
  // hides with the button.
  Sprite(UiObject(world, "badge", namesButton, {1.0f, 1.0f}, {-10, -10}, {46, 46}), "badge");

  GameObject& rank = UiObject(world, "rank", menu, {0.5f, 1.0f}, {0, -560}, {760, 200});
  Sprite(rank, "panel", Vec4(1, 1, 1, 0.92f));
  Sprite(UiObject(world, "trophy", rank, {0.0f, 0.5f}, {110, 0}, {150, 150}), "trophy_gold");
  // A spacing of 70 leaves 14 units between dots 56 wide; the seven run from 240 to 660 inside the
  // 760 wide panel, the first three full.
  for (int d = 0; d < 7; ++d)
    Sprite(
        UiObject(world, "dot", rank, {0.0f, 0.5f}, {240.0f + 70.0f * static_cast<float>(d), -25}, {56, 56}),
        d < 3 ? "dot_full" : "dot_empty");
  auto& rankText = Label(UiObject(world, "rankText", rank, {0.0f, 0.5f}, {450, 45}, {440, 70}), "GOLD", 56,
                         Vec4(0.3f, 0.25f, 0.5f, 1));
  // Has to follow Label, which always sets an outline.
  rankText.outlineColor.reset();

  GameObject& nameField = UiObject(world, "nameField", menu, {0.5f, 0.0f}, {0, 640}, {700, 130});
  Sprite(nameField, "rounded", Vec4(1, 1, 1, 0.95f));
  auto& field = nameField.AddComponent<InputField>();
  field.placeholder = "Your name";
  field.characterLimit = 12;
  field.fontSize = 60;
  // Six characters, within the limit of twelve set above.
  field.SetText("Player");

  GameObject& start = UiObject(world, "startButton", menu, {0.5f, 0.0f}, {0, 420}, {640, 200});
  Sprite(start, "button", Vec4(0.35f, 0.85f, 0.35f, 1.0f));
  // Kept for the listener added at the end; the other buttons get none here and only take up
  // presses.
  auto& button = start.AddComponent<Button>();
  Label(UiObject(world, "startText", start, {0.5f, 0.5f}, {0, 8}, {600, 180}), "PLAY", 110);
  scene.startButton = &start;

  GameObject& shop = UiObject(world, "shopButton", menu, {0.0f, 0.0f}, {170, 170}, {200, 200});
  Sprite(shop, "button", Vec4(1.0f, 0.6f, 0.2f, 1));
  shop.AddComponent<Button>();
  Sprite(UiObject(world, "shopIcon", shop, {0.5f, 0.5f}, {0, 10}, {120, 120}), "skin_blue");
  GameObject& gift = UiObject(world, "dailyButton", menu, {1.0f, 0.0f}, {-170, 170}, {200, 200});
  Sprite(gift, "button", Vec4(0.3f, 0.65f, 1.0f, 1));
  gift.AddComponent<Button>();
  Sprite(UiObject(world, "giftIcon", gift, {0.5f, 0.5f}, {0, 10}, {120, 120}), "gift");
  auto& timer = Sprite(UiObject(world, "timer", menu, {0.5f, 0.0f}, {0, 170}, {150, 150}), "ring",
                       Vec4(1, 0.85f, 0.2f, 1));
  timer.fillMethod = FillMethod::Radial360;
  // The ring is drawn for 0.7 of the circle, or 252 degrees.
  timer.fillAmount = 0.7f;

  // The in-round countdown number sits in the HUD with the joystick.
  Sprite(UiObject(world, "countdown", joystickArea, {0.5f, 0.5f}, {0, 300}, {400, 400}), "countdown_3")
      .raycastTarget = false;

  Handle<GameObject> menuHandle = menu.handle(), hudHandle = joystickArea.handle();
  DevScene* out = nullptr;
  (void)out;
  // The listener outlives this function, so it captures handles by value: a reference to the local
  // `scene` would dangle. Each handle is checked on use, so a press after either object is
  // destroyed skips it.
  button.onClick.AddListener([menuHandle, hudHandle] {
    if (GameObject* m = menuHandle.get()) m->SetActive(false);
    if (GameObject* h = hudHandle.get()) h->SetActive(true);
  });
  return scene;
}

// Every sprite by name in a grid over a dark panel, with its name under it, to look at them all.
inline void BuildSpriteGallery(World& world) {
  static const char* const kNames[] = {"coin",
                                       "sound_on",
                                       "sound_off",
                                       "names_on",
                                       "names_off",
                                       "trophy_bronze",
                                       "trophy_silver",
                                       "trophy_gold",
                                       "trophy_platinum",
                                       "trophy_diamond",
                                       "dot_empty",
                                       "dot_full",
                                       "badge",
                                       "countdown_1",
                                       "countdown_2",
                                       "countdown_3",
                                       "go",
                                       "panel",
                                       "button",
                                       "circle",
                                       "ring",
                                       "rounded",
                                       "close",
                                       "play",
                                       "video",
                                       "lock",
                                       "check",
                                       "star",
                                       "gift",
                                       "arrow_left",
                                       "arrow_right",
                                       "joystick_base",
                                       "joystick_knob",
                                       "skin_ninja",
                                       "unknown",
                                       "ui/pill",
                                       "ui/card",
                                       "ui/field",
                                       "ui/bot",
                                       "ui/splash",
                                       "ui/crown",
                                       "frame_uncommon",
                                       "frame_rare",
                                       "frame_epic",
                                       "frame_epic_active"};
  GameObject& canvas = world.CreateObject("Gallery");
  canvas.AddComponent<Canvas>();
  GameObject& back = UiObject(world, "back", canvas, {0.5f, 0.5f}, {0, 0}, {0, 0});
  back.GetComponent<RectTransform>()->Stretch();
  Sprite(back, "", Vec4(0.3f, 0.5f, 0.75f, 1.0f));
  int i = 0;
  for (const char* name : kNames) {
    // Seven columns, filled row by row: entry 8 is in column 1 of row 1, at x = 240 and y = -285.
    // The 45 names take seven rows, the last holding three.
    const float x = 90.0f + 150.0f * static_cast<float>(i % 7),
                y = -90.0f - 195.0f * static_cast<float>(i / 7);
    Vec4 tint(1.0f);
    // Copied into a string so that the comparisons below look at the text and not at pointer
    // values.
    const std::string n = name;
    if (n == "button") tint = Vec4(0.35f, 0.85f, 0.35f, 1);
    if (n == "circle" || n == "ring") tint = Vec4(1, 0.8f, 0.2f, 1);
    Sprite(UiObject(world, n, canvas, {0.0f, 1.0f}, {x, y},
                    {125, n == "button" || n == "ui/pill" || n == "ui/field" ? 80.0f : 125.0f}),
           n, tint);
    // A width of 145 stays within the column spacing of 150, so neighbouring captions do not
    // overlap.
    auto& t = Label(UiObject(world, n + "Label", canvas, {0.0f, 1.0f}, {x, y - 85}, {145, 30}), n, 24);
    t.outlineColor.reset();
    ++i;
  }
}

}  // namespace crumble::desktop::dev
