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

std::string QuoteForLog(std::string_view bytes, std::size_t maxShown) {
  std::string out = "\"";
  for (std::size_t i = 0; i < bytes.size() && i < maxShown; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    }
  }
  out += bytes.size() > maxShown ? "\"... (" + std::to_string(bytes.size()) + " bytes)" : "\"";
  return out;
}

}  // namespace crumble
