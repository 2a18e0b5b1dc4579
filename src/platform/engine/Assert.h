// Programmer-error checks. A broken invariant stops the program with a message that names the fix.
// These stay on in every build: they guard contracts, not bad input (bad input is logged and handled).
#pragma once

namespace crumble {
[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file,
                               int line) noexcept;
}  // namespace crumble

#define CRUMBLE_ASSERT(condition, message) \
  ((condition) ? static_cast<void>(0) : ::crumble::AssertFailed(#condition, message, __FILE__, __LINE__))
