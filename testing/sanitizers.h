#pragma once

// Whether the tests run under the address sanitizer, which keeps freed memory back for a
// while, so that a peak of memory there grows with what was ever allocated.

namespace vellicor::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace vellicor::testing
