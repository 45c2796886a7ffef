// Whether this build runs under AddressSanitizer: g++ says so with __SANITIZE_ADDRESS__, clang 19
// only through __has_feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define OV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OV_ADDRESS_SANITIZER 1
#endif
#endif
