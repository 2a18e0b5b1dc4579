/*
 * Prints the failed condition and its place to standard error, flushes, then aborts without
 * unwinding the stack.
 */
#include "platform/engine/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace crumble {

void AssertFailed(const char* condition, const char* message, const char* file, int line) noexcept {
  std::fprintf(stderr, "%s:%d: programming error: %s (%s)\n", file, line, message, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace crumble
