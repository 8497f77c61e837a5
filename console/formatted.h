// Formatted output through the C library's va_list forms: its headers fortify those for every
// compiler, the variadic forms only where the compiler forwards variadic arguments (g++).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>

namespace vellicor {

// As std::snprintf.
[[gnu::format(printf, 3, 4)]] inline int FormatInto(char* out, std::size_t size, const char* format,
                                                    ...) {
  std::va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(out, size, format, arguments);
  va_end(arguments);
  return length;
}

// As std::fprintf.
[[gnu::format(printf, 2, 3)]] inline int PrintTo(std::FILE* stream, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  const int length = std::vfprintf(stream, format, arguments);
  va_end(arguments);
  return length;
}

}  // namespace vellicor
