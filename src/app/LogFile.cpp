/*
 * Appends log lines to a size-limited file and routes the engine's log sink to that file and to
 * standard error. Write tracks the size in memory and calls Trim before a line would pass the
 * limit; Trim closes, rewrites and reopens the file. A null file_ means the log has been given up,
 * and later writes return at once.
 */
#include "app/LogFile.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace crumble::app {
namespace {

void ToStderr(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

}  // namespace

LogFile::LogFile(std::filesystem::path path, std::uintmax_t keepBytes)
    : path_(std::move(path)), keepBytes_(keepBytes) {
  file_ = std::fopen(path_.c_str(), "ab");
  if (!file_) {
    Fail("cannot open");
    return;
  }
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path_, error);
  size_ = error ? 0 : size;
  if (size_ > keepBytes_) Trim(keepBytes_);
}

LogFile::~LogFile() {
  if (file_) std::fclose(file_);
}

// The handle is cleared before Warn because RouteLog's sink may pass the warning back to this
// file; Write then finds it closed and returns.
void LogFile::Fail(const char* what) {
  const std::string reason = errno ? std::strerror(errno) : "unknown error";
  if (file_) std::fclose(file_);
  file_ = nullptr;
  Warn(std::string("log: ") + what + " " + path_.string() + " (" + reason +
       "); the game's log lines are not kept");
}

void LogFile::Write(std::string_view line) {
  if (!file_) return;
  if (line.size() + 1 > keepBytes_) line = line.substr(0, static_cast<std::size_t>(keepBytes_ - 1));
  // Trimming rewrites the whole file, so it makes room for a good many lines at once.
  if (size_ + line.size() + 1 > keepBytes_) {
    // With the 1 MB limit room is 786432 bytes: for a 99-character line Trim gets 786332 as its
    // target, which leaves about 256 KB free after the write.
    const std::uintmax_t room = keepBytes_ / 4 * 3;
    Trim(room > line.size() + 1 ? room - line.size() - 1 : 0);
  }
  if (!file_) return;
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fputc('\n', file_) == EOF ||
      std::fflush(file_) != 0) {
    Fail("cannot write");
    return;
  }
  size_ += line.size() + 1;
}

void LogFile::Trim(std::uintmax_t target) {
  // Closed first, since the rename below puts a new file at this path and the old handle would go
  // on writing to the replaced one.
  std::fclose(file_);
  file_ = nullptr;
  std::string text;
  if (std::FILE* in = std::fopen(path_.c_str(), "rb")) {
    char buffer[64 * 1024];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
    std::fclose(in);
  }
  std::size_t from = 0;
  if (text.size() > target) {
    // For "aa\nbbb\ncc\n" and a target of 5, the cut falls inside "bbb" and moves on to 7, so only
    // "cc\n" stays.
    from = text.size() - static_cast<std::size_t>(target);
    // Drop the broken line at the cut too: the file starts with a whole line.
    if (from > 0 && text[from - 1] != '\n') {
      const std::size_t end = text.find('\n', from);
      from = end == std::string::npos ? text.size() : end + 1;
    }
  }
  // Written aside and renamed over the log, so a crash mid-way leaves the old file whole.
  const std::filesystem::path aside = path_.string() + ".trim";
  std::FILE* out = std::fopen(aside.c_str(), "wb");
  const std::size_t kept = text.size() - from;
  if (!out || std::fwrite(text.data() + from, 1, kept, out) != kept || std::fclose(out) != 0) {
    if (out) std::fclose(out);
    std::error_code ignored;
    std::filesystem::remove(aside, ignored);
    Fail("cannot trim");
    return;
  }
  std::error_code error;
  std::filesystem::rename(aside, path_, error);
  if (error) {
    errno = error.value();
    Fail("cannot trim");
    return;
  }
  file_ = std::fopen(path_.c_str(), "ab");
  if (!file_) {
    Fail("cannot open");
    return;
  }
  size_ = kept;
}

void RouteLog(LogFile* file, bool verbose) {
  SetLogSink([file, verbose](LogKind kind, std::string_view line) {
    if (file) file->Write(line);
    if (kind == LogKind::Warning || verbose) ToStderr(line);
  });
}

}  // namespace crumble::app
