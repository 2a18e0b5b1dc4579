// The front end in a real window: needs a display (CI runs it under Xvfb); skipped without one.
#include "platform/desktop/DesktopRunner.h"
#include "platform/engine/Log.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/desktop/DesktopDevScene.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/desktop/WindowPlacement.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/UiKeys.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace crumble::desktop {
namespace {

struct Picture {
  int width = 0, height = 0;
  std::size_t colours = 0;
  std::vector<unsigned char> pixels;
};

Picture Load(const std::string& path) {
  Picture p;
  int channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 3);
  if (!data) return p;
  p.pixels.assign(data, data + static_cast<std::size_t>(p.width) * p.height * 3);
  stbi_image_free(data);
  std::set<unsigned> seen;
  for (std::size_t i = 0; i + 2 < p.pixels.size(); i += 3 * 7)
    seen.insert(p.pixels[i] << 16 | p.pixels[i + 1] << 8 | p.pixels[i + 2]);
  p.colours = seen.size();
  return p;
}

// The GL driver and D-Bus keep a few allocations for the life of the process (from libraries that
// are unloaded before the leak check can name them); the window runs are not checked for leaks.
int RunIgnoringDriverLeaks(World& world, const DesktopOptions& options) {
#if defined(__SANITIZE_ADDRESS__)
  __lsan::ScopedDisabler driverLeaks;
#endif
  return DesktopRunner().Run(world, options);
}

class DesktopRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    dir_ = std::filesystem::temp_directory_path() / ("crumble_desktop_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(DesktopRunnerTest, SeesTheDisplay) {
#if defined(__SANITIZE_ADDRESS__)
  __lsan::ScopedDisabler dbusLeaks;
#endif
  EXPECT_TRUE(DesktopRunner::DisplayAvailable());
}

TEST(DesktopRunnerNoDisplayTest, SaysSoWithoutOpeningAnything) {
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  ::unsetenv("DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const std::string savedDriver = driver ? driver : "";
  ::setenv("SDL_VIDEODRIVER", "x11", 1);  // no fallback to an off-screen driver
  {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler dbusLeaks;  // SDL's D-Bus connection, kept when video fails to start
#endif
    EXPECT_FALSE(DesktopRunner::DisplayAvailable());
  }
  World world;
  DesktopOptions options;
  options.sound = false;
  EXPECT_EQ(RunIgnoringDriverLeaks(world, options), 1);
  if (!saved.empty()) ::setenv("DISPLAY", saved.c_str(), 1);
  if (savedDriver.empty())
    ::unsetenv("SDL_VIDEODRIVER");
  else
    ::setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
}

TEST_F(DesktopRunnerTest, TheMenuScreenshotHasTheWindowsSizeAndIsNotBlank) {
  World world;
  dev::BuildDevScene(world, 4, 5);
  DesktopOptions options;
  options.screenshotPath = (dir_ / "menu.png").string();
  options.quitAfterSeconds = 0.3;
  options.sound = false;
  options.shutdownWorld = false;  // the test reads the scene afterwards
  ASSERT_EQ(RunIgnoringDriverLeaks(world, options), 0);
  const Picture shot = Load(options.screenshotPath);
  EXPECT_EQ(shot.width, 540);
  EXPECT_EQ(shot.height, 960);
  EXPECT_GT(shot.colours, 100u) << "a blank or flat picture";
}

TEST_F(DesktopRunnerTest, AScreenshotTheDiskRefusesIsAFailureNotATruncatedPicture) {
  for (const std::string& path : {std::string("/dev/full"), (dir_ / "missing" / "menu.png").string()}) {
    SCOPED_TRACE(path);
    World world;
    dev::BuildDevScene(world, 4, 5);
    DesktopOptions options;
    options.screenshotPath = path;
    options.quitAfterSeconds = 0.2;
    options.sound = false;
    LogCapture log;
    EXPECT_EQ(RunIgnoringDriverLeaks(world, options), 1);
    EXPECT_TRUE(log.Contains("cannot write the screenshot"));
  }
}

TEST_F(DesktopRunnerTest, AClickOnTheStartButtonChangesWhatIsShown) {
  const auto shoot = [&](const std::string& name, bool click) {
    World world;
    dev::DevScene scene = dev::BuildDevScene(world, 4, 5);
    DesktopOptions options;
    options.screenshotPath = (dir_ / name).string();
    // Counted in frames, not seconds: on a loaded machine the press and the release must still
    // come well before the last frame.
    options.frames = 8;
    options.quitAfterSeconds = 30;  // a safety net: the frame limit ends the run
    options.sound = false;
    options.shutdownWorld = false;
    int step = 0;
    Handle<GameObject> start = scene.startButton->handle();
    options.beforeFrame = [&](World&) {
      if (!click || step >= 2 || !start) return;
      // Through SDL's own queue, as a real mouse would: press on one frame, release on the next.
      const Rect r = start->GetComponent<RectTransform>()->WorldRect(Vec2(540.0f, 960.0f));
      SDL_Event e{};
      e.type = step == 0 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = static_cast<int>(r.center().x);
      e.button.y = static_cast<int>(r.center().y);
      SDL_PushEvent(&e);
      ++step;
    };
    EXPECT_EQ(RunIgnoringDriverLeaks(world, options), 0);
    EXPECT_EQ(scene.menu->activeSelf(), !click);
    return Load(options.screenshotPath);
  };
  const Picture before = shoot("before.png", false);
  const Picture after = shoot("after.png", true);
  ASSERT_EQ(before.pixels.size(), after.pixels.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < before.pixels.size(); ++i) differing += before.pixels[i] != after.pixels[i];
  EXPECT_GT(differing, before.pixels.size() / 20) << "the menu should be gone";
}

// World labels hide behind solid things, as text placed in the world would.
TEST_F(DesktopRunnerTest, SolidMeshesAndTheWaterHideWhatIsBehindThem) {
#if defined(__SANITIZE_ADDRESS__)
  __lsan::ScopedDisabler driverLeaks;
#endif
  DesktopWindow window("test", 64, 64, false, true);
  ASSERT_TRUE(window.ok()) << window.error();
  World world;
  GameObject& cam = world.CreateObject("camera");
  cam.AddComponent<Camera>();
  cam.transform().SetPosition(Vec3(0.0f, 0.0f, -10.0f));  // looking along +z
  GameObject& wall = world.CreateObject("wall");
  wall.transform().SetPosition(Vec3(0.0f, 0.0f, 0.0f));
  wall.AddComponent<MeshFilter>().mesh = MakeMesh("wall", BoxShape{Vec3(2, 2, 0.5f)});
  wall.AddComponent<MeshRenderer>().materials = {MakeMaterial("grey", Vec4(0.5f, 0.5f, 0.5f, 1.0f))};
  {
    SceneRenderer scene;
    scene.style.waterHeight = -5.0f;
    scene.Draw(world, 64, 64);
    struct Case {
      const char* what;
      Vec3 point;
      bool hidden;
    } cases[] = {
        {"behind the wall", {0, 0, 5}, true},
        {"behind it, off to the side", {4, 0, 5}, false},
        {"in front of it", {0, 0, -3}, false},
        {"under the water", {4, -8, 5}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(scene.Hidden(c.point), c.hidden) << c.what;
  }
}

// Wherever the camera looks from above the water, nothing of the cleared screen is left: the sky
// reaches down to the water's far edge, whether that edge is level, tilted, or turned corner-on.
TEST_F(DesktopRunnerTest, TheSkyMeetsTheFarWaterWhereverTheCameraLooks) {
#if defined(__SANITIZE_ADDRESS__)
  __lsan::ScopedDisabler driverLeaks;
#endif
  constexpr int kSize = 64;
  DesktopWindow window("test", kSize, kSize, false, true);
  ASSERT_TRUE(window.ok()) << window.error();
  const struct {
    const char* what;
    Vec3 position, euler;  // degrees: pitch, yaw, roll
  } cases[] = {
      {"level", {0, 5, 0}, {0, 0, 0}},
      {"looking down", {0, 5, 0}, {25, 0, 0}},
      {"at a corner of the water", {0, 5, 0}, {5, 45, 0}},
      {"rolled", {0, 5, 0}, {5, 30, 20}},
      {"high up", {0, 80, 0}, {10, 0, 0}},
  };
  for (const auto& c : cases) {
    World world;
    GameObject& cam = world.CreateObject("camera");
    cam.AddComponent<Camera>().backgroundColor = Vec4(1.0f, 0.0f, 0.0f, 1.0f);  // a red sky
    cam.transform().SetPosition(c.position);
    cam.transform().SetLocalEulerAngles(c.euler);
    SceneRenderer scene;
    scene.style.waterHeight = 0.0f;
    scene.style.waterColor = Vec4(0.1f, 0.6f, 0.1f, 1.0f);
    scene.Draw(world, kSize, kSize);
    std::vector<unsigned char> pixels(kSize * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int cleared = 0;  // pixels still at the clear colour (153, 204, 242)
    for (std::size_t i = 0; i < pixels.size(); i += 4)
      cleared += std::abs(pixels[i] - 153) < 4 && std::abs(pixels[i + 1] - 204) < 4 &&
                 std::abs(pixels[i + 2] - 242) < 4;
    EXPECT_EQ(cleared, 0) << c.what;
  }
}

// Far things fade into the horizon and near ones keep their colour, whichever batch they share; and
// each frame draws where things are now, also when a frame before drew the very same.
TEST_F(DesktopRunnerTest, TheFogFollowsDistanceAndEachFrameDrawsWhereThingsAreNow) {
#if defined(__SANITIZE_ADDRESS__)
  __lsan::ScopedDisabler driverLeaks;
#endif
  constexpr int kSize = 64;
  DesktopWindow window("test", kSize, kSize, false, true);
  ASSERT_TRUE(window.ok()) << window.error();
  World world;
  GameObject& cam = world.CreateObject("camera");
  cam.AddComponent<Camera>().backgroundColor = Vec4(0.0f, 0.0f, 1.0f, 1.0f);  // the horizon (153, 153, 255)
  const MeshRef box = MakeMesh("box", BoxShape{});
  const MaterialRef red = MakeMaterial("red", Vec4(1.0f, 0.0f, 0.0f, 1.0f));
  const auto place = [&](const char* name, Vec3 at, float size) -> GameObject& {
    GameObject& o = world.CreateObject(name);
    o.transform().SetPosition(at);
    o.transform().SetLocalScale(Vec3(size));
    o.AddComponent<MeshFilter>().mesh = box;
    o.AddComponent<MeshRenderer>().materials = {red};
    return o;
  };
  // The same mesh: one batch, one of it in the fog's reach. Pixel columns about 21 and 43, row 32.
  GameObject& near = place("near", Vec3(-1.5f, 0.0f, 8.0f), 1.0f);
  place("far", Vec3(60.0f, 0.0f, 300.0f), 40.0f);
  SceneRenderer scene;
  scene.style.waterHeight = -50.0f;
  const auto pixel = [&](int x, int y) {
    std::array<unsigned char, 4> p{};
    glReadPixels(x, kSize - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
  };
  const auto red_ = [](std::array<unsigned char, 4> p) { return p[0] > 128 && p[2] < 64; };
  const auto horizon = [](std::array<unsigned char, 4> p) {
    return std::abs(p[0] - 153) < 8 && std::abs(p[1] - 153) < 8 && std::abs(p[2] - 255) < 8;
  };
  for (int frame = 0; frame < 2; ++frame) {  // the second frame is the first again
    scene.Draw(world, kSize, kSize);
    EXPECT_TRUE(red_(pixel(21, 32))) << "the near box keeps its colour, frame " << frame;
    EXPECT_TRUE(horizon(pixel(43, 32))) << "the far box is lost in the fog, frame " << frame;
  }
  near.transform().SetPosition(Vec3(1.5f, 0.0f, 8.0f));
  scene.Draw(world, kSize, kSize);
  EXPECT_TRUE(red_(pixel(42, 32))) << "the near box where it went";
  EXPECT_FALSE(red_(pixel(21, 32))) << "and not where it was";
}

// Records the pause calls the application receives.
class PauseProbe : public Component {
 public:
  std::vector<bool>* calls = nullptr;
  void OnApplicationPause(bool paused) override { calls->push_back(paused); }
};

TEST_F(DesktopRunnerTest, TypingIntoAFieldEndsWithEnterAndFocusPausesAndClosingQuits) {
  World world;
  dev::BuildDevScene(world, 2, 3);
  std::vector<bool> pauses;
  world.CreateObject("probe").AddComponent<PauseProbe>().calls = &pauses;
  InputField* field = FindByPath(world, "nameField").object()->GetComponent<InputField>();
  std::vector<std::string> ended;
  field->onEndEdit.AddListener([&](const std::string& text) { ended.push_back(text); });
  const Rect r = field->gameObject().GetComponent<RectTransform>()->WorldRect(Vec2(540.0f, 960.0f));

  DesktopOptions options;
  options.quitAfterSeconds = 20;  // a safety net: the close request below ends the run
  options.sound = false;
  options.shutdownWorld = false;  // the test reads the scene afterwards
  constexpr int kSettle = 30;
  constexpr int kLongestSettle = 300;
  int frame = 0;
  int scriptStart = -1;
  int settledSince = 0;
  options.beforeFrame = [&](World&) {
    SDL_Event e{};
    const auto mouse = [&](Uint32 type) {
      e.type = type;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = static_cast<int>(r.center().x);
      e.button.y = static_cast<int>(r.center().y);
    };
    const auto key = [&](Uint32 type) {
      e.type = type;
      e.key.keysym.scancode = SDL_SCANCODE_RETURN;
      e.key.keysym.sym = SDLK_RETURN;
    };
    const auto window = [&](Uint8 what) {
      e.type = SDL_WINDOWEVENT;
      e.window.event = what;
    };
    // The window's own focus events arrive while it is mapped, late on a loaded machine; the scripted
    // ones start once the window holds the keyboard (or, where nothing ever gives it focus, later).
    if (scriptStart < 0 && frame >= kSettle &&
        ((SDL_GetKeyboardFocus() != nullptr && frame >= settledSince + kSettle) || frame >= kLongestSettle))
      scriptStart = frame;
    if (SDL_GetKeyboardFocus() == nullptr) settledSince = frame;
    const int step = scriptStart < 0 ? -1 : frame - scriptStart;
    ++frame;
    switch (step) {
      case 1:
        mouse(SDL_MOUSEBUTTONDOWN);
        break;
      case 2:
        mouse(SDL_MOUSEBUTTONUP);
        break;
      case 5:
        e.type = SDL_TEXTINPUT;
        std::strcpy(e.text.text, "Bo");
        break;
      case 6:
        e.type = SDL_TEXTINPUT;
        std::strcpy(e.text.text, "b");
        break;
      case 8:
        key(SDL_KEYDOWN);
        break;
      case 10:
        key(SDL_KEYUP);
        break;
      case 12:
        window(SDL_WINDOWEVENT_FOCUS_LOST);
        break;
      case 14:
        window(SDL_WINDOWEVENT_FOCUS_GAINED);
        break;
      case 16:
        window(SDL_WINDOWEVENT_MINIMIZED);
        break;
      case 18:
        window(SDL_WINDOWEVENT_RESTORED);
        break;
      case 20:
        e.type = SDL_QUIT;
        break;
      default:
        return;
    }
    SDL_PushEvent(&e);
  };
  EXPECT_EQ(RunIgnoringDriverLeaks(world, options), 0);
  EXPECT_LT(frame, kLongestSettle + 200) << "the close request should end the run";
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0], "Bob") << "focusing the field selects its text, so typing replaces it";
  EXPECT_EQ(field->text(), ended[0]);
  EXPECT_FALSE(field->focused);
  ASSERT_GE(pauses.size(), 4u);
  EXPECT_EQ(std::vector<bool>(pauses.end() - 4, pauses.end()), (std::vector<bool>{true, false, true, false}))
      << "focus lost, gained, minimised, restored";
}

// Pushes one scripted SDL event a frame, from a list; a step of `nullopt` pushes nothing.
struct EventScript {
  std::vector<std::function<void(SDL_Event&)>> steps;
  std::size_t next = 0;
  void operator()() {
    if (next >= steps.size()) return;
    SDL_Event e{};
    const auto& step = steps[next++];
    if (!step) return;
    step(e);
    SDL_PushEvent(&e);
  }
};

std::function<void(SDL_Event&)> Key(SDL_Scancode code, Uint16 mod = KMOD_NONE, bool down = true) {
  return [=](SDL_Event& e) {
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
  };
}
std::function<void(SDL_Event&)> WindowEvent(Uint8 what) {
  return [=](SDL_Event& e) {
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
  };
}

// Hidden windows: no other test's window takes their focus, so only the scripted events count.
DesktopOptions HiddenRun() {
  DesktopOptions options;
  options.hiddenWindow = true;
  options.sound = false;
  options.shutdownWorld = false;
  options.quitAfterSeconds = 30;  // a safety net: the frame limits end the runs
  return options;
}

TEST_F(DesktopRunnerTest, F11AndAltEnterToggleFullscreenEscapeAndEnterRaiseBackAndConfirm) {
  World world;
  dev::BuildDevScene(world, 2, 3);
  UiKeys& uiKeys = world.AddService(std::make_unique<UiKeys>());
  std::vector<std::string> requests;
  uiKeys.onBack.AddListener([&] { requests.push_back("back"); });
  uiKeys.onConfirm.AddListener([&] { requests.push_back("confirm"); });
  std::vector<bool> fullscreen;  // the window's state after each step
  EventScript script{{Key(SDL_SCANCODE_F11),
                      {},
                      Key(SDL_SCANCODE_RETURN, KMOD_LALT),
                      {},
                      Key(SDL_SCANCODE_ESCAPE),
                      Key(SDL_SCANCODE_AC_BACK),
                      Key(SDL_SCANCODE_RETURN),
                      Key(SDL_SCANCODE_KP_ENTER)}};
  DesktopOptions options = HiddenRun();
  options.frames = 12;
  options.beforeFrame = [&](World&) {
    fullscreen.push_back((SDL_GetWindowFlags(SDL_GL_GetCurrentWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP) !=
                         0);
    script();
  };
  ASSERT_EQ(RunIgnoringDriverLeaks(world, options), 0);
  ASSERT_GE(fullscreen.size(), 5u);
  EXPECT_EQ(std::vector<bool>(fullscreen.begin(), fullscreen.begin() + 5),
            (std::vector<bool>{false, true, true, false, false}))
      << "F11 goes fullscreen, Alt+Enter comes back";
  EXPECT_EQ(requests, (std::vector<std::string>{"back", "back", "confirm", "confirm"}))
      << "Alt+Enter is not a confirm";
}

// A pad plugged in mid-game steers the shown joystick and presses A and B: SDL's virtual controller
// stands in for one, through the same events a real pad sends.
TEST_F(DesktopRunnerTest, APadPluggedInWhileTheGameRunsSteersAndConfirms) {
  World world;
  dev::DevScene scene = dev::BuildDevScene(world, 2, 3);
  scene.hud->SetActive(true);
  FloatingJoystick* joystick = scene.hud->GetComponent<FloatingJoystick>();
  UiKeys& uiKeys = world.AddService(std::make_unique<UiKeys>());
  std::vector<std::string> requests;
  uiKeys.onBack.AddListener([&] { requests.push_back("back"); });
  uiKeys.onConfirm.AddListener([&] { requests.push_back("confirm"); });
  int index = -1, frame = 0;
  SDL_Joystick* pad = nullptr;
  Vec2 steered(0.0f), afterRemoval(1.0f);
  // Pads speak only to a focused window, and a hidden one never has the focus.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  DesktopOptions options = HiddenRun();
  options.frames = 12;
  options.beforeFrame = [&](World&) {
    switch (frame++) {
      case 1:
        index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index >= 0) pad = SDL_JoystickOpen(index);
        break;
      case 3:
        if (!pad) break;
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed away: up
        SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
        break;
      case 5:
        steered = Vec2(joystick->Horizontal(), joystick->Vertical());
        if (!pad) break;
        SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
        SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 1);
        break;
      case 7:
        if (!pad) break;
        SDL_JoystickClose(pad);
        SDL_JoystickDetachVirtual(index);
        pad = nullptr;
        break;
      case 9:
        afterRemoval = Vec2(joystick->Horizontal(), joystick->Vertical());
        break;
      default:
        break;
    }
  };
  ASSERT_EQ(RunIgnoringDriverLeaks(world, options), 0);
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, nullptr);
  if (index < 0) GTEST_SKIP() << "no virtual controllers here";
  EXPECT_NEAR(steered.x, 0.0f, 1e-3f);
  EXPECT_NEAR(steered.y, 1.0f, 1e-3f);
  EXPECT_EQ(requests, (std::vector<std::string>{"confirm", "back"}));
  EXPECT_EQ(afterRemoval, Vec2(0.0f)) << "a pad pulled out lets go of the stick";
}

TEST_F(DesktopRunnerTest, WhileTheWindowHasLostTheFocusGameTimeStandsStill) {
  World world;
  dev::BuildDevScene(world, 2, 3);
  std::vector<double> gameTime;  // before each frame
  EventScript script{{{}, {}, WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)}};
  for (int i = 0; i < 20; ++i) script.steps.push_back({});
  script.steps.push_back(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
  for (int i = 0; i < 5; ++i) script.steps.push_back({});
  script.steps.push_back(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));  // still minimised
  for (int i = 0; i < 5; ++i) script.steps.push_back({});
  script.steps.push_back(WindowEvent(SDL_WINDOWEVENT_RESTORED));
  DesktopOptions options = HiddenRun();
  options.frames = static_cast<long>(script.steps.size()) + 10;
  options.beforeFrame = [&](World& w) {
    gameTime.push_back(w.time().timeAsDouble());
    script();
  };
  ASSERT_EQ(RunIgnoringDriverLeaks(world, options), 0);
  ASSERT_EQ(gameTime.size(), script.steps.size() + 10);
  // The event pushed before frame k is seen in frame k: frames 2 to the restore's are away.
  const std::size_t lost = 2, back = script.steps.size() - 1;
  EXPECT_LT(gameTime[1], gameTime[lost + 1]) << "the game ran before";
  EXPECT_EQ(gameTime[lost + 1], gameTime[back + 1]) << "lost, minimised, focused but minimised: all away";
  EXPECT_LT(gameTime[back + 1], gameTime.back()) << "and runs on once restored";
  EXPECT_FALSE(world.applicationPaused());
}

TEST_F(DesktopRunnerTest, TheWindowOpensWhereAndAsLargeAsItWasLeft) {
  const std::filesystem::path file = dir_ / "window.json";
  const auto run = [&](bool sizeGiven, const std::function<void()>& act) {
    World world;
    dev::BuildDevScene(world, 2, 3);
    DesktopOptions options = HiddenRun();
    options.placementFile = file;
    options.sizeGiven = sizeGiven;
    options.width = 400;
    options.height = 500;
    options.frames = 4;
    int w = 0, h = 0, frame = 0;
    options.beforeFrame = [&](World&) {
      if (frame++ == 0) SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &w, &h);
      if (frame == 2 && act) act();
    };
    EXPECT_EQ(RunIgnoringDriverLeaks(world, options), 0);
    return std::pair(w, h);
  };
  EXPECT_EQ(run(false, [] { SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 360, 640); }), std::pair(400, 500))
      << "nothing remembered yet: the asked size";
  EXPECT_EQ(run(false, {}), std::pair(360, 640)) << "the size it was left at";
  EXPECT_EQ(run(true, {}), std::pair(400, 500)) << "a size asked on the command line wins";
  std::ofstream(file) << "{ damaged";
  EXPECT_EQ(run(false, {}), std::pair(400, 500)) << "a damaged file is ignored";
}

// The render scale is the display's one setting: one asked for is kept with the window for the
// next launch, a launch that asks nothing keeps it, and asking for "auto" (0) forgets it.
TEST_F(DesktopRunnerTest, AnAskedRenderScaleIsKeptWithTheWindowUntilAutoIsAsked) {
  const std::filesystem::path file = dir_ / "window.json";
  const auto run = [&](std::optional<float> scale) {
    World world;
    dev::BuildDevScene(world, 2, 3);
    DesktopOptions options = HiddenRun();
    options.placementFile = file;
    options.renderScale = scale;
    options.frames = 2;
    EXPECT_EQ(RunIgnoringDriverLeaks(world, options), 0);
    const std::optional<WindowPlacement> kept = ReadWindowPlacement(file);
    return kept ? kept->renderScale : -1.0f;
  };
  EXPECT_FLOAT_EQ(run(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(run(std::nullopt), 0.5f) << "nothing asked: the kept one stays";
  EXPECT_FLOAT_EQ(run(0.0f), 0.0f) << "auto forgets it";
  EXPECT_FLOAT_EQ(run(std::nullopt), 0.0f);
}

}  // namespace
}  // namespace crumble::desktop
