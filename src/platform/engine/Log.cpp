#include "platform/engine/Log.h"

#include <cstdio>

namespace crumble {
namespace {

void WriteToStderr(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

std::function<void(std::string_view)>& Sink() {
  static std::function<void(std::string_view)> sink = WriteToStderr;
  return sink;
}

}  // namespace

void Log(std::string_view line) {
  Sink()(line);
}

std::function<void(std::string_view)> SetLogSink(std::function<void(std::string_view)> sink) {
  auto previous = std::move(Sink());
  Sink() = sink ? std::move(sink) : std::function<void(std::string_view)>(WriteToStderr);
  return previous;
}

LogCapture::LogCapture() {
  previous_ = SetLogSink([this](std::string_view line) { lines_.emplace_back(line); });
}

LogCapture::~LogCapture() {
  SetLogSink(std::move(previous_));
}

bool LogCapture::Contains(std::string_view text) const {
  for (const auto& l : lines_)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace crumble
