/*
 * Parses a line-based script into steps, then plays them against a World between its frames.
 * ParseScript checks the arguments' form up front, so Run can use a step's fields as they are.
 * Advance moves next_ through the steps until a wait begins, a step fails or the list ends, so
 * several steps can run between two frames. The steer value and the screen size outlive their
 * steps: later calls apply the first again, and the on-screen checks measure against the second.
 * Failures pass through Fail, which sets failed_ for good and so stops every later Advance.
 */
#include "app/Script.h"

#include <charconv>
#include <cmath>
#include <ostream>

#include "platform/engine/Camera.h"
#include "platform/engine/World.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiKeys.h"
#include "platform/ui/UiQuery.h"
#include "platform/ui/WorldLabel.h"

namespace crumble::app {
namespace {

// Dropping '\r' as well lets a script with CRLF line ends parse like one with LF. The result is a
// view into the caller's text, not a copy.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits off the first word; `rest` keeps the remainder with its inner spaces.
std::string_view NextWord(std::string_view& rest) {
  rest = Trim(rest);
  std::size_t end = rest.find_first_of(" \t");
  // With no blank left, end is npos and the word is the whole remainder. An empty rest gives an
  // empty word, which ParseScript treats as a missing argument.
  std::string_view word = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view{} : Trim(rest.substr(end));
  return word;
}

std::optional<double> ReadNumber(std::string_view word) {
  double v = 0;
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, v);
  // The whole word has to be a number: for "1.5s" parsing stops at the 's', so ptr is not end and
  // the word is refused. from_chars also accepts "inf" and "nan", which only the isfinite test
  // keeps out. An empty word fails with an error code.
  if (ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Appended rather than "\"" + text: GCC 12 warns falsely (-Wrestrict) on a literal put before a
// temporary string.
std::string Quote(std::string_view s) {
  return std::string("\"").append(s).append("\"");
}

// "WxH", each side 64 to 16384 pixels, as the window's --size takes it.
std::optional<Vec2> ReadSize(std::string_view word) {
  const std::size_t x = word.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  int w = 0, h = 0;
  const std::string_view ws = word.substr(0, x), hs = word.substr(x + 1);
  const auto a = std::from_chars(ws.data(), ws.data() + ws.size(), w);
  const auto b = std::from_chars(hs.data(), hs.data() + hs.size(), h);
  // Comparing ptr with the end refuses trailing characters: "1280x720x2" splits at the first x
  // into "1280" and "720x2", and the second stops short of its end.
  if (ws.empty() || hs.empty() || a.ec != std::errc() || a.ptr != ws.data() + ws.size() ||
      b.ec != std::errc() || b.ptr != hs.data() + hs.size() || w < 64 || h < 64 || w > 16384 || h > 16384)
    return std::nullopt;
  return Vec2(static_cast<float>(w), static_cast<float>(h));
}

// Several names may lead to one key. Names are compared exactly, so "escape" is unknown.
struct KeyName {
  std::string_view name;
  ScriptKey key;
};
constexpr KeyName kKeys[] = {{"Escape", ScriptKey::Back},
                             {"Back", ScriptKey::Back},
                             {"Enter", ScriptKey::Confirm},
                             {"F11", ScriptKey::Fullscreen}};

std::string Pixels(float v) {
  char buffer[32];
  // Rounds to a whole number for messages, so 540.6 reads as 541. snprintf cuts a very long number
  // to fit the buffer instead of writing past it.
  std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(v));
  return buffer;
}

// Appended rather than "(" + text: GCC 12 warns falsely (-Wrestrict) on a literal put before a
// temporary string.
std::string Describe(const Rect& r) {
  // A rectangle at (10, 20), 100 wide and 50 high, gives "(10, 20) 100x50".
  std::string text = "(";
  text += Pixels(r.position.x);
  text += ", ";
  text += Pixels(r.position.y);
  text += ") ";
  text += Pixels(r.size.x);
  text += 'x';
  text += Pixels(r.size.y);
  return text;
}

// A rectangle lies on the screen when no edge is more than half a pixel outside it: layouts in
// reference units land on fractions of a pixel.
bool OnScreen(const Rect& r, Vec2 screen) {
  // On a screen 540 wide, a right edge at 540.4 still passes and one at 541 does not.
  constexpr float kSlack = 0.5f;
  return r.position.x >= -kSlack && r.position.y >= -kSlack && r.max().x <= screen.x + kSlack &&
         r.max().y <= screen.y + kSlack;
}

// The camera the world is drawn through: the one tagged "MainCamera", else the first there is.
const Camera* MainCamera(const World& world) {
  if (const GameObject* tagged = world.FindWithTag("MainCamera"))
    if (const Camera* c = tagged->GetComponent<Camera>()) return c;
  // Also reached when the tagged object carries no Camera. The result is null when the world has
  // none, which callers must check.
  std::vector<Camera*> cameras;
  world.FindObjectsOfType(cameras);
  return cameras.empty() ? nullptr : cameras.front();
}

}  // namespace

ParsedScript ParseScript(std::string_view text) {
  ParsedScript result;
  int lineNumber = 0;
  // The test on lineNumber lets an empty text through once; it then leaves at the blank-line
  // check, giving a script with no steps and no error.
  while (!text.empty() || lineNumber == 0) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++lineNumber;
    std::string_view rest = Trim(line);
    if (rest.empty() || rest.front() == '#') {
      if (text.empty()) break;
      continue;
    }
    // Clears the steps read so far, so a broken script never hands back its first half as
    // something to run. lineNumber is captured by reference and names the line being read.
    auto fail = [&](const std::string& what) {
      result.steps.clear();
      result.error = "script:" + std::to_string(lineNumber) + ": " + what;
      return result;
    };
    const std::string_view command = NextWord(rest);
    // Quit only fills the kind until a branch below sets it; an unknown command returns before the
    // step is stored.
    ScriptStep step{StepKind::Quit, lineNumber};
    if (command == "wait") {
      const auto s = ReadNumber(NextWord(rest));
      // NextWord has already taken the argument out of rest, so anything still there is a surplus
      // word and an error. The other commands with a fixed number of arguments test rest the same
      // way.
      if (!s || *s < 0 || !rest.empty()) return fail("wait takes one number of seconds, 0 or more");
      step.kind = StepKind::Wait;
      step.seconds = *s;
    } else if (command == "click" || command == "expect-visible" || command == "expect-hidden") {
      step.kind = command == "click"            ? StepKind::Click
                  : command == "expect-visible" ? StepKind::ExpectVisible
                                                : StepKind::ExpectHidden;
      // A path ends at the first blank, so "click Menu/Play Now" is refused for its extra word,
      // and an object name containing a space cannot be written here.
      step.path = std::string(NextWord(rest));
      if (step.path.empty() || !rest.empty()) return fail(std::string(command) + " takes one PATH");
    } else if (command == "type" || command == "expect-text") {
      step.kind = command == "type" ? StepKind::Type : StepKind::ExpectText;
      step.path = std::string(NextWord(rest));
      if (step.path.empty()) return fail(std::string(command) + " takes a PATH and a TEXT");
      // The text keeps its inner spaces but has lost those at both ends. It may be empty: "type
      // PATH" then empties the field, and "expect-text PATH" expects no text.
      step.text = std::string(rest);
    } else if (command == "steer") {
      // Both reads consume from rest, so they stay separate statements: X has to be taken before
      // Y.
      const auto x = ReadNumber(NextWord(rest));
      const auto y = ReadNumber(NextWord(rest));
      if (!x || !y || !rest.empty() || std::fabs(*x) > 1 || std::fabs(*y) > 1)
        return fail("steer takes two numbers X Y, each from -1 to 1");
      step.kind = StepKind::Steer;
      step.steer = Vec2(static_cast<float>(*x), static_cast<float>(*y));
    } else if (command == "pref") {
      step.kind = StepKind::Pref;
      step.path = std::string(NextWord(rest));
      if (step.path.empty() || !rest.empty()) return fail("pref takes one KEY");
    } else if (command == "focus") {
      const std::string_view what = NextWord(rest);
      if ((what != "lost" && what != "gained") || !rest.empty()) return fail("focus takes lost or gained");
      step.kind = StepKind::Focus;
      step.focused = what == "gained";
    } else if (command == "size") {
      const auto size = ReadSize(NextWord(rest));
      if (!size || !rest.empty()) return fail("size takes WxH, for example 1280x720 (each side 64 to 16384)");
      step.kind = StepKind::Size;
      step.screen = *size;
    } else if (command == "key") {
      const std::string_view name = NextWord(rest);
      const KeyName* known = nullptr;
      for (const KeyName& k : kKeys)
        if (k.name == name) known = &k;
      if (!known || !rest.empty())
        return fail("key takes one of Escape, Back, Enter, F11, not " + Quote(name));
      step.kind = StepKind::Key;
      step.key = known->key;
      // Keeps the name as the script wrote it, for the message when no listener hears the key.
      step.path = std::string(name);
    } else if (command == "expect-on-screen" || command == "expect-drawn") {
      step.kind = command == "expect-drawn" ? StepKind::ExpectDrawn : StepKind::ExpectOnScreen;
      step.path = std::string(NextWord(rest));
      if (step.path.empty() || !rest.empty()) return fail(std::string(command) + " takes one PATH");
    } else if (command == "quit") {
      if (!rest.empty()) return fail("quit takes nothing after it");
      step.kind = StepKind::Quit;
    } else {
      return fail("unknown step " + Quote(command) +
                  " (wait, click, type, steer, expect-visible, expect-hidden, expect-text, pref, size, key, "
                  "expect-on-screen, expect-drawn, focus, quit)");
    }
    result.steps.push_back(std::move(step));
    if (text.empty()) break;
  }
  return result;
}

// The world and both streams are held by reference and must outlive the driver; the steps become
// its own.
ScriptDriver::ScriptDriver(World& world, std::vector<ScriptStep> steps, std::ostream& out, std::ostream& err)
    : world_(world), steps_(std::move(steps)), out_(out), err_(err) {}

// Returns false in every case, so a check can end its step with "return Fail(...)" and Run's
// result stops Advance.
bool ScriptDriver::Fail(const ScriptStep& step, const std::string& what) {
  err_ << "script:" << step.line << ": " << what << "\n";
  failed_ = true;
  return false;
}

void ScriptDriver::ApplySteer() {
  if (!steer_) return;
  // The joysticks are looked up anew on each call, so one created after the steer step, for
  // instance by a scene load, is held too. Before the first steer step no joystick is touched.
  std::vector<FloatingJoystick*> sticks;
  world_.FindObjectsOfType(sticks);
  for (FloatingJoystick* j : sticks) j->SetInput(*steer_);
}

// True means the run goes on with another frame. False covers a failure, a quit and running out of
// steps alike; failed() tells the first from the others.
bool ScriptDriver::Advance() {
  if (failed_) return false;
  const World::Scope current(world_);  // its steps press the game's buttons between frames
  // Cleared once the scene is reached, so a later change of scene does not hold the script up
  // again.
  if (startInScene) {
    if (world_.activeSceneIndex() != *startInScene) return true;
    startInScene.reset();
  }
  // Has to come before the wait check, which returns early: placed after it, the stick would not
  // be applied again during a wait.
  ApplySteer();
  if (waiting_) {
    // A value of 0 or more marks a wait counted in frame time, and -1 one that runs on game time.
    // The choice is made when the wait begins and holds until it ends, even if the pause changes
    // meanwhile.
    if (pausedWaitLeft_ >= 0) {
      const Time& t = world_.time();
      if (t.frameCount() > pausedWaitFrame_) {  // a frame ran since the last look
        pausedWaitFrame_ = t.frameCount();
        pausedWaitLeft_ -= t.unscaledDeltaTime();
      }
      // The small tolerance absorbs rounding: sixty frames of 1/60 s may sum to a hair under 1,
      // and without it "wait 1" could take one frame more. The game-time branch allows the same.
      if (pausedWaitLeft_ > 1e-6) return true;
      pausedWaitLeft_ = -1;
    } else if (world_.time().timeAsDouble() + 1e-6 < waitUntil_) {
      return true;
    }
    // No return here: the steps after the wait run in this same call.
    waiting_ = false;
  }
  while (next_ < steps_.size()) {
    // next_ moves on before the step runs, so the call after a wait resumes at the following step
    // instead of starting the wait again.
    const ScriptStep& step = steps_[next_++];
    if (!Run(step)) return false;
    if (waiting_) return true;
  }
  return false;  // ended without quit: the run ends
}

bool ScriptDriver::Run(const ScriptStep& step) {
  // Reports the failure itself, so callers only return false. Once it has returned true, match
  // holds exactly one object.
  auto findOne = [&](PathMatch& match) -> bool {
    match = FindByPath(world_, step.path);
    if (match.ambiguous())
      return Fail(step,
                  "expected one object at " + step.path + ", found " + std::to_string(match.matches.size()));
    if (match.missing()) return Fail(step, "expected an active object at " + step.path + ", found none");
    return true;
  };
  PathMatch match;
  switch (step.kind) {
    case StepKind::Wait:
      waiting_ = true;
      // The deadline is absolute: at game time 2.0, "wait 0.5" ends at the first call that sees
      // 2.5 or later.
      waitUntil_ = world_.time().timeAsDouble() + step.seconds;
      if (world_.applicationPaused()) {  // game time stands still: the frames' own time counts
        pausedWaitLeft_ = step.seconds;
        // Noting the current frame keeps its length out of the count; only frames that run after
        // this step shorten the wait.
        pausedWaitFrame_ = world_.time().frameCount();
      }
      return true;
    // Paused and focused are opposites, so equal values mean the state is out of date: a running
    // application (false) that loses the focus (false) gets paused.
    case StepKind::Focus:
      // As the desktop window does: only a change is news.
      if (world_.applicationPaused() == step.focused) world_.SetApplicationPaused(!step.focused);
      return true;
    case StepKind::Click: {
      if (!findOne(match)) return false;
      Button* button = match.object()->GetComponent<Button>();
      if (!button) return Fail(step, "expected a button at " + step.path + ", found an object without one");
      if (!button->Click())
        return Fail(step, "expected " + step.path + " to take a click, found it not interactable");
      return true;
    }
    case StepKind::Type: {
      if (!findOne(match)) return false;
      InputField* field = match.object()->GetComponent<InputField>();
      if (!field)
        return Fail(step, "expected an input field at " + step.path + ", found an object without one");
      if (!field->SetTextAndEndEdit(step.text))
        return Fail(step, "expected " + step.path + " to take typing, found it not editable");
      return true;
    }
    case StepKind::Steer:
      steer_ = step.steer;
      // Advance applied the earlier value before reaching this step, so the new one is set now to
      // count from the very next frame.
      ApplySteer();
      return true;
    case StepKind::ExpectVisible: {
      // Does its own lookup instead of calling findOne, so that a missing object is reported as
      // hidden or missing. Where the object lies and whether it draws anything is not looked at.
      const PathMatch m = FindByPath(world_, step.path);
      if (m.ambiguous())
        return Fail(step,
                    "expected one object at " + step.path + ", found " + std::to_string(m.matches.size()));
      if (m.missing()) return Fail(step, "expected " + step.path + " visible, found it hidden or missing");
      return true;
    }
    case StepKind::ExpectHidden: {
      const PathMatch m = FindByPath(world_, step.path);
      if (!m.missing()) return Fail(step, "expected " + step.path + " hidden, found it visible");
      return true;
    }
    case StepKind::ExpectText: {
      if (!findOne(match)) return false;
      std::string found;
      // An object with both components is judged by its Text; the input field's content is read
      // only when there is no Text.
      if (const Text* t = match.object()->GetComponent<Text>())
        found = t->text;
      else if (const InputField* f = match.object()->GetComponent<InputField>())
        found = f->text();
      else
        return Fail(step, "expected a label at " + step.path + ", found an object without text");
      if (found != step.text)
        return Fail(step,
                    "expected " + step.path + " to read " + Quote(step.text) + ", found " + Quote(found));
      return true;
    }
    case StepKind::Pref: {
      const PrefsStore* store = world_.Service<PrefsStore>();
      std::string value;
      // Without a store the key counts as missing. A missing key is not a failure: it prints "pref
      // KEY=" with nothing after it, just as a stored empty string does.
      switch (store ? store->KindOf(step.path) : PrefKind::Missing) {
        case PrefKind::Missing:
          break;
        case PrefKind::Int:
          value = std::to_string(store->GetInt(step.path));
          break;
        case PrefKind::String:
          value = store->GetString(step.path);
          break;
      }
      out_ << "pref " << step.path << "=" << value << "\n";
      // Flushed at once, so the line has left the stream's buffer even if the run is cut short
      // later.
      out_.flush();
      return true;
    }
    case StepKind::Size:
      // Only stores the size. Later on-screen checks use it straight away, even within the same
      // Advance call, and the caller reads it through screenSize().
      screen_ = step.screen;
      return true;
    case StepKind::Key: {
      // F11 belongs to the window: headless there is none to make full screen.
      if (step.key == ScriptKey::Fullscreen) return true;
      // F11 has returned above, so anything other than Back is Confirm here. A key that nothing
      // listens for fails the step.
      const bool heard = step.key == ScriptKey::Back ? PressBack(world_) : PressConfirm(world_);
      if (!heard)
        return Fail(step, "expected the game to listen for " + step.path + ", found no key listener");
      return true;
    }
    case StepKind::ExpectOnScreen:
    case StepKind::ExpectDrawn:
      if (!findOne(match)) return false;
      return ExpectOnScreen(step, *match.object(), step.kind == StepKind::ExpectDrawn);
    case StepKind::Quit:
      world_.Quit();
      // Skips whatever follows the quit, so finished() becomes true. The false returned here
      // leaves failed_ alone, and the run counts as ended, not failed.
      next_ = steps_.size();
      return false;
  }
  return false;
}

// Takes one of two routes. A world label is judged by the single point where the camera projects
// its position, not by the extent of its text; anything else needs a RectTransform, whose whole
// rectangle must fit. With drawn set, further checks follow once the place is right.
bool ScriptDriver::ExpectOnScreen(const ScriptStep& step, GameObject& object, bool drawn) {
  const std::string screen = Pixels(screen_.x) + "x" + Pixels(screen_.y);
  if (const WorldLabel* label = object.GetComponent<WorldLabel>()) {
    if (!label->enabled())
      return Fail(step, "expected " + step.path + " visible, found its label switched off");
    const Camera* camera = MainCamera(world_);
    if (!camera) return Fail(step, "expected a camera to see " + step.path + " through, found none");
    const Vec3 at = camera->WorldToScreenPoint(label->transform().position(), screen_);
    // Tested before x and y, because the projected position of a point behind the camera says
    // nothing about where it would be seen.
    if (at.z <= camera->nearClipPlane)
      return Fail(step, "expected " + step.path + " in front of the camera, found it behind");
    if (at.x < 0 || at.y < 0 || at.x > screen_.x || at.y > screen_.y)
      return Fail(step, "expected " + step.path + " on a " + screen + " screen, found it at (" +
                            Pixels(at.x) + ", " + Pixels(at.y) + ")");
    if (drawn && (label->text.empty() || label->color.w <= 0.0f))
      return Fail(step, "expected " + step.path + " drawn, found it " +
                            (label->text.empty() ? "without text" : "fully transparent"));
    return true;
  }
  const RectTransform* rect = object.GetComponent<RectTransform>();
  if (!rect) return Fail(step, "expected a UI object or a world label at " + step.path + ", found neither");
  // Starts at the object itself and climbs to the root, since an object can be active while a
  // canvas above it is switched off. One such canvas is enough to fail the step.
  for (const Transform* t = &object.transform(); t; t = t->parent())
    if (const Canvas* c = t->gameObject().GetComponent<Canvas>(); c && !c->enabled())
      return Fail(step, "expected " + step.path + " visible, found its canvas switched off");
  const Rect r = rect->WorldRect(screen_);
  if (!OnScreen(r, screen_))
    return Fail(step,
                "expected " + step.path + " wholly on a " + screen + " screen, found it at " + Describe(r));
  if (!drawn) return true;
  // Either side under one pixel counts as not drawn. The message rounds its figures, so a width of
  // 0.9 is reported as 1.
  if (r.size.x < 1.0f || r.size.y < 1.0f)
    return Fail(step, "expected " + step.path + " drawn, found it " + Describe(r) + " in size");
  const Image* image = object.GetComponent<Image>();
  const Text* text = object.GetComponent<Text>();
  // Asks only whether something could be drawn, leaving transparency to the next test, so the two
  // failures get different messages. A Text with no characters does not count.
  const bool anything = (image && image->enabled()) || (text && text->enabled() && !text->text.empty()) ||
                        object.GetComponent<InputField>();
  if (!anything) return Fail(step, "expected " + step.path + " drawn, found nothing there to draw");
  // One visible part is enough: opaque text over a fully transparent image passes. Only an alpha
  // of exactly zero or less counts as transparent, and an input field passes without a look at its
  // colours.
  const bool seen = (image && image->enabled() && image->color.w > 0.0f) ||
                    (text && text->enabled() && !text->text.empty() && text->color.w > 0.0f) ||
                    object.GetComponent<InputField>();
  if (!seen) return Fail(step, "expected " + step.path + " drawn, found it fully transparent");
  return true;
}

}  // namespace crumble::app
