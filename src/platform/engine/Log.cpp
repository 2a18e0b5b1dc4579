/*
 * Sends each line through one process-wide sink that can be swapped. A capture installs its own
 * sink and keeps the previous one to put back, so nested captures must end in reverse order.
 */
#include "platform/engine/Log.h"

#include <cstdio>

namespace crumble {
namespace {

void WriteToStderr(LogKind, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

LogSink& Sink() {
  // Created on first use, so logging works even during static initialisation.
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
  // The move leaves the sink unspecified, so it is assigned again at once.
  auto previous = std::move(Sink());
  Sink() = sink ? std::move(sink) : LogSink(WriteToStderr);
  return previous;
}

LogCapture::LogCapture() {
  // The sink holds this, which is why a capture cannot be copied.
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

std::string QuoteForLog(std::string_view bytes, std::size_t maxShown) {
  std::string out = "\"";
  for (std::size_t i = 0; i < bytes.size() && i < maxShown; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      // Room for four characters and the terminator: a newline becomes \x0a.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    }
  }
  // With 50 bytes and a limit of 40, the closing quote is followed by ... (50 bytes).
  out += bytes.size() > maxShown ? "\"... (" + std::to_string(bytes.size()) + " bytes)" : "\"";
  return out;
}

}  // namespace crumble
