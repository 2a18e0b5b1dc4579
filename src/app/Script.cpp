#include "app/Script.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <ostream>

#include "platform/engine/World.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiQuery.h"

namespace crumble::app {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits off the first word; `rest` keeps the remainder with its inner spaces.
std::string_view NextWord(std::string_view& rest) {
  rest = Trim(rest);
  std::size_t end = rest.find_first_of(" \t");
  std::string_view word = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view{} : Trim(rest.substr(end));
  return word;
}

std::optional<double> ReadNumber(std::string_view word) {
  double v = 0;
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, v);
  if (ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string Quote(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

}  // namespace

ParsedScript ParseScript(std::string_view text) {
  ParsedScript result;
  int lineNumber = 0;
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
    auto fail = [&](const std::string& what) {
      result.steps.clear();
      result.error = "script:" + std::to_string(lineNumber) + ": " + what;
      return result;
    };
    const std::string_view command = NextWord(rest);
    ScriptStep step{StepKind::Quit, lineNumber};
    if (command == "wait") {
      const auto s = ReadNumber(NextWord(rest));
      if (!s || *s < 0 || !rest.empty()) return fail("wait takes one number of seconds, 0 or more");
      step.kind = StepKind::Wait;
      step.seconds = *s;
    } else if (command == "click" || command == "expect-visible" || command == "expect-hidden") {
      step.kind = command == "click"            ? StepKind::Click
                  : command == "expect-visible" ? StepKind::ExpectVisible
                                                : StepKind::ExpectHidden;
      step.path = std::string(NextWord(rest));
      if (step.path.empty() || !rest.empty()) return fail(std::string(command) + " takes one PATH");
    } else if (command == "type" || command == "expect-text") {
      step.kind = command == "type" ? StepKind::Type : StepKind::ExpectText;
      step.path = std::string(NextWord(rest));
      if (step.path.empty()) return fail(std::string(command) + " takes a PATH and a TEXT");
      step.text = std::string(rest);
    } else if (command == "steer") {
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
    } else if (command == "quit") {
      if (!rest.empty()) return fail("quit takes nothing after it");
      step.kind = StepKind::Quit;
    } else {
      return fail("unknown step " + Quote(command) +
                  " (wait, click, type, steer, expect-visible, expect-hidden, expect-text, pref, quit)");
    }
    result.steps.push_back(std::move(step));
    if (text.empty()) break;
  }
  return result;
}

ScriptDriver::ScriptDriver(World& world, std::vector<ScriptStep> steps, std::ostream& out, std::ostream& err)
    : world_(world), steps_(std::move(steps)), out_(out), err_(err) {}

bool ScriptDriver::Fail(const ScriptStep& step, const std::string& what) {
  err_ << "script:" << step.line << ": " << what << "\n";
  failed_ = true;
  return false;
}

void ScriptDriver::ApplySteer() {
  if (!steer_) return;
  std::vector<FloatingJoystick*> sticks;
  world_.FindObjectsOfType(sticks);
  for (FloatingJoystick* j : sticks) j->SetInput(*steer_);
}

bool ScriptDriver::Advance() {
  if (failed_) return false;
  if (startInScene) {
    if (world_.activeSceneIndex() != *startInScene) return true;
    startInScene.reset();
  }
  ApplySteer();
  if (waiting_) {
    if (world_.time().timeAsDouble() + 1e-6 < waitUntil_) return true;
    waiting_ = false;
  }
  while (next_ < steps_.size()) {
    const ScriptStep& step = steps_[next_++];
    if (!Run(step)) return false;
    if (waiting_) return true;
  }
  return false;  // ended without quit: the run ends
}

bool ScriptDriver::Run(const ScriptStep& step) {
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
      waitUntil_ = world_.time().timeAsDouble() + step.seconds;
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
      ApplySteer();
      return true;
    case StepKind::ExpectVisible: {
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
      if (store && store->HasKey(step.path)) {
        const int low = store->GetInt(step.path, INT_MIN), high = store->GetInt(step.path, INT_MAX);
        value = low == high ? std::to_string(low) : store->GetString(step.path);
      }
      out_ << "pref " << step.path << "=" << value << "\n";
      out_.flush();
      return true;
    }
    case StepKind::Quit:
      world_.Quit();
      next_ = steps_.size();
      return false;
  }
  return false;
}

}  // namespace crumble::app
