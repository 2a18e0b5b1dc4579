#include "platform/engine/Log.h"

#include <cstdio>

namespace crumble {
namespace {

void WriteToStderr(LogKind, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

LogSink& Sink() {
  static LogSink sink = WriteToStderr;
  return sink;
}

}  // namespace

void Log(std::string_view line) {
  Sink()(LogKind::Game, line);
}

void Warn(std::string_view line) {
  Sink()(LogKind::Warning, line);
}

LogSink SetLogSink(LogSink sink) {
  auto previous = std::move(Sink());
  Sink() = sink ? std::move(sink) : LogSink(WriteToStderr);
  return previous;
}

LogCapture::LogCapture() {
  previous_ = SetLogSink([this](LogKind kind, std::string_view line) {
    lines_.emplace_back(line);
    if (kind == LogKind::Warning) warnings_.emplace_back(line);
  });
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
