// Compat.h: what the browser build's C++ library lacks, so the game's code builds unchanged. The
// build files include it ahead of every source file of the web build (see cmake/Web.cmake); the
// desktop build never sees it.
//   std::bit_cast                   the compiler's own builtin
//   std::from_chars for double      exactly the standard's grammar (see FromChars.h)
//   renameat2 with RENAME_NOREPLACE a rename that refuses an existing target: a page is one thread
//                                   of one program, so looking first and then renaming is safe
#pragma once

#ifdef __cplusplus
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <type_traits>

#include "FromChars.h"

namespace std {
#if !defined(__cpp_lib_bit_cast)
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
#endif

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format format = chars_format::general) {
  return crumble::web::FromChars(first, last, value, format);
}
}  // namespace std

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1u << 0)
inline int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  struct stat existing;
  if ((flags & RENAME_NOREPLACE) && fstatat(toDir, to, &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  return renameat(fromDir, from, toDir, to);
}
#endif
#endif
